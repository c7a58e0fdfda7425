#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/console.h"
#include "pc/machine.h"

namespace rore::video {

// The direct-output module: writes a string at a fixed place straight into
// screen memory, with its own screen address and column count.
class DirectOutput {
 public:
  // Start-up: the column count from 0040:004A and the screen address from the
  // console's start-up mode.
  DirectOutput(pc::Machine& pc, const pc::Console& console);

  // Writes up to 255 characters of s from column x, row y (1-based) in attr,
  // continuing on the next row past the row's end. Cells that would lie
  // outside the text area of video memory are not written.
  void WriteAt(std::string_view s, uint8_t x, uint8_t y, uint8_t attr);

  // The characters of row y (1-based) as they stand, columns 1 to Columns();
  // empty for a row outside the text area.
  std::string ReadRow(uint8_t y) const;

  pc::FarPtr ScreenAddress() const { return screen_; }
  uint8_t Columns() const { return columns_; }

 private:
  pc::Machine& pc_;
  pc::FarPtr screen_;
  uint8_t columns_ = 80;
};

}  // namespace rore::video
