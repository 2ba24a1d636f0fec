#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "shell/settings_store.h"

namespace tarvelin {

// Settings in memory; remembers every write in order.
class FakeSettingsStore : public SettingsStore {
 public:
  std::map<std::string, std::string, std::less<>> values;
  std::vector<std::pair<std::string, std::string>> writes;

  std::string ReadSetting(std::string_view name, std::string_view defaultValue) override {
    const auto it = values.find(name);
    return it == values.end() ? std::string(defaultValue) : it->second;
  }
  void WriteSetting(std::string_view name, std::string_view value) override {
    values[std::string(name)] = std::string(value);
    writes.emplace_back(std::string(name), std::string(value));
  }
};

}  // namespace tarvelin
