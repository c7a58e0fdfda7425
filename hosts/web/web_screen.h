#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/window/window_render.h"
#include "pc/machine.h"

// What the web page shows of the PC, computed without the browser: the
// screen's text for the page's live region, the picture's pixels for its
// canvas, and the cell under a point of the canvas.
namespace rore::host {

// The rows of the active text screen, top to bottom, as UTF-8 (the code
// page 437 glyphs), each without its trailing blanks, joined by line breaks.
std::string ScreenText(const pc::Machine& pc);

// `frame` at the monitor's shape, `picture` (PictureFor), as RGBA bytes
// (alpha 255) row by row: what the canvas is given.
std::vector<uint8_t> RgbaPicture(const Frame& frame, PictureSize picture);

// A character cell of the screen, 0-based.
struct Cell {
  int column = 0;
  int row = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The cell under pixel (x, y) of `picture`, the picture of a frame drawn
// for `adapter` with `rows` rows of 80 columns: a point on the border or
// outside the picture goes to the nearest cell. Nullopt for an empty picture.
std::optional<Cell> CellAt(PictureSize picture, pc::Adapter adapter, int rows, int x, int y);

}  // namespace rore::host
