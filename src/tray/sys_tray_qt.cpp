/*
 * Backs the portable tray model with a QSystemTrayIcon. SysTrayModel decides when to add, change
 * or remove the icon, and SendToShell carries each record out on the Qt icon. In this port,
 * "installing the tray procedure" means installing an application-wide event filter. Mouse events
 * arrive on two paths: the filter watching the XEmbed icon widget, and the activated signal for
 * StatusNotifierItem hosts. Once the widget has been seen, sawIconWidget_ silences the second
 * path.
 */
#include "tray/sys_tray_qt.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <cstring>

namespace tarvelin {
namespace {

// A result of 0 makes eventFilter raise nothing, because it only raises when the button is
// nonzero.
std::int16_t ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return kLeftButton;
    case Qt::RightButton: return kRightButton;
    default: return 0;  // the middle and other buttons raise nothing
  }
}

// Qt keeps the icon of an XEmbed tray in a small widget window of this class.
bool IsTrayIconWidget(QObject* object) {
  // The widget is recognised only by this class name string; widgets of any other class raise
  // nothing.
  return object->isWidgetType() && std::strcmp(object->metaObject()->className(), "QSystemTrayIconSys") == 0;
}

}  // namespace

// A byte whose top two bits are not 10 starts a character, so the continuation bytes of the last
// kept character stay with it. For example, 63 'a' followed by "é" (C3 A9) breaks at byte C3 and
// keeps 63 bytes.
std::string FitTipCharacters(std::string_view utf8) {
  std::size_t characters = 0;
  std::size_t end = 0;
  while (end < utf8.size()) {
    if ((static_cast<unsigned char>(utf8[end]) & 0xC0) != 0x80) {
      if (characters == kTrayTipCharacters) break;
      ++characters;
    }
    ++end;
  }
  return std::string(utf8.substr(0, end));
}

cSysTray::cSysTray() = default;

cSysTray::~cSysTray() {
  model_.Terminate();
  if (filtering_) qApp->removeEventFilter(this);
}

bool cSysTray::Available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void cSysTray::SetTrayIcon(const QIcon& icon) {
  if (icon.isNull()) return;
  icon_ = icon;
  // The handle is the address of the member icon_, and SendToShell casts it back to a QIcon.
  // Copying the argument into icon_ means the caller need not keep it alive.
  model_.SetTrayIcon(TrayPicture{PictureKind::kIcon, reinterpret_cast<std::uintptr_t>(&icon_)});
}

void cSysTray::InstallTrayProcedure() {
  // Without a QApplication nothing is installed, so only the activated signal reports clicks.
  if (!filtering_ && qApp) {
    qApp->installEventFilter(this);
    filtering_ = true;
  }
}

void cSysTray::RestoreProcedure() {
  if (filtering_ && qApp) qApp->removeEventFilter(this);
  filtering_ = false;
}

void cSysTray::SendToShell(const TrayRecord& record) {
  switch (record.message) {
    case ShellMessage::kAdd:
      // Each Add makes a fresh icon, and any earlier one is destroyed with the old pointer.
      shellIcon_ = std::make_unique<QSystemTrayIcon>();
      QObject::connect(shellIcon_.get(), &QSystemTrayIcon::activated,
                       [this](QSystemTrayIcon::ActivationReason reason) { OnActivated(reason); });
      // Add also applies the icon and tip the way Modify does, and only then shows the icon.
      [[fallthrough]];
    case ShellMessage::kModify:
      if (!shellIcon_) return;
      if (record.flags & kNifIcon) shellIcon_->setIcon(*reinterpret_cast<const QIcon*>(record.icon));
      // The tip is cut by characters, not by bytes.
      if (record.flags & kNifTip) shellIcon_->setToolTip(QString::fromStdString(FitTipCharacters(record.tip)));
      if (record.message == ShellMessage::kAdd) shellIcon_->show();
      return;
    case ShellMessage::kDelete:
      if (shellIcon_) shellIcon_->hide();
      shellIcon_.reset();
      return;
  }
}

void cSysTray::ReportChange(std::string_view property) {
  if (events_.Changed) events_.Changed(property);
}

void cSysTray::RaiseMouseEvent(TrayMouse mouse) {
  const std::int32_t id = static_cast<std::int32_t>(kTrayIconId);
  RaiseTrayEvent(events_, mouse, id);
}

bool cSysTray::eventFilter(QObject* watched, QEvent* event) {
  // QSystemTrayIcon reports presses only; the icon's own widget also sees
  // the releases, which are what the host acts on.
  const QEvent::Type type = event->type();
  if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick ||
       type == QEvent::MouseMove) &&
      IsTrayIconWidget(watched)) {
    // From here on, OnActivated is ignored, so a click is not reported twice.
    sawIconWidget_ = true;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseMove) {
      RaiseMouseEvent({TrayMouseEvent::kMouseMove, 0});
    } else if (const std::int16_t button = ButtonOf(mouse->button())) {
      const TrayMouseEvent kind = type == QEvent::MouseButtonPress     ? TrayMouseEvent::kMouseDown
                                  : type == QEvent::MouseButtonRelease ? TrayMouseEvent::kMouseUp
                                                                       : TrayMouseEvent::kMouseDblClick;
      RaiseMouseEvent({kind, button});
    }
  }
  return false;  // the icon's widget still sees every event
}

void cSysTray::OnActivated(QSystemTrayIcon::ActivationReason reason) {
  // A StatusNotifierItem host only says the icon was activated, after the
  // click is over: that stands for the release.
  if (sawIconWidget_) return;
  // Other activation reasons, such as DoubleClick or MiddleClick, raise nothing.
  if (reason == QSystemTrayIcon::Trigger) RaiseMouseEvent({TrayMouseEvent::kMouseUp, kLeftButton});
  if (reason == QSystemTrayIcon::Context) RaiseMouseEvent({TrayMouseEvent::kMouseUp, kRightButton});
}

}  // namespace tarvelin
