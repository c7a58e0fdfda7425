/*
 * Turns the PC's state into what the page shows. ScreenText reads character bytes from the active
 * screen's memory into UTF-8 lines, RgbaPicture rescales a rendered frame and unpacks its pixels
 * into canvas bytes, and CellAt maps a canvas pixel back through the frame's border to a character
 * cell.
 */
#include "hosts/web/web_screen.h"

#include <algorithm>

#include "pc/cp437.h"

namespace rore::host {
namespace {
constexpr int kColumns = 80;
}  // namespace

std::string ScreenText(const pc::Machine& pc) {
  const pc::TextScreen screen = pc.ActiveScreen();
  std::string text;
  for (int row = 0; row < screen.rows; ++row) {
    std::string line;
    size_t kept = 0;  // the line's length up to its last non-blank
    for (int col = 0; col < kColumns && col < screen.columns; ++col) {
      // Each cell is two bytes, character then attribute, so the character of row 1, column 3 on
      // an 80-column screen lies 166 bytes past the base.
      const uint8_t ch = pc.Peek(screen.base + static_cast<uint16_t>(2 * (row * screen.columns + col)));
      pc::AppendUtf8(line, pc::kCp437[ch]);
      // Code 0, a space and 0xFF all count as blanks; kept is a byte length, so the resize cuts
      // the UTF-8 line right after its last shown glyph.
      if (ch != ' ' && ch != 0 && ch != 0xFF) kept = line.size();
    }
    line.resize(kept);
    if (row > 0) text += '\n';
    text += line;
  }
  return text;
}

std::vector<uint8_t> RgbaPicture(const Frame& frame, PictureSize picture) {
  const Frame scaled = Scaled(frame, picture);
  std::vector<uint8_t> rgba(scaled.pixels.size() * 4);
  for (size_t i = 0; i < scaled.pixels.size(); ++i) {
    const uint32_t p = scaled.pixels[i];
    rgba[4 * i] = static_cast<uint8_t>(p >> 16);
    rgba[4 * i + 1] = static_cast<uint8_t>(p >> 8);
    rgba[4 * i + 2] = static_cast<uint8_t>(p);
    rgba[4 * i + 3] = 0xFF;
  }
  return rgba;
}

std::optional<Cell> CellAt(PictureSize picture, pc::Adapter adapter, int rows, int x, int y) {
  if (picture.width <= 0 || picture.height <= 0 || rows <= 0) return std::nullopt;
  const CellSize cell = CellFor(adapter, rows);
  const int frame_width = kColumns * cell.width + 2 * kBorderDots;
  const int frame_height = rows * cell.height + 2 * kBorderDots;
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return std::nullopt;
  const Dot dot = DotUnder(frame_width, frame_height, picture, x, y);
  const int dot_x = dot.x - kBorderDots, dot_y = dot.y - kBorderDots;
  // The border is no cell: a click there must not act on the edge's cells.
  if (dot_x < 0 || dot_y < 0 || dot_x >= kColumns * cell.width || dot_y >= rows * cell.height) return std::nullopt;
  return Cell{dot_x / cell.width, dot_y / cell.height};
}

}  // namespace rore::host
