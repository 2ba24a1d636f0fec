// Parses arbitrary file bytes; what a parse yields must save and load back
// unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "files/action_file_codec.h"

namespace {

// Aborting makes the fuzzer record the input as a crash, whatever the build settings.
void Check(bool condition) {
  if (!condition) std::abort();
}

std::string Identity(std::string_view text) { return std::string(text); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvelin;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // An identity conversion keeps the bytes as they are, so the round trip tests the codec alone.
  const CodePageConversion identity = Identity;

  const ParsedActionFile parsed = ParseActionFile(bytes, identity);
  // Every line the splitter finds yields one row, even when fields are missing from it.
  Check(parsed.rows.size() == SplitActionFileLines(bytes).size());
  int lastStep = 0;
  std::size_t lastRow = 0;
  for (const MissingField& missing : parsed.missing) {
    Check(missing.row < parsed.rows.size());
    Check(missing.step == kLoadStepSetY || missing.step == kLoadStepSetWait || missing.step == kLoadStepSetKind);
    // In row order, and in step order within a row.
    Check(missing.row > lastRow || (missing.row == lastRow && missing.step > lastStep));
    lastRow = missing.row;
    lastStep = missing.step;
  }
  // Run before the round trip, so a delimiter left inside a field is caught here rather than as a
  // mismatch below.
  for (const Action& row : parsed.rows) {
    for (const std::string* field : {&row.x, &row.y, &row.wait, &row.kind}) {
      Check(field->find(',') == std::string::npos && field->find("\r\n") == std::string::npos);
    }
  }

  const std::string saved = EncodeActionFile(parsed.rows, identity);
  const ParsedActionFile reloaded = ParseActionFile(saved, identity);
  // A saved list must reload as the same rows with nothing missing.
  Check(reloaded.rows == parsed.rows);
  Check(reloaded.missing.empty());
  // Saving again must give the same bytes, so one save already reaches a stable form.
  Check(EncodeActionFile(reloaded.rows, identity) == saved);
  return 0;
}
