/*
 * Tests the keyboard-hook decisions. IsStopHotKey reads Ctrl and S through an AsyncKeyState that a
 * fake answers from a table, IsCaptureKey matches F6 presses, and PositionText formats
 * coordinates.
 */
#include "playback/hot_keys.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <vector>

namespace tarvelin {
namespace {

// Answers GetAsyncKeyState from a table and records which keys were asked.
struct FakeKeys : AsyncKeyState {
  // Keys missing from the table answer 0, meaning not down and not pressed since the last query.
  std::map<int, std::uint16_t> state;
  // Holds the queried keys in order, so a test can see that IsStopHotKey checks Ctrl before S and
  // stops early.
  std::vector<int> asked;
  std::uint16_t GetAsyncKeyState(int virtualKey) override {
    asked.push_back(virtualKey);
    return state[virtualKey];
  }
};

constexpr std::uint32_t kWmKeyUp = 0x0101;
constexpr std::uint32_t kVkA = 0x41;
constexpr std::uint32_t kVkMenu = 0x12;

// A stop needs Ctrl's down bit 0x8000, plus either S's pressed-since bit 0x0001 or a hooked press
// of S itself. For example, Ctrl at 0x8000 and S at 0x8000 alone is treated as already seen and
// does not stop.
TEST(HotKeysTest, StopHotKeyIsCtrlAndSWhateverElseIsDown) {
  struct Case {
    const char* name;
    HookedKey key;
    std::uint16_t ctrl;
    std::uint16_t s;
    bool stops;
    std::vector<int> asked;
  } const cases[] = {
      {"S pressed since the last query", {0, kWmKeyDown, kVkA}, 0x8000, 0x0001, true, {kVkControl, kVkS}},
      {"S held and pressed since", {0, kWmKeyUp, kVkMenu}, 0x8000, 0x8001, true, {kVkControl, kVkS}},
      {"the hooked press of S itself", {0, kWmKeyDown, kVkS}, 0x8000, 0x0000, true, {kVkControl, kVkS}},
      {"the hooked press of S with Alt", {0, kWmSysKeyDown, kVkS}, 0x8000, 0x0000, true, {kVkControl, kVkS}},
      {"S released, not pressed since", {0, kWmKeyUp, kVkS}, 0x8000, 0x0000, false, {kVkControl, kVkS}},
      {"S held but already seen", {0, kWmKeyDown, kVkA}, 0x8000, 0x8000, false, {kVkControl, kVkS}},
      {"Ctrl only pressed since, not down", {0, kWmKeyDown, kVkS}, 0x0001, 0x0001, false, {kVkControl}},
      {"S alone", {0, kWmKeyDown, kVkS}, 0x0000, 0x8001, false, {kVkControl}},
      {"not HC_ACTION", {3, kWmKeyDown, kVkS}, 0x8000, 0x8001, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeKeys keys;
    keys.state = {{kVkControl, c.ctrl}, {kVkS, c.s}};
    EXPECT_EQ(IsStopHotKey(c.key, keys), c.stops);
    EXPECT_EQ(keys.asked, c.asked);  // S is asked about only while Ctrl is down
  }
}

TEST(HotKeysTest, CaptureKeyIsAnyPressOfF6) {
  EXPECT_TRUE(IsCaptureKey(kWmKeyDown, kVkF6));
  EXPECT_TRUE(IsCaptureKey(kWmSysKeyDown, kVkF6));  // with Alt
  // Only presses count, so releasing F6 never captures.
  EXPECT_FALSE(IsCaptureKey(kWmKeyUp, kVkF6));
  EXPECT_FALSE(IsCaptureKey(kWmKeyDown, 0x74));  // F5
}

TEST(HotKeysTest, PositionTextIsPlainDecimalWithALeadingMinus) {
  EXPECT_EQ(PositionText(100), "100");
  EXPECT_EQ(PositionText(-35), "-35");
  EXPECT_EQ(PositionText(0), "0");
  EXPECT_EQ(PositionText(1234567), "1234567");
  // INT_MIN keeps all its digits with no overflow when negated.
  EXPECT_EQ(PositionText(INT_MIN), "-2147483648");
}

}  // namespace
}  // namespace tarvelin
