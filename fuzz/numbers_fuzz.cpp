// Checks that the three conversions agree with one another and, for plain
// C-locale texts, with strtod.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/command_runner.h"
#include "base/numbers.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvelin;
  if (size == 0) return 0;
  static const NumberFormat kFormats[] = {{".", ","}, {",", "."}, {",", "\xC2\xA0"}, {".", ""}};
  const NumberFormat& format = kFormats[data[0] % 4];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  const bool numeric = IsNumeric(text, format);
  double value = 0;
  try {
    value = TextToDouble(text, format);
    Check(numeric && std::isfinite(value));
  } catch (const StepFailure& e) {
    Check(!numeric);
    Check(std::string_view(e.what()) == kTypeMismatch || std::string_view(e.what()) == kOverflow);
  }

  try {
    const std::int32_t whole = TextToInt32(text, format);
    Check(numeric && std::fabs(value - whole) <= 0.5);
  } catch (const StepFailure& e) {
    if (numeric) Check(std::string_view(e.what()) == kOverflow && std::fabs(value) >= 2147483647.5);
  }

  // strtod agrees wherever the text is one it reads the same way: the C
  // locale's decimal point and no group separators or blanks.
  if (data[0] % 4 == 3 && text.find_first_not_of("0123456789.eE+-") == std::string::npos && !text.empty()) {
    errno = 0;
    char* end = nullptr;
    const double expected = std::strtod(text.c_str(), &end);
    const bool whole = end == text.c_str() + text.size();
    if (numeric) Check(whole && (expected == value || (errno == ERANGE && value == 0 && expected == 0)));
    if (whole && !std::isinf(expected)) Check(numeric);
  }
  return 0;
}
