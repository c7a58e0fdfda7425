#pragma once
#include <cstddef>
#include <string_view>

#include "pc/key_codes.h"

namespace rore::host {

// What the first bytes of the terminal's input stand for.
struct DecodedKey {
  enum class Kind {
    kKey,         // a key: `key` as a 101-key PC keyboard gives it, `length` bytes used
    kUnknown,     // a sequence no PC key stands for: drop its `length` bytes
    kIncomplete,  // a prefix of a longer sequence: wait for more bytes
  };
  Kind kind = Kind::kUnknown;
  pc::key::KeyCode key = 0;
  size_t length = 0;

  friend bool operator==(const DecodedKey&, const DecodedKey&) = default;
};

// Decodes the first key of `bytes` (not empty) into the KeyCode the enhanced
// BIOS service returns for it: escape sequences of xterm, VT220, rxvt and the
// Linux console for the function, arrow and editing keys (with Shift, Ctrl and
// Alt), control characters, Esc-prefixed keys as Alt, printable ASCII with its
// US-layout scan code, and UTF-8 characters that code page 437 has as that
// code. `final`: no more bytes are coming for now (the Esc delay has passed),
// so a prefix is decided as it stands: a lone Esc is the Esc key, "Esc [" and
// "Esc O" are Alt+[ and Alt+O, anything else incomplete is dropped.
DecodedKey DecodeKey(std::string_view bytes, bool final);

}  // namespace rore::host
