#pragma once
#include <cstdint>
#include <string_view>

#include "input/field_input.h"

namespace rore::input {

// Lets the user enter a whole number from Low to High in a digits-only field
// at the cursor, after `prompt`, starting from Current. An entry out of the
// bounds or empty sounds 400 Hz for 250 ms and the field is offered again from
// Current. Esc gives Current; F10 takes any number typed, bounds or not (an
// empty field gives Current). The chosen number is echoed on the screen.
uint16_t PickNumber(FieldInput& input, std::string_view prompt, uint16_t Low, uint16_t High,
                    uint16_t Current);

}  // namespace rore::input
