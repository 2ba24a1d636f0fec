#include "linux/qsettings_store.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace tarvelin {
namespace {

QString Key(std::string_view name) { return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())); }

bool PlainKey(const QString& key) {
  if (key.isEmpty()) return false;
  for (const QChar c : key) {
    if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'_') return false;
  }
  return true;
}

bool HexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// Written as it is, Qt reads it back unchanged: no quote, backslash, list or
// comment sign, control character or blank at either end, and no '@' first
// (Qt's mark of a typed value).
bool PlainValue(const QString& value) {
  if (value.isEmpty()) return true;
  if (value.front() == u' ' || value.back() == u' ' || value.front() == u'@') return false;
  for (const QChar c : value) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F || u == u'"' || u == u'\\' || u == u';' || u == u',' || u == u'=') return false;
  }
  return true;
}

}  // namespace

QByteArray IniLine(const QString& key, const QString& value) {
  QByteArray line = key.toUtf8() + '=';
  if (PlainValue(value)) return line + value.toUtf8() + '\n';
  // Quoted, with escapes Qt's reader undoes; a '@' first is doubled, as Qt
  // does for a text that is not a typed value.
  line += '"';
  if (value.startsWith(u'@')) line += '@';
  bool afterHex = false;
  for (const QChar c : value) {
    const char16_t u = c.unicode();
    // A hex escape takes every hex digit after it: one that follows is
    // escaped too.
    if (u < 0x20 || u == 0x7F || (afterHex && HexDigit(u))) {
      line += "\\x" + QByteArray::number(u, 16);
      afterHex = true;
      continue;
    }
    afterHex = false;
    if (u == u'"' || u == u'\\') line += '\\';
    line += QString(c).toUtf8();
  }
  return line + "\"\n";
}

QSettingsStore::QSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kSettingsOrganisation,
                                            kSettingsApplication)) {}

QSettingsStore::QSettingsStore(const QString& fileName)
    : settings_(std::make_unique<QSettings>(fileName, QSettings::NativeFormat)) {}

std::string QSettingsStore::ReadSetting(std::string_view name, std::string_view defaultValue) {
  // One this store could not write yet is still its value.
  if (const auto it = pending_.find(Key(name)); it != pending_.end()) return it->second.toStdString();
  // Another copy of the program may have written since this one started.
  settings_->sync();
  const QVariant value = settings_->value(Key(name));
  // A value that is not a plain text (a list, or one a hand edit left
  // broken) counts as missing.
  if (!value.isValid() || !value.canConvert<QString>() || value.typeId() == QMetaType::QStringList) {
    return std::string(defaultValue);
  }
  return value.toString().toStdString();
}

// The file's settings as texts; nothing when it holds more than this store
// writes (sections, typed values), which Qt itself must then write.
std::optional<QSettingsStore::Values> QSettingsStore::FileValues() {
  const QFileInfo info(FileName());
  if (writtenSize_ >= 0 && info.exists() && info.size() == writtenSize_ &&
      info.lastModified().toMSecsSinceEpoch() == writtenTime_) {
    return written_;
  }
  settings_->sync();
  Values values;
  for (const QString& key : settings_->allKeys()) {
    const QVariant value = settings_->value(key);
    if (!PlainKey(key) || value.typeId() != QMetaType::QString) return std::nullopt;
    values[key] = value.toString();
  }
  return values;
}

void QSettingsStore::WriteSetting(std::string_view name, std::string_view value) {
  pending_[Key(name)] = QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
  std::optional<Values> values = FileValues();
  if (!values) {
    // A file edited by hand beyond this store's own form: Qt keeps it all.
    for (const auto& [key, text] : pending_) settings_->setValue(key, text);
    settings_->sync();
    if (settings_->status() == QSettings::NoError) pending_.clear();
    writtenSize_ = -1;
    return;
  }
  for (const auto& [key, text] : pending_) (*values)[key] = text;
  if (WriteFile(*values)) {
    pending_.clear();
    written_ = std::move(*values);
  }
}

// Qt's own writer can rename a short file into place when a write stops
// part way (a full disk): it checks only for a write that wrote nothing.
// This one checks every byte, and the rename happens only after that.
bool QSettingsStore::WriteFile(const Values& values) {
  writtenSize_ = -1;
  QByteArray bytes = "[General]\n";
  for (const auto& [key, text] : values) bytes += IniLine(key, text);
  const QString name = FileName();
  if (!QDir().mkpath(QFileInfo(name).absolutePath())) return false;
  QSaveFile file(name);
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) return false;
  const QFileInfo info(name);
  writtenSize_ = info.size();
  writtenTime_ = info.lastModified().toMSecsSinceEpoch();
  return true;
}

}  // namespace tarvelin
