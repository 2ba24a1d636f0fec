#include "actions/form_settings.h"

#include <cmath>
#include <random>

#include "actions/settings_codec.h"

namespace tarvelin {

std::string StoredWait(SettingsStore& settings) { return settings.ReadSetting(kSettingWait, kDefaultWait); }

void RestoreActions(ActionList& list, SettingsStore& settings) {
  const std::string value = settings.ReadSetting(kSettingActions, "");
  if (value.empty()) return;
  // One append for all rows: the list view is told once.
  list.Append(DecodeActions(value));
}

void StoreActions(const ActionList& list, SettingsStore& settings) {
  settings.WriteSetting(kSettingActions, EncodeActions(list.Rows()));
}

int HomePageNumber(double draw) {
  if (!(draw >= 0.0)) draw = 0.0;  // NaN too
  const int n = static_cast<int>(std::floor(draw * 100.0)) + 1;
  return n > 100 ? 100 : n;
}

bool HomePageOpens(double draw) { return HomePageNumber(draw) == 7; }

double DrawSeededBy(std::uint32_t millisecondsOfDay) {
  std::minstd_rand generator(millisecondsOfDay + 1);  // a zero seed is fixed up by minstd, keep the spread
  return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

}  // namespace tarvelin
