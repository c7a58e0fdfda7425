#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rore::bench {

// How a cell is drawn: colours as the terminal was told them and the
// rendition flags. Two cells look alike when their glyph and style are equal.
struct CellStyle {
  // -1: the terminal's default colour; 0-255: an indexed colour; 0x1000000 |
  // rgb: a direct colour.
  int32_t fg = -1;
  int32_t bg = -1;
  uint8_t flags = 0;  // kBold ...

  static constexpr uint8_t kBold = 1, kDim = 2, kItalic = 4, kUnderline = 8, kBlink = 16, kReverse = 32,
                           kInvisible = 64;

  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

struct Cell {
  std::string glyph = " ";  // the character as UTF-8
  CellStyle style;

  friend bool operator==(const Cell&, const Cell&) = default;
};

// A small xterm screen: it follows the output a full-screen program sends to
// an xterm-256color terminal (text in UTF-8 and the DEC line-drawing set,
// cursor moves, SGR colours and renditions, erases, insert and delete,
// scrolling regions, repeat, the alternate screen and the cursor-key mode)
// and keeps what the screen shows, so that the cells that changed between two
// moments can be counted. Unknown sequences are consumed and ignored.
class VtScreen {
 public:
  VtScreen(int columns, int rows);

  void Feed(std::string_view bytes);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  const Cell& At(int col, int row) const { return cells_[Index(col, row)]; }  // 0-based
  const std::vector<Cell>& cells() const { return cells_; }

  // The text of row `row` (0-based), trailing blanks kept.
  std::string RowText(int row) const;
  bool Contains(std::string_view text) const;

  int cursor_col() const { return col_; }
  int cursor_row() const { return row_; }
  bool cursor_visible() const { return cursor_visible_; }
  // The program asked for application cursor keys (DECCKM): arrows and Home
  // and End come as ESC O x instead of ESC [ x.
  bool application_cursor_keys() const { return app_cursor_keys_; }
  bool alternate_screen() const { return alternate_; }
  uint64_t bells() const { return bells_; }

  // The UTF-8 bytes of the cells of `now` that differ from `before` (glyph or
  // style): the least any terminal protocol must carry to go from one to the
  // other. Both of the same size.
  static uint64_t Payload(const std::vector<Cell>& before, const std::vector<Cell>& now);
  // Whether two cells look alike to a person: a blank shows only its
  // background, reverse video swaps the colours, an invisible cell is blank.
  static bool SameLook(const Cell& a, const Cell& b);

 private:
  enum class State { kGround, kEscape, kCsi, kOsc, kOscEscape, kCharset, kString, kStringEscape };

  size_t Index(int col, int row) const { return static_cast<size_t>(row) * columns_ + col; }
  void Put(std::string glyph);
  void Control(uint8_t byte);
  void EscapeFinal(uint8_t byte);
  void CsiFinal(uint8_t byte);
  void Sgr();
  void SetMode(bool on);
  int Param(size_t i, int fallback) const;
  Cell Blank() const;
  void Erase(int from_col, int from_row, int to_col, int to_row);  // inclusive, row-major
  void ScrollUp(int top, int bottom, int n);
  void ScrollDown(int top, int bottom, int n);
  void LineFeed();
  void ReverseIndex();
  void ClampCursor();

  int columns_;
  int rows_;
  std::vector<Cell> cells_;
  std::vector<Cell> saved_main_;  // the normal screen while the alternate one shows
  bool alternate_ = false;

  int col_ = 0, row_ = 0;
  bool wrap_pending_ = false;
  bool autowrap_ = true;
  bool origin_mode_ = false;
  int top_ = 0, bottom_;  // scrolling region, inclusive
  CellStyle style_;
  bool line_drawing_ = false;  // G0 is the DEC special graphics set
  struct Saved {
    int col = 0, row = 0;
    CellStyle style;
    bool line_drawing = false;
  } saved_;
  bool cursor_visible_ = true;
  bool app_cursor_keys_ = false;
  uint64_t bells_ = 0;
  std::string last_glyph_ = " ";

  State state_ = State::kGround;
  std::string utf8_;  // bytes of a character not complete yet
  size_t utf8_need_ = 0;
  std::string params_;
  char private_ = 0;  // '?', '>', '=' or '<' after CSI
  std::vector<int> numbers_;
};

}  // namespace rore::bench
