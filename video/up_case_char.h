#pragma once
#include <cstdint>

namespace rore::video {

// The toolkit's upper-casing: a-z and eight accented code page 437 letters.
uint8_t UpCaseChar(uint8_t ch);

}  // namespace rore::video
