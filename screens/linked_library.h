#pragma once
#include <cstdint>
#include <span>

namespace rore::screens {

// The program's screen library, composed and packed when the program is
// built (target rore_library).
std::span<const uint8_t> LinkedLibrary();

}  // namespace rore::screens
