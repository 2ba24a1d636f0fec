/*
 * Reads the user's decimal and digit-group separators from the locale on each call, falling back
 * to a period and a comma when the lookup fails.
 */
#include "base/number_format_win32.h"

#include <windows.h>

#include "base/text_win32.h"

namespace tarvelin {
namespace {

std::string LocaleText(LCTYPE type, const char* fallback) {
  wchar_t buffer[16] = {};
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, 16);
  if (length <= 0) return fallback;  // the call failed
  // The returned length counts the terminating null, hence length - 1.
  return Narrow(std::wstring_view(buffer, static_cast<std::size_t>(length - 1)));
}

}  // namespace

NumberFormat UserNumberFormat() {
  NumberFormat format;
  format.decimalSeparator = LocaleText(LOCALE_SDECIMAL, ".");
  format.groupSeparator = LocaleText(LOCALE_STHOUSAND, ",");
  return format;
}

}  // namespace tarvelin
