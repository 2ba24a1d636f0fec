#pragma once

#include "base/numbers.h"

namespace tarvelin {

// The user's own decimal and thousands separators, read at each call so a
// change in the regional settings applies at once.
NumberFormat UserNumberFormat();

}  // namespace tarvelin
