#pragma once

#include <QSettings>
#include <memory>
#include <string>
#include <string_view>

#include "base/settings_store.h"

namespace tarvelin {

inline constexpr char kSettingsOrganisation[] = "Brennick";
inline constexpr char kSettingsApplication[] = "Tarvelin";

// The settings in the user's configuration folder
// (~/.config/Brennick/Tarvelin.conf). Every write goes to disk at once, as a
// registry write does, and replaces the file whole or not at all; a file that cannot be read or written is passed over
// as a damaged registry value is: reads give the defaults.
class QSettingsStore : public SettingsStore {
 public:
  QSettingsStore();
  // A store in the given file, for tests.
  explicit QSettingsStore(const QString& fileName);

  std::string ReadSetting(std::string_view name, std::string_view defaultValue) override;
  void WriteSetting(std::string_view name, std::string_view value) override;

  QString FileName() const { return settings_->fileName(); }

 private:
  void KeepWritesWhole();

  std::unique_ptr<QSettings> settings_;
};

}  // namespace tarvelin
