#include "screens/screen_image.h"

#include <stdexcept>
#include <string>

namespace rore::screens {

ScreenImage::ScreenImage(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, Cell fill)
    : left_(left), top_(top), right_(right), bottom_(bottom) {
  if (left < 1 || top < 1 || right < left || bottom < top) {
    throw std::invalid_argument("screen rectangle is empty or off the screen");
  }
  cells_.assign(size_t{Width()} * Height(), fill);
}

size_t ScreenImage::Index(uint8_t col, uint8_t row) const {
  if (col < left_ || col > right_ || row < top_ || row > bottom_) {
    throw std::out_of_range("cell (" + std::to_string(col) + ", " + std::to_string(row) +
                            ") lies outside the screen rectangle");
  }
  return static_cast<size_t>(row - top_) * Width() + static_cast<size_t>(col - left_);
}

Cell ScreenImage::At(uint8_t col, uint8_t row) const { return cells_[Index(col, row)]; }

void ScreenImage::Put(uint8_t col, uint8_t row, uint8_t ch, uint8_t attr) {
  cells_[Index(col, row)] = MakeCell(ch, attr);
}

void ScreenImage::SetAttr(uint8_t col, uint8_t row, uint8_t attr) {
  Cell& c = cells_[Index(col, row)];
  c = MakeCell(CellChar(c), attr);
}

void ScreenImage::Text(uint8_t col, uint8_t row, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    Put(static_cast<uint8_t>(col + i), row, static_cast<uint8_t>(text[i]), attr);
  }
}

void ScreenImage::TextIn(uint8_t col, uint8_t last, uint8_t row, std::string_view text,
                         uint8_t attr) {
  if (last < col || text.size() != size_t{last} - col + 1u) {
    throw std::invalid_argument("text \"" + std::string(text) + "\" does not fill columns " +
                                std::to_string(col) + " to " + std::to_string(last));
  }
  Text(col, row, text, attr);
}

void ScreenImage::HLine(uint8_t row, uint8_t from, uint8_t to, uint8_t ch, uint8_t attr) {
  for (int col = from; col <= to; ++col) Put(static_cast<uint8_t>(col), row, ch, attr);
}

void ScreenImage::VLine(uint8_t col, uint8_t from, uint8_t to, uint8_t ch, uint8_t attr) {
  for (int row = from; row <= to; ++row) Put(col, static_cast<uint8_t>(row), ch, attr);
}

void ScreenImage::Fill(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t ch,
                       uint8_t attr) {
  for (int row = top; row <= bottom; ++row) HLine(static_cast<uint8_t>(row), left, right, ch, attr);
}

}  // namespace rore::screens
