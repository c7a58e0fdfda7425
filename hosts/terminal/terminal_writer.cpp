#include "hosts/terminal/terminal_writer.h"

#include <algorithm>

namespace rore::host {
namespace {

// The end of a row is erased (EL, three bytes) from four blanks on.
constexpr int kMinEraseToEnd = 4;

// The foreground erased cells take differs between terminals.
constexpr int8_t kUnknownFg = -2;

constexpr uint8_t kShowsOnBlank = TermCell::kUnderline | TermCell::kReverse;

// A blank shows only its background, unless it is underlined or reversed.
bool IsPlainBlank(const TermCell& c) { return c.glyph == U' ' && (c.flags & kShowsOnBlank) == 0; }

// A cell an erase leaves as it should be: a blank with no renditions.
bool IsErased(const TermCell& c) { return c.glyph == U' ' && c.flags == 0; }

// Two cells look alike: the same glyph and renditions, and the same
// foreground unless it cannot be seen. Under the cursor it can: many
// terminals draw a block cursor in the colours of the cell.
bool SameLook(const TermCell& a, const TermCell& b, bool under_cursor = false) {
  if (a.glyph != b.glyph || a.bg != b.bg || a.flags != b.flags) return false;
  return a.fg == b.fg || (!under_cursor && IsPlainBlank(a));
}

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (count > 0) out += digits[--count];
}

int Digits(int n) {
  int count = 1;
  while (n >= 10) {
    n /= 10;
    ++count;
  }
  return count;
}

// The length of CSI n x, with n left out where it is 1.
int CsiLength(int n) { return n == 1 ? 3 : 3 + Digits(n); }

// CSI n x, with n left out where it is 1.
void AppendCsi(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) AppendNumber(out, n);
  out += final;
}

void AppendColor(std::string& out, int color, int base) {
  if (color < 0) AppendNumber(out, base + 9);
  else if (color < 8) AppendNumber(out, base + color);
  else AppendNumber(out, base + 60 + color - 8);
}

// Control characters would move the cursor or worse: never sent as glyphs.
char32_t Printable(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000) ? U'?' : c;
}

}  // namespace

TerminalWriter::TerminalWriter(int columns, int rows, WriterAbilities abilities) : abilities_(abilities) {
  Cleared(columns, rows);
}

void TerminalWriter::Cleared(int columns, int rows) {
  columns_ = std::max(columns, 0);
  rows_ = std::max(rows, 0);
  shown_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), TermCell{});
  wanted_ = shown_;
  Disturbed();
}

void TerminalWriter::Disturbed() {
  row_ = col_ = -1;
  pen_known_ = false;
}

void TerminalWriter::Put(int row, int col, const TermCell& cell) {
  if (row < 0 || col < 0 || row >= rows_ || col >= columns_) return;
  TermCell& wanted = wanted_[Index(row, col)];
  wanted = cell;
  wanted.glyph = Printable(cell.glyph);
}

void TerminalWriter::MoveTo(std::string& out, int row, int col) {
  if (row_ == row && col_ == col) return;
  // The absolute move, ESC [ row ; col H with 1s left out, always works.
  std::string best = "\x1b[";
  if (row != 0 || col != 0) AppendNumber(best, row + 1);
  if (col != 0) {
    best += ';';
    AppendNumber(best, col + 1);
  }
  best += 'H';
  std::string rewrite;  // the cells between, when written again
  if (row_ >= 0 && col_ >= 0) {
    const auto consider = [&best](std::string candidate) {
      if (candidate.size() < best.size()) best = std::move(candidate);
    };
    if (row == row_) {
      if (col == 0) consider("\r");
      std::string s;
      if (col > col_) {
        AppendCsi(s, col - col_, 'C');
        // Writing the cells between again is shorter when they are few and
        // drawn in the renditions in force.
        std::string again;
        bool fits = pen_known_;
        for (int c = col_; fits && c < col && again.size() < s.size(); ++c) {
          const TermCell& cell = wanted_[Index(row, c)];
          fits = SameLook(cell, shown_[Index(row, c)]) && cell.bg == pen_.bg && cell.flags == pen_.flags &&
                 (cell.fg == pen_.fg || (IsPlainBlank(cell) && !(row == cursor_row_ && c == cursor_col_)));
          AppendUtf8(again, cell.glyph);
        }
        if (fits && again.size() < s.size()) {
          s = again;
          rewrite = std::move(again);
        }
      } else {
        AppendCsi(s, col_ - col, 'D');
      }
      consider(std::move(s));
      std::string column;
      AppendCsi(column, col + 1, 'G');
      consider(std::move(column));
    } else if (col == col_) {
      std::string s;
      AppendCsi(s, row > row_ ? row - row_ : row_ - row, row > row_ ? 'B' : 'A');
      consider(std::move(s));
    } else if (col == 0 && row == row_ + 1) {
      consider("\r\n");
    }
  }
  if (!rewrite.empty() && best == rewrite) {
    // They went out in the foreground in force.
    for (int c = col_; c < col; ++c) shown_[Index(row, c)].fg = pen_.fg;
  }
  out += best;
  row_ = row;
  col_ = col;
}

