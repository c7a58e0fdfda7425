/*
 * Maps a click to a key. On the clicked row's text it finds each occurrence of a label's `within`
 * string and checks whether the 1-based column falls on `text` inside it. The first label, in span
 * order, that covers the cell wins.
 */
#include "program/click_targets.h"

#include <string>

namespace rore::program {

std::optional<pc::key::KeyCode> KeyOfLabelAt(const video::DirectOutput& screen, std::span<const ScreenLabel> labels,
                                             uint8_t column, uint8_t row) {
  const std::string text = screen.ReadRow(row);
  if (column < 1 || column > text.size()) return std::nullopt;
  const size_t cell = column - 1u;
  for (const ScreenLabel& label : labels) {
    const std::string_view within = label.within.empty() ? label.text : label.within;
    const size_t inner = within.find(label.text);
    if (inner == std::string_view::npos) continue;
    // Every occurrence is tried: for "F1" within "F1=Help" found at index 4, the cells 4-5
    // (columns 5-6) match.
    for (size_t at = text.find(within); at != std::string::npos; at = text.find(within, at + 1)) {
      const size_t start = at + inner;
      if (cell >= start && cell < start + label.text.size()) return label.key;
    }
  }
  return std::nullopt;
}

}  // namespace rore::program
