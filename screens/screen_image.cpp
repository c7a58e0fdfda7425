/*
 * Stores a rectangle's cells in one row-major vector and maps 1-based screen coordinates onto it,
 * so every read and write goes through Index and throws outside the rectangle.
 */
#include "screens/screen_image.h"

#include <stdexcept>
#include <string>

namespace rore::screens {

ScreenImage::ScreenImage(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, Cell fill)
    : left_(left), top_(top), right_(right), bottom_(bottom) {
  if (left < 1 || top < 1 || right < left || bottom < top) {
    throw std::invalid_argument("screen rectangle is empty or off the screen");
  }
  // Width times height, computed in size_t; a one-cell rectangle such as (1,1)-(1,1) holds one
  // cell.
  cells_.assign(size_t{Width()} * Height(), fill);
}

size_t ScreenImage::Index(uint8_t col, uint8_t row) const {
  if (col < left_ || col > right_ || row < top_ || row > bottom_) {
    throw std::out_of_range("cell (" + std::to_string(col) + ", " + std::to_string(row) +
                            ") lies outside the screen rectangle");
  }
  // For a rectangle whose left is 2, top is 1 and width is 10, cell (3, 2) lands at (2 - 1) * 10 +
  // (3 - 2) = 11.
  return static_cast<size_t>(row - top_) * Width() + static_cast<size_t>(col - left_);
}

Cell ScreenImage::At(uint8_t col, uint8_t row) const { return cells_[Index(col, row)]; }

void ScreenImage::Put(uint8_t col, uint8_t row, uint8_t ch, uint8_t attr) {
  cells_[Index(col, row)] = MakeCell(ch, attr);
}

}  // namespace rore::screens
