#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelin {

// sway's IPC: each message is "i3-ipc", a 32-bit payload length and a 32-bit
// type (both in the machine's byte order), then the JSON payload.
inline constexpr std::uint32_t kSwayRunCommand = 0;
inline constexpr std::uint32_t kSwaySubscribe = 2;
inline constexpr std::uint32_t kSwayGetConfig = 9;
inline constexpr std::uint32_t kSwayBindingEvent = 0x80000005;

std::string SwayIpcMessage(std::uint32_t type, std::string_view payload);

struct SwayIpcReply {
  std::uint32_t type = 0;
  std::string payload;
};

// Splits a byte stream into messages; bytes that do not start a message end
// the stream (Broken()).
class SwayIpcReader {
 public:
  void Append(std::string_view bytes) { buffer_.append(bytes); }
  std::optional<SwayIpcReply> Next();
  bool Broken() const { return broken_; }

 private:
  std::string buffer_;
  bool broken_ = false;
};

// The first string value of "key" in a JSON text, unescaped; none when the
// key is missing or its value is not a string.
std::optional<std::string> JsonStringField(std::string_view json, std::string_view key);

// Whether a reply's every "success" is true (and there is one).
bool AllSucceeded(std::string_view replyPayload);

// Whether a binding event says the binding that runs `command` fired.
bool IsBindingRun(std::string_view eventPayload, std::string_view command);

// Key combinations as sway spells them ("Ctrl+Mod1+s"), compared whatever the
// order and the modifiers' other names (Control, Alt).
std::string NormalisedCombo(std::string_view combo);

// A binding of the default mode from a configuration text for `combo`, as
// its whole `bindsym` line with variables filled in, so it can be run
// again; none when the configuration binds no such key.
std::optional<std::string> ConfiguredBinding(std::string_view config, std::string_view combo);

// The text of a JSON string for `text`.
std::string JsonQuoted(std::string_view text);

}  // namespace tarvelin
