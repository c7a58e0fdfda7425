#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace rore::screens {

// A screen cell as it lies in video memory: character (code page 437) in the
// low byte, its TextAttr in the high byte.
using Cell = uint16_t;

constexpr Cell MakeCell(uint8_t ch, uint8_t attr) { return static_cast<Cell>(attr << 8 | ch); }
constexpr uint8_t CellChar(Cell c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t CellAttr(Cell c) { return static_cast<uint8_t>(c >> 8); }

// The cells of a screen rectangle, addressed by screen column and row
// (1-based), as a screen shows them. Access outside the rectangle throws.
class ScreenImage {
 public:
  ScreenImage(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, Cell fill);

  uint8_t Left() const { return left_; }
  uint8_t Top() const { return top_; }
  uint8_t Right() const { return right_; }
  uint8_t Bottom() const { return bottom_; }
  uint16_t Width() const { return right_ - left_ + 1; }
  uint16_t Height() const { return bottom_ - top_ + 1; }

  Cell At(uint8_t col, uint8_t row) const;
  // All cells, row after row.
  std::span<const Cell> Cells() const { return cells_; }

  void Put(uint8_t col, uint8_t row, uint8_t ch, uint8_t attr);

  friend bool operator==(const ScreenImage&, const ScreenImage&) = default;

 private:
  size_t Index(uint8_t col, uint8_t row) const;

  uint8_t left_, top_, right_, bottom_;
  std::vector<Cell> cells_;
};

}  // namespace rore::screens
