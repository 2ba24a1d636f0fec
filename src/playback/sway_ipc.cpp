/*
 * Frames and parses sway IPC messages, and extracts the few values it needs from their JSON and
 * from sway's configuration text by plain text scanning. SwayIpcMessage builds a frame.
 * SwayIpcReader buffers bytes and cuts whole frames off the front of the buffer. JsonStringField,
 * AllSucceeded and IsBindingRun search payloads for quoted keys. ConfiguredBinding walks a
 * configuration line by line, tracking braces and `set` variables, to find the default mode's last
 * bindsym for a key combination; combinations are compared through NormalisedCombo.
 */
#include "playback/sway_ipc.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

namespace tarvelin {
namespace {

constexpr std::string_view kMagic = "i3-ipc";
// Six magic bytes plus the two 32-bit fields make a 14-byte header.
constexpr std::size_t kHeaderSize = kMagic.size() + 8;

std::string Lower(std::string_view text) {
  std::string out(text);
  // Goes through unsigned char because tolower on a negative char is undefined.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Splits on blanks, keeping quoted words whole (quotes kept).
std::vector<std::string> Words(std::string_view line) {
  // For example, `bindsym Ctrl+s exec "a b"` gives the words bindsym, Ctrl+s, exec and "a b".
  std::vector<std::string> words;
  std::string word;
  // Holds the quote that opened the current word, or 0 outside quotes; inside, the other kind of
  // quote is an ordinary character.
  char quote = 0;
  for (char c : line) {
    if (quote) {
      word += c;
      // An unclosed quote runs to the end of the line and still becomes the last word.
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
      word += c;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::string Substitute(std::string_view line, const std::map<std::string, std::string>& variables) {
  std::string out(line);
  // Longest names first, so $mod2 is not taken for $mod.
  std::vector<std::pair<std::string, std::string>> byLength(variables.begin(), variables.end());
  std::sort(byLength.begin(), byLength.end(),
            [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  for (const auto& [name, value] : byLength) {
    // The search resumes after the inserted value, so a value that contains its own name is not
    // expanded again.
    for (std::size_t at = out.find(name); at != std::string::npos; at = out.find(name, at + value.size())) {
      out.replace(at, name.size(), value);
    }
  }
  return out;
}

}  // namespace

std::string SwayIpcMessage(std::uint32_t type, std::string_view payload) {
  std::string message(kMagic);
  const auto length = static_cast<std::uint32_t>(payload.size());
  message.append(reinterpret_cast<const char*>(&length), 4);
  message.append(reinterpret_cast<const char*>(&type), 4);
  message.append(payload);
  return message;
}

std::optional<SwayIpcReply> SwayIpcReader::Next() {
  // Fewer than 14 bytes means waiting for more. A broken reader yields nothing ever again.
  if (broken_ || buffer_.size() < kHeaderSize) return std::nullopt;
  // Anything but the magic at a frame boundary means the framing is lost, and there is no way back
  // into it.
  if (buffer_.compare(0, kMagic.size(), kMagic) != 0) {
    broken_ = true;
    return std::nullopt;
  }
  std::uint32_t length = 0, type = 0;
  std::memcpy(&length, buffer_.data() + kMagic.size(), 4);
  std::memcpy(&type, buffer_.data() + kMagic.size() + 4, 4);
  // The payload is incomplete, e.g. a length of 20 with 30 bytes buffered (16 of payload). The
  // header stays in place and is parsed again next time.
  if (buffer_.size() - kHeaderSize < length) return std::nullopt;
  SwayIpcReply reply{type, buffer_.substr(kHeaderSize, length)};
  // Only the consumed frame is erased, so the next message's bytes stay at the front of the
  // buffer.
  buffer_.erase(0, kHeaderSize + length);
  return reply;
}

std::optional<std::string> JsonStringField(std::string_view json, std::string_view key) {
  const std::string quotedKey = JsonQuoted(key);
  // Every occurrence of the quoted key is tried in text order, at any nesting depth. The result is
  // the first occurrence followed by a colon, not a field of one particular object.
  for (std::size_t at = json.find(quotedKey); at != std::string_view::npos; at = json.find(quotedKey, at + 1)) {
    std::size_t i = at + quotedKey.size();
    while (i < json.size() && std::isspace(static_cast<unsigned char>(json[i]))) ++i;
    if (i >= json.size() || json[i] != ':') continue;  // a value that happens to read like the key
    ++i;
    while (i < json.size() && std::isspace(static_cast<unsigned char>(json[i]))) ++i;
    // If the key is followed by a value that is not a string, the search ends with none, without
    // trying later occurrences.
    if (i >= json.size() || json[i] != '"') return std::nullopt;
    std::string value;
    for (++i; i < json.size(); ++i) {
      const char c = json[i];
      if (c == '"') return value;
      if (c != '\\') {
        value += c;
        continue;
      }
      // A backslash as the last byte leaves the string unterminated.
      if (++i >= json.size()) return std::nullopt;
      switch (json[i]) {
        case 'n': value += '\n'; break;
        case 't': value += '\t'; break;
        case 'r': value += '\r'; break;
        case 'b': value += '\b'; break;
        case 'f': value += '\f'; break;
        case 'u': {
          // Needs the four hex digits plus at least one more byte, the closing quote, after them.
          if (i + 4 >= json.size()) return std::nullopt;
          const unsigned code = static_cast<unsigned>(std::stoul(std::string(json.substr(i + 1, 4)), nullptr, 16));
          // i now sits on the last hex digit; the loop's ++i moves past it.
          i += 4;
          // Enough for the commands and configurations seen here: the Basic
          // Multilingual Plane as UTF-8.
          if (code < 0x80) {
            value += static_cast<char>(code);
          } else if (code < 0x800) {
            value += static_cast<char>(0xC0 | (code >> 6));
            value += static_cast<char>(0x80 | (code & 0x3F));
          } else {
            value += static_cast<char>(0xE0 | (code >> 12));
            value += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            value += static_cast<char>(0x80 | (code & 0x3F));
          }
          break;
        }
        default: value += json[i]; break;  // \" \\ \/
      }
    }
    // The text ended inside the string, so there is no value.
    return std::nullopt;
  }
  return std::nullopt;
}

bool AllSucceeded(std::string_view replyPayload) {
  constexpr std::string_view kKey = "\"success\"";
  bool any = false;
  // Each "success" must be followed, after blanks and the colon, by true. For example,
  // [{"success":true},{"success":false}] fails, and a payload without the key also fails.
  for (std::size_t at = replyPayload.find(kKey); at != std::string_view::npos; at = replyPayload.find(kKey, at + 1)) {
    std::size_t i = at + kKey.size();
    while (i < replyPayload.size() &&
           (std::isspace(static_cast<unsigned char>(replyPayload[i])) || replyPayload[i] == ':'))
      ++i;
    if (replyPayload.substr(i, 4) != "true") return false;
    any = true;
  }
  return any;
}

bool IsBindingRun(std::string_view eventPayload, std::string_view command) {
  // Takes the first "change" and the first "command" in the payload. The change must be "run" and
  // the command must match exactly.
  return JsonStringField(eventPayload, "change") == "run" && JsonStringField(eventPayload, "command") == command;
}

std::string NormalisedCombo(std::string_view combo) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in{std::string(combo)};
  while (std::getline(in, part, '+')) {
    std::string lower = Lower(Trim(part));
    if (lower == "control") lower = "ctrl";
    if (lower == "alt") lower = "mod1";
    // Empty pieces between plus signs are dropped.
    if (!lower.empty()) parts.push_back(lower);
  }
  // Lowercasing and sorting make case and order irrelevant: "Alt+Ctrl+S" and "Ctrl+Mod1+s" both
  // become "ctrl+mod1+s".
  std::sort(parts.begin(), parts.end());
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "+") + p;
  return out;
}

std::optional<std::string> ConfiguredBinding(std::string_view config, std::string_view combo) {
  const std::string wanted = NormalisedCombo(combo);
  std::map<std::string, std::string> variables;
  std::optional<std::string> found;
  // Brace depth; only lines at depth 0 belong to the default mode.
  int depth = 0;
  std::istringstream in{std::string(config)};
  for (std::string raw; std::getline(in, raw);) {
    const std::string_view line = Trim(raw);
    // Only whole-line comments are skipped; a # later in a line stays part of the text.
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string> words = Words(line);
    // Any line ending in an opening brace opens a block, and its contents are skipped until the
    // matching closing line.
    if (line.back() == '{') {
      ++depth;  // a mode, bar or input block: not the default mode's bindings
      continue;
    }
    // A line starting with a closing brace ends one level; extra closers never take the depth
    // below zero.
    if (line.front() == '}') {
      if (depth > 0) --depth;
      continue;
    }
    if (depth > 0 || words.empty()) continue;
    if (words[0] == "set" && words.size() >= 3 && words[1].front() == '$') {
      // The value is the rest of the line after the name, with earlier variables filled in. For
      // example, "set $mod Mod1" stores Mod1 under "$mod".
      variables[words[1]] = Substitute(Trim(line.substr(line.find(words[1]) + words[1].size())), variables);
      continue;
    }
    if (words[0] != "bindsym") continue;
    // Variables are filled into the whole line, so the saved line can be run later as a command
    // without the configuration's variables. For example, "bindsym $mod+Ctrl+s exec foo" becomes
    // "bindsym Mod1+Ctrl+s exec foo", which matches Ctrl+Mod1+s.
    const std::string filled = Substitute(line, variables);
    const std::vector<std::string> filledWords = Words(filled);
    std::size_t k = 1;
    while (k < filledWords.size() && filledWords[k].rfind("--", 0) == 0) ++k;
    // A bindsym with no command after the key is ignored.
    if (k + 1 >= filledWords.size()) continue;
    if (NormalisedCombo(filledWords[k]) == wanted) found = filled;  // the last one wins, as in sway
  }
  return found;
}

std::string JsonQuoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

}  // namespace tarvelin
