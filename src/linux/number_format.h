#pragma once

#include "base/numbers.h"

namespace tarvelin {

// The decimal and group separators of the user's locale.
NumberFormat UserNumberFormat();

}  // namespace tarvelin
