#pragma once
#include <cstdint>

namespace rore::screens {

// What the SQZ renderer leaves for the rest of the toolkit.
struct SqzState {
  uint8_t ScreenKind = 0;
  uint16_t RowOffset = 0;
  bool Shadows = false;  // ShadowOn switches window shadows on for the rest of the run
};

}  // namespace rore::screens
