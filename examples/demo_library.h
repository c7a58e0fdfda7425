#pragma once
#include <cstdint>
#include <span>

namespace rore::examples {

// The menu demo's screen library, built by sqzlib from screens/*.scr when
// the demo is built.
std::span<const uint8_t> DemoLibrary();

}  // namespace rore::examples
