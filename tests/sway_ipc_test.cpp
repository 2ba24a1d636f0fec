/*
 * Tests the i3-style IPC helpers used to talk to Sway: framing messages and splitting a byte
 * stream back into them, small JSON readers for binding events and command replies, and finding a
 * key's existing binding in a Sway config so it can be put back.
 */
#include "playback/sway_ipc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tarvelin {
namespace {

TEST(SwayIpcTest, MessagesFrameAndSplitAgainAcrossReads) {
  const std::string bytes = SwayIpcMessage(kSwayRunCommand, "bindsym Ctrl+s nop x") +
                            SwayIpcMessage(kSwayBindingEvent, "{\"change\":\"run\"}") + SwayIpcMessage(9, "");
  ASSERT_EQ(bytes.compare(0, 6, "i3-ipc"), 0);
  // After the six magic bytes come the payload length and then the type, four bytes each in native
  // order; 20 is the length of "bindsym Ctrl+s nop x".
  std::uint32_t length = 0, type = 0;
  std::memcpy(&length, bytes.data() + 6, 4);
  std::memcpy(&type, bytes.data() + 10, 4);
  EXPECT_EQ(length, 20u);
  EXPECT_EQ(type, kSwayRunCommand);

  SwayIpcReader reader;
  std::vector<SwayIpcReply> got;
  // Next yields a reply only once a whole message is in, so the inner loop drains all complete
  // messages after each byte.
  for (char c : bytes) {  // one byte at a time, the worst a socket can do
    reader.Append(std::string_view(&c, 1));
    while (auto reply = reader.Next()) got.push_back(*reply);
  }
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].payload, "bindsym Ctrl+s nop x");
  EXPECT_EQ(got[1].type, kSwayBindingEvent);
  EXPECT_EQ(got[2].payload, "");

  SwayIpcReader broken;
  broken.Append("not-ipc-at-all-here");
  EXPECT_FALSE(broken.Next());
  // A stream that does not start with the magic string yields nothing and marks the reader broken.
  EXPECT_TRUE(broken.Broken());
}

TEST(SwayIpcTest, ReadsTheBindingEventsAndRepliesItNeeds) {
  const std::string event =
      R"({ "change": "run", "binding": { "command": "nop tarvelin-stop-42", "event_state_mask": [ "Ctrl" ],)"
      R"( "input_code": 0, "symbol": "s", "input_type": "keyboard" } })";
  EXPECT_TRUE(IsBindingRun(event, "nop tarvelin-stop-42"));
  // The command must match whole; a prefix of it does not count.
  EXPECT_FALSE(IsBindingRun(event, "nop tarvelin-stop-4"));
  EXPECT_FALSE(IsBindingRun(R"({"change":"run","binding":{"command":"exec foot"}})", "nop tarvelin-stop-42"));

  EXPECT_EQ(JsonStringField(R"({"config": "set $mod Mod4\nbindsym \"x\" exec a\\b \u00e9"})", "config"),
            "set $mod Mod4\nbindsym \"x\" exec a\\b \xC3\xA9");
  EXPECT_EQ(JsonStringField(R"({"a": 1, "b": "two"})", "a"), std::nullopt);
  EXPECT_EQ(JsonStringField(R"({"x": "change", "change": "run"})", "change"), "run");
  EXPECT_EQ(JsonStringField(R"({"a": "unterminated)", "a"), std::nullopt);

  EXPECT_TRUE(AllSucceeded(R"([ { "success": true }, { "success":true } ])"));
  EXPECT_FALSE(AllSucceeded(R"([ { "success": true }, { "success": false, "error": "x" } ])"));
  // An empty reply array does not count as success.
  EXPECT_FALSE(AllSucceeded("[ ]"));
  EXPECT_EQ(JsonQuoted("a\"b\\c\nd\x01"), R"("a\"b\\c\nd\u0001")");
}

TEST(SwayIpcTest, FindsTheUsersOwnBindingOfAStopKeyToPutItBack) {
  const std::string config =
      "# a comment: bindsym Ctrl+s nope\n"
      "set $mod Mod4\n"
      "set $save Control\n"
      "bindsym $mod+Return exec foot\n"
      "mode \"resize\" {\n"
      "    bindsym Ctrl+s resize shrink width 10px\n"
      "}\n"
      "bindsym --no-repeat $save+s exec save-all\n"
      "bindsym Mod1+Control+S exec first\n"
      "bindsym Ctrl+Alt+s exec second\n";
  // Comments and bindings inside a mode block are skipped, set variables are substituted, options
  // such as --no-repeat are kept, and modifiers are compared in normalised form, so Control+s
  // matches Ctrl+s.
  EXPECT_EQ(ConfiguredBinding(config, "Ctrl+s"), "bindsym --no-repeat Control+s exec save-all");
  EXPECT_EQ(ConfiguredBinding(config, "Ctrl+Mod1+s"), "bindsym Ctrl+Alt+s exec second");  // the last one wins
  EXPECT_EQ(ConfiguredBinding(config, "Mod4+Return"), "bindsym Mod4+Return exec foot");
  EXPECT_EQ(ConfiguredBinding(config, "Ctrl+Shift+s"), std::nullopt);
  EXPECT_EQ(ConfiguredBinding("", "Ctrl+s"), std::nullopt);
  EXPECT_EQ(NormalisedCombo("Mod1+Control+S"), NormalisedCombo("ctrl+alt+s"));
}

}  // namespace
}  // namespace tarvelin
