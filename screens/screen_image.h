#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace rore::screens {

// A screen cell as it lies in video memory: character (code page 437) in the
// low byte, its TextAttr in the high byte.
using Cell = uint16_t;

constexpr Cell MakeCell(uint8_t ch, uint8_t attr) { return static_cast<Cell>(attr << 8 | ch); }
constexpr uint8_t CellChar(Cell c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t CellAttr(Cell c) { return static_cast<uint8_t>(c >> 8); }

// Code page 437 characters the screens are drawn with.
namespace cp437 {
inline constexpr uint8_t kBlank = 0x20;
inline constexpr uint8_t kArrowUp = 0x18;
inline constexpr uint8_t kArrowDown = 0x19;
inline constexpr uint8_t kVertical = 0xB3;        // │
inline constexpr uint8_t kTeeRight = 0xB4;        // ┤
inline constexpr uint8_t kDoubleTopRight = 0xB8;  // ╕
inline constexpr uint8_t kTopRight = 0xBF;        // ┐
inline constexpr uint8_t kBottomLeft = 0xC0;      // └
inline constexpr uint8_t kTeeLeft = 0xC3;         // ├
inline constexpr uint8_t kHorizontal = 0xC4;      // ─
inline constexpr uint8_t kDoubleHorizontal = 0xCD;   // ═
inline constexpr uint8_t kDoubleBottomLeft = 0xD4;   // ╘
inline constexpr uint8_t kDoubleTopLeft = 0xD5;      // ╒
inline constexpr uint8_t kDoubleBottomRight = 0xBE;  // ╛
inline constexpr uint8_t kBottomRight = 0xD9;     // ┘
inline constexpr uint8_t kTopLeft = 0xDA;         // ┌
}  // namespace cp437

// The cells of a screen rectangle, addressed by screen column and row
// (1-based), as a screen designer lays them out. Writes outside the rectangle
// are refused (they are faults in a screen description).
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
  void SetAttr(uint8_t col, uint8_t row, uint8_t attr);
  // Text (code page 437 bytes) from (col, row) on one row.
  void Text(uint8_t col, uint8_t row, std::string_view text, uint8_t attr);
  // Text that must fill exactly the columns from `col` to `last`.
  void TextIn(uint8_t col, uint8_t last, uint8_t row, std::string_view text, uint8_t attr);
  // `ch` in every column from `from` to `to` of `row`.
  void HLine(uint8_t row, uint8_t from, uint8_t to, uint8_t ch, uint8_t attr);
  // `ch` in every row from `from` to `to` of `col`.
  void VLine(uint8_t col, uint8_t from, uint8_t to, uint8_t ch, uint8_t attr);
  // Every cell of the rectangle.
  void Fill(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t ch, uint8_t attr);

  friend bool operator==(const ScreenImage&, const ScreenImage&) = default;

 private:
  size_t Index(uint8_t col, uint8_t row) const;

  uint8_t left_, top_, right_, bottom_;
  std::vector<Cell> cells_;
};

}  // namespace rore::screens
