/*
 * Converts between screen sources and raw 80-column text-mode dumps in both directions. DumpScreen
 * lays a source's cells into an 80-column grid, placing a window at its header coordinates among
 * blank 07h cells, then writes each cell as its character byte followed by its attribute byte.
 * ScreenFromDump first checks the dump's length and height. It then builds a type-4 header, either
 * from the requested rectangle or from the dump's row count, and copies the covered cells out of
 * the dump. The row mode comes from the header's bottom row through RowModeFor.
 */
#include "tools/text_dump.h"

namespace rore::tools {
namespace {

constexpr size_t kCols = 80;
constexpr size_t kMaxRows = 66;
constexpr screens::Cell kBlank = screens::MakeCell(' ', 0x07);

// Picks the smallest of 25, 43 and 50 rows that reaches the bottom row, and 66 for anything lower
// on the screen; for example, a bottom row of 30 gives 43.
uint8_t RowModeFor(size_t bottom) {
  for (uint8_t rows : {uint8_t{25}, uint8_t{43}, uint8_t{50}}) {
    if (bottom <= rows) return rows;
  }
  return 66;
}

}  // namespace

std::vector<uint8_t> DumpScreen(const SourceScreen& s) {
  const screens::SqzHeader& h = s.header;
  // A window's grid runs from row 1 down to its bottom row, so the rows above y1 stay blank. A
  // window at rows 5 to 10 makes 10 rows of 80 cells.
  const size_t rows = h.IsWindow() ? h.y2 : s.height;
  std::vector<screens::Cell> cells(rows * kCols, kBlank);
  if (h.IsWindow()) {
    for (size_t r = 0; r < s.height; ++r) {
      for (size_t c = 0; c < s.width; ++c) {
        // Header coordinates are 1-based. A window cell at r=0, c=0 with y1=5, x1=3 lands at grid
        // index 4*80+2.
        cells[(h.y1 - 1 + r) * kCols + h.x1 - 1 + c] = s.cells[r * s.width + c];
      }
    }
  } else {
    // A full screen replaces the blank grid with the source's cells in their own order.
    cells = s.cells;
  }
  std::vector<uint8_t> out;
  out.reserve(cells.size() * 2);
  for (screens::Cell c : cells) {
    out.push_back(screens::CellChar(c));
    out.push_back(screens::CellAttr(c));
  }
  return out;
}

DumpImport ScreenFromDump(std::span<const uint8_t> dump, std::string_view name,
                          std::optional<DumpRect> rect) {
  DumpImport r;
  // Only whole rows are accepted; for example, 4000 bytes is 25 rows, while 4001 bytes or an empty
  // dump is refused.
  if (dump.empty() || dump.size() % kDumpRowBytes != 0) {
    r.error = "a dump has 160 bytes a row; this one has " + std::to_string(dump.size()) + " bytes";
    return r;
  }
  const size_t rows = dump.size() / kDumpRowBytes;
  if (rows > kMaxRows) {
    r.error = "a dump of " + std::to_string(rows) + " rows is taller than any screen (66 rows)";
    return r;
  }
  SourceScreen s;
  s.name = std::string(name);
  screens::SqzHeader& h = s.header;
  h.type = screens::kSqzType4;
  // At is the byte offset of a cell's character in the dump, and its attribute is the next byte;
  // row 1, column 2 gives 160+4=164.
  auto cell = [&](size_t row, size_t col) {  // 0-based
    const size_t at = row * kDumpRowBytes + col * 2;
    return screens::MakeCell(dump[at], dump[at + 1]);
  };
  if (rect) {
    // Every edge must be 1-based, ordered and inside the dump, with bottom no greater than the
    // dump's row count and right no greater than 80.
    if (rect->top < 1 || rect->top > rect->bottom || rect->bottom > rows || rect->left < 1 ||
        rect->left > rect->right || rect->right > kCols) {
      r.error = "rows " + std::to_string(rect->top) + "-" + std::to_string(rect->bottom) +
                ", columns " + std::to_string(rect->left) + "-" + std::to_string(rect->right) +
                " do not lie in the dump's " + std::to_string(rows) + " rows of 80 columns";
      return r;
    }
    h.kind = screens::kind::kWindow;
    h.y1 = rect->top;
    h.x1 = rect->left;
    h.y2 = rect->bottom;
    h.x2 = rect->right;
  } else {
    // Only the listed heights become full screens; a 30-row dump becomes a window covering rows 1
    // to 30 at full width.
    h.kind = rows == 24   ? screens::kind::kFull24
             : rows == 25 ? screens::kind::kFull25
             : rows == 43 ? screens::kind::kFull43
             : rows == 50 ? screens::kind::kFull50
             : rows == 66 ? screens::kind::kFull66
                          : screens::kind::kWindow;
    // A 24-row full screen is placed at rows 2 to 25; every other kind starts at row 1 and ends at
    // the dump's last row.
    h.y1 = h.kind == screens::kind::kFull24 ? 2 : 1;
    h.x1 = 1;
    h.y2 = static_cast<uint8_t>(h.kind == screens::kind::kFull24 ? 25 : rows);
    h.x2 = kCols;
  }
  h.row_code = RowModeFor(h.y2);
  // Width and height come from LayersOf for the header just built.
  const LayerSize size = *LayersOf(h);
  s.width = size.width;
  s.height = size.height;
  // A window is read from its own corner of the dump. A full screen is read from the dump's first
  // cell, so a 24-row dump fills header rows 2 to 25 from its rows 1 to 24.
  const size_t top = h.IsWindow() ? h.y1 - 1u : 0, left = h.IsWindow() ? h.x1 - 1u : 0;
  for (size_t row = 0; row < s.height; ++row) {
    for (size_t col = 0; col < s.width; ++col) s.cells.push_back(cell(top + row, left + col));
  }
  r.screen = std::move(s);
  return r;
}

}  // namespace rore::tools
