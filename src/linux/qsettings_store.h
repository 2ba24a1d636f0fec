#pragma once

#include <QSettings>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/settings_store.h"

namespace tarvelin {

inline constexpr char kSettingsOrganisation[] = "Brennick";
inline constexpr char kSettingsApplication[] = "Tarvelin";

// The settings in the user's configuration folder
// (~/.config/Brennick/Tarvelin.conf), in Qt's INI form. Every write goes to
// disk at once, as a registry write does, and replaces the file whole or not
// at all: a write that fails (a full disk, a read-only folder) leaves the
// file as it was and is made again with the next write. A file that cannot
// be read is passed over as a damaged registry value is: reads give the
// defaults.
class QSettingsStore : public SettingsStore {
 public:
  QSettingsStore();
  // A store in the given file, for tests.
  explicit QSettingsStore(const QString& fileName);

  std::string ReadSetting(std::string_view name, std::string_view defaultValue) override;
  void WriteSetting(std::string_view name, std::string_view value) override;

  QString FileName() const { return settings_->fileName(); }

 private:
  // UTF-8 texts by name.
  using Values = std::map<QString, std::string>;
  std::optional<Values> FileValues();
  bool WriteFile(const Values& values);

  std::unique_ptr<QSettings> settings_;
  // Written but not yet on disk.
  Values pending_;
  // What this store last wrote, while the file is still that one: a long
  // list is not parsed again for every store.
  Values written_;
  qint64 writtenSize_ = -1;
  qint64 writtenTime_ = -1;
};

// A setting's line in the INI form Qt reads back as the UTF-8 `value`
// ("Key=value"), byte for byte as Qt writes it for ordinary texts.
void AppendIniLine(QByteArray& out, const QString& key, std::string_view value);

}  // namespace tarvelin
