#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/cp437.h"

namespace rore::host {

// One cell as the terminal is to show it.
struct TermCell {
  char32_t glyph = U' ';
  int8_t fg = -1;  // -1: the terminal's default colour; 0-15: a colour (8-15 bright)
  int8_t bg = -1;
  uint8_t flags = 0;  // kBold ...

  static constexpr uint8_t kBold = 1, kUnderline = 2, kBlink = 4, kReverse = 8;

  friend bool operator==(const TermCell&, const TermCell&) = default;
};

// What the terminal can be told with the ECMA-48 sequences the writer uses.
struct WriterAbilities {
  bool erase_chars = false;  // ECH erases with the current background colour (bce)
};

// Writes frames to an ECMA-48 terminal (xterm and its kind, with automatic
// margins that wrap late) in as few bytes as it can: it keeps what the
// terminal shows, and sends only the cells that changed, in one SGR for
// only the renditions that changed, with the shortest cursor move between
// runs of changes; the renditions stay in force between frames. Glyphs go
// out as UTF-8, one column each.
class TerminalWriter {
 public:
  TerminalWriter(int columns, int rows, WriterAbilities abilities = {});

  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // The terminal was cleared to blanks in its default colours (and may be of
  // a new size); where its cursor is and which renditions are in force is
  // not known.
  void Cleared(int columns, int rows);
  // Something else wrote to the terminal: the renditions and the cursor
  // position are no longer known (the cells are).
  void Disturbed();

  // Sets a cell of the next frame; cells outside the terminal are ignored.
  void Put(int row, int col, const TermCell& cell);
  // The bytes that make the terminal show the frame put so far, and leave
  // the cursor at (row, col); a negative row leaves it wherever it ends up.
  std::string Flush(int cursor_row, int cursor_col);

 private:
  size_t Index(int row, int col) const { return static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(col); }
  void MoveTo(std::string& out, int row, int col);
  void SetStyle(std::string& out, const TermCell& cell);
  void WriteCell(std::string& out, int row, int col);
  // How many cells of `row` from `col` on are blanks with no renditions on
  // the background of the first.
  int BlankRun(int row, int col) const;
  // Whether erasing the blank run of `n` cells at (row, col) with ECH, and
  // stepping to the row's next change, takes fewer bytes than writing it.
  bool ErasingIsShorter(int row, int col, int n) const;

  int columns_;
  int rows_;
  WriterAbilities abilities_;
  std::vector<TermCell> shown_;   // what the terminal shows
  std::vector<TermCell> wanted_;  // the next frame
  int row_ = -1, col_ = -1;  // the cursor; -1: not known
  int cursor_row_ = -1, cursor_col_ = -1;  // where this flush leaves it; -1: hidden
  TermCell pen_{};           // the renditions in force (glyph unused)
  bool pen_known_ = false;
};

// The UTF-8 bytes of a character (the code page unit's encoder).
using pc::AppendUtf8;

}  // namespace rore::host
