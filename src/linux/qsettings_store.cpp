#include "linux/qsettings_store.h"

namespace tarvelin {
namespace {

QString Key(std::string_view name) { return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())); }

}  // namespace

QSettingsStore::QSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kSettingsOrganisation,
                                            kSettingsApplication)) {
  KeepWritesWhole();
}

QSettingsStore::QSettingsStore(const QString& fileName)
    : settings_(std::make_unique<QSettings>(fileName, QSettings::NativeFormat)) {
  KeepWritesWhole();
}

// Qt writes the file through a temporary one renamed over it, but where no
// temporary file can be made beside it (a read-only folder) it may fall back
// to rewriting the file in place, which a crash or a full disk would leave
// half written. Such a write fails instead; the values stay pending in this
// object and go out with the next write that succeeds.
void QSettingsStore::KeepWritesWhole() { settings_->setAtomicSyncRequired(true); }

std::string QSettingsStore::ReadSetting(std::string_view name, std::string_view defaultValue) {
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

void QSettingsStore::WriteSetting(std::string_view name, std::string_view value) {
  settings_->setValue(Key(name), QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
  settings_->sync();
}

}  // namespace tarvelin
