#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/settings_store.h"

namespace tarvelin {

// Settings in memory; remembers every write in order. Reads and writes may
// come from two threads (the stored list is read ahead on a second one).
class FakeSettingsStore : public SettingsStore {
 public:
  std::map<std::string, std::string, std::less<>> values;
  std::vector<std::pair<std::string, std::string>> writes;

  std::string ReadSetting(std::string_view name, std::string_view defaultValue) override {
    std::lock_guard lock(mutex_);
    const auto it = values.find(name);
    return it == values.end() ? std::string(defaultValue) : it->second;
  }
  void WriteSetting(std::string_view name, std::string_view value) override {
    std::lock_guard lock(mutex_);
    values[std::string(name)] = std::string(value);
    writes.emplace_back(std::string(name), std::string(value));
  }

 private:
  std::mutex mutex_;
};

}  // namespace tarvelin
