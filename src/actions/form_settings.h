#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "actions/action_list.h"
#include "base/settings_store.h"

namespace tarvelin {

inline constexpr std::string_view kDefaultWait = "2";

// The home page that one start in a hundred opens.
inline constexpr std::string_view kHomePageAddress = "https://tarvelin.app/";

// The stored "Wait", or "2" when none is stored.
std::string StoredWait(SettingsStore& settings);

// Appends the rows stored under "Actions" to the list, in stored order.
void RestoreActions(ActionList& list, SettingsStore& settings);

// Stores every row under "Actions"; an empty list stores the empty string.
void StoreActions(const ActionList& list, SettingsStore& settings);

// n = floor(r * 100) + 1 for a draw r in [0, 1); the page opens when n is 7.
int HomePageNumber(double draw);
bool HomePageOpens(double draw);

// A draw in [0, 1) from a generator seeded with the time of day.
double DrawSeededBy(std::uint32_t millisecondsOfDay);

}  // namespace tarvelin
