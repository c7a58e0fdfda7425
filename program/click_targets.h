#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pc/key_codes.h"
#include "video/direct_output.h"

namespace rore::program {

// A label on the screen that a click takes as a key: `text` where it shows
// inside `within` (inside itself when `within` is empty) on the clicked row.
struct ScreenLabel {
  std::string_view text;
  pc::key::KeyCode key;
  std::string_view within = {};
};

// The key of the label that covers the cell (1-based column and row), as
// the screen shows it now; nothing when no label does.
std::optional<pc::key::KeyCode> KeyOfLabelAt(const video::DirectOutput& screen, std::span<const ScreenLabel> labels,
                                             uint8_t column, uint8_t row);

}  // namespace rore::program
