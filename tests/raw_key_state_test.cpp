/*
 * Checks RawKeyState, which follows key presses and releases from raw events, reports the event
 * that completes Ctrl+S, and answers GetAsyncKeyState queries from what it has recorded.
 */
#include "playback/raw_key_state.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tarvelin {
namespace {

constexpr int kVkA = 0x41;
constexpr int kVkMenu = 0x12;

TEST(RawKeyStateTest, DecidesTheStopKeyFromTheRawEventsAlone) {
  using Event = std::pair<int, bool>;  // key, pressed
  struct Case {
    const char* what;
    std::vector<Event> events;
    int stopsAt;  // index of the event that completes Ctrl+S, -1 for none
  } const cases[] = {
      {"Ctrl then S", {{kVkControl, true}, {kVkS, true}, {kVkS, false}, {kVkControl, false}}, 1},
      {"with Alt", {{kVkControl, true}, {kVkMenu, true}, {kVkS, true}}, 2},
      {"S then Ctrl, Ctrl released", {{kVkS, true}, {kVkControl, true}, {kVkControl, false}}, 2},
      {"S alone", {{kVkS, true}, {kVkS, false}, {kVkS, true}}, -1},
      {"Ctrl+A", {{kVkControl, true}, {kVkA, true}, {kVkA, false}}, -1},
      {"Ctrl up before S", {{kVkControl, true}, {kVkControl, false}, {kVkS, true}}, -1},
      {"unknown keys", {{0, true}, {999, true}, {-4, false}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawKeyState keys;
    int stoppedAt = -1;
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      // Only the first event that reports a stop is recorded. Later true results are ignored.
      if (keys.OnRawKey(c.events[i].first, c.events[i].second) && stoppedAt < 0) stoppedAt = static_cast<int>(i);
    }
    EXPECT_EQ(stoppedAt, c.stopsAt);
  }
}

TEST(RawKeyStateTest, AnswersAsGetAsyncKeyStateAndResets) {
  RawKeyState keys;
  keys.OnRawKey(kVkS, true);
  // 0x8001 is the down bit plus the "pressed since the last query" bit. The next query clears the
  // low bit and returns 0x8000.
  EXPECT_EQ(keys.GetAsyncKeyState(kVkS), 0x8001);
  EXPECT_EQ(keys.GetAsyncKeyState(kVkS), 0x8000);  // the "pressed since" bit is used up
  keys.OnRawKey(kVkS, false);
  EXPECT_EQ(keys.GetAsyncKeyState(kVkS), 0);
  keys.OnRawKey(kVkControl, true);
  keys.Reset();
  EXPECT_EQ(keys.GetAsyncKeyState(kVkControl), 0);
  // Key numbers outside 0 to 255 answer 0.
  EXPECT_EQ(keys.GetAsyncKeyState(-1), 0);
  EXPECT_EQ(keys.GetAsyncKeyState(256), 0);
}

}  // namespace
}  // namespace tarvelin
