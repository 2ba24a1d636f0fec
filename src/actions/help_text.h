#pragma once

#include <string>

namespace tarvelin {

// The help button's message: four paragraphs separated by CR CR, no final
// line break.
const std::string& HelpText();

}  // namespace tarvelin