void TerminalWriter::SetStyle(std::string& out, const TermCell& cell) {
  // The foreground of a plain blank cannot be seen: keep the one in force,
  // or after a reset the default.
  const bool any_fg = IsPlainBlank(cell) && pen_known_ && !(row_ == cursor_row_ && col_ == cursor_col_);
  const bool reset = !pen_known_ || (pen_.flags & ~cell.flags) != 0;
  const int fg = !any_fg ? cell.fg : reset ? -1 : pen_.fg;
  std::string params;
  const auto add = [&params](int n) {
    if (!params.empty()) params += ';';
    AppendNumber(params, n);
  };
  const auto add_flags = [&add](uint8_t flags) {
    if (flags & TermCell::kBold) add(1);
    if (flags & TermCell::kUnderline) add(4);
    if (flags & TermCell::kBlink) add(5);
    if (flags & TermCell::kReverse) add(7);
  };
  const auto add_color = [&params](int color, int base) {
    if (!params.empty()) params += ';';
    AppendColor(params, color, base);
  };
  if (reset) {
    // A rendition goes off only with all of them: start from nothing.
    // (Appended to the empty string: GCC 12 sees a false overlap in an
    // assignment of a literal here once sanitizers are on.)
    params += '0';
    add_flags(cell.flags);
    if (fg >= 0) add_color(fg, 30);
    if (cell.bg >= 0) add_color(cell.bg, 40);
  } else {
    add_flags(static_cast<uint8_t>(cell.flags & ~pen_.flags));
    if (fg != pen_.fg) add_color(fg, 30);
    if (cell.bg != pen_.bg) add_color(cell.bg, 40);
  }
  if (!params.empty()) {
    // ESC [ 0 m is the same as ESC [ m.
    out += "\x1b[";
    if (params != "0") out += params;
    out += 'm';
  }
  pen_ = cell;
  pen_.fg = static_cast<int8_t>(fg);
  pen_known_ = true;
}

int TerminalWriter::BlankRun(int row, int col) const {
  const TermCell& first = wanted_[Index(row, col)];
  int n = 0;
  while (col + n < columns_) {
    const TermCell& cell = wanted_[Index(row, col + n)];
    if (!IsErased(cell) || cell.bg != first.bg) break;
    ++n;
  }
  return n;
}

bool TerminalWriter::ErasingIsShorter(int row, int col, int n) const {
  const auto changed = [this, row](int c) {
    return !SameLook(shown_[Index(row, c)], wanted_[Index(row, c)], row == cursor_row_ && c == cursor_col_);
  };
  // Written, the run goes out up to its last changed cell (the unchanged
  // ones between are few, or stepped over for as much); erased, it is one
  // ECH, and the cursor stays at its start.
  int last = col;
  for (int c = col; c < col + n; ++c) {
    if (changed(c)) last = c;
  }
  int next = col + n;
  while (next < columns_ && !changed(next)) ++next;
  int erased = CsiLength(n);
  int written = last - col + 1;
  if (next < columns_) {
    // The next change on the row is reached from where each leaves the cursor.
    erased += CsiLength(next - col);
    if (next > last + 1) written += std::min(next - last - 1, CsiLength(next - last - 1));
  }
  return erased < written;
}

void TerminalWriter::WriteCell(std::string& out, int row, int col) {
  const TermCell& cell = wanted_[Index(row, col)];
  MoveTo(out, row, col);
  SetStyle(out, cell);
  AppendUtf8(out, cell.glyph);
  shown_[Index(row, col)] = pen_;
  shown_[Index(row, col)].glyph = cell.glyph;
  // Past the last column the cursor waits to wrap: where it is depends on the terminal.
  if (++col_ >= columns_) row_ = col_ = -1;
}

std::string TerminalWriter::Flush(int cursor_row, int cursor_col) {
  std::string out;
  const bool cursor_inside = cursor_row >= 0 && cursor_row < rows_ && cursor_col >= 0 && cursor_col < columns_;
  cursor_row_ = cursor_inside ? cursor_row : -1;
  cursor_col_ = cursor_inside ? cursor_col : -1;
  for (int row = 0; row < rows_; ++row) {
    for (int col = 0; col < columns_;) {
      const size_t i = Index(row, col);
      if (SameLook(shown_[i], wanted_[i], row == cursor_row_ && col == cursor_col_)) {
        ++col;
        continue;
      }
      if (abilities_.erase_chars && IsErased(wanted_[i])) {
        int n = BlankRun(row, col);
        // The cell under the cursor is written, with its foreground.
        if (row == cursor_row_ && col <= cursor_col_ && cursor_col_ < col + n) n = cursor_col_ - col;
        const bool to_end = col + n == columns_;
        if (to_end ? n >= kMinEraseToEnd : ErasingIsShorter(row, col, n)) {
          MoveTo(out, row, col);
          SetStyle(out, wanted_[i]);
          if (to_end) out += "\x1b[K";
          else AppendCsi(out, n, 'X');
          // Erased cells take the background in force.
          for (int c = col; c < col + n; ++c) shown_[Index(row, c)] = {U' ', kUnknownFg, wanted_[i].bg, 0};
          col += n;
          continue;
        }
      }
      WriteCell(out, row, col);
      ++col;
    }
  }
  if (cursor_inside) MoveTo(out, cursor_row, cursor_col);
  return out;
}

}  // namespace rore::host
