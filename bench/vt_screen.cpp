/*
 * Keeps a grid of cells that tracks what a terminal would show, by parsing output byte by byte, so
 * benchmarks can compare two snapshots. Feed drives a state machine: plain bytes become glyphs
 * through Put, C0 controls go to Control, and escape, CSI, OSC and string sequences are collected
 * until their final byte, when EscapeFinal or CsiFinal applies them to the cursor, style, modes
 * and cells. CSI parameters are parsed into numbers_ once per sequence and then read by Param, Sgr
 * and SetMode. Payload and SameLook compare cells through LookOf, which reduces a cell to what is
 * visible, so a change no one can see counts as none.
 */
#include "bench/vt_screen.h"

#include <algorithm>
#include <array>

namespace rore::bench {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr int kTabWidth = 8;
// Set above a 24-bit rgb value so direct colours never collide with indexed 0-255 or the negative
// default markers; 38;2;255;0;0 gives 0x1FF0000.
constexpr int32_t kDirectColor = 0x1000000;

// The DEC special graphics set, 5Fh to 7Eh, as Unicode glyphs.
constexpr std::array<const char*, 32> kLineDrawing = {
    " ", "◆", "▒", "␉", "␌", "␍", "␊", "°", "±", "␤", "␋", "┘", "┐", "┌", "└", "┼",
    "⎺", "⎻", "─", "⎼", "⎽", "├", "┤", "┴", "┬", "│", "≤", "≥", "π", "≠", "£", "·",
};

// Encodes a code point into one to four bytes by the UTF-8 bit layout; for 0xFFFD the three-byte
// branch gives EF BF BD.
std::string Utf8(uint32_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// What a person sees of a cell: a blank shows only its background, and
// reverse video swaps the colours.
struct Look {
  // A view into the cell's glyph or into a literal, so a Look must not outlive the Cell it was
  // made from.
  std::string_view glyph;
  int32_t fg, bg;
  uint8_t flags;
  friend bool operator==(const Look&, const Look&) = default;
};

// Folds reverse video into the colours and drops what a blank cannot show, so equality of two
// Looks means the cells appear the same.
Look LookOf(const Cell& cell) {
  const CellStyle& s = cell.style;
  const bool reverse = (s.flags & CellStyle::kReverse) != 0;
  int32_t fg = reverse ? s.bg : s.fg;
  int32_t bg = reverse ? s.fg : s.bg;
  uint8_t flags = s.flags & ~CellStyle::kReverse;
  const bool invisible = (flags & CellStyle::kInvisible) != 0;
  std::string_view glyph = invisible ? std::string_view(" ") : std::string_view(cell.glyph);
  if (reverse) {
    // The default colours swapped are still a pair the terminal knows; keep
    // them apart from explicit ones by marking them.
    if (fg == -1) fg = -2;
    if (bg == -1) bg = -3;
  }
  // A blank without underline shows only its background, so the foreground and every other flag
  // are cleared; a bold red space on blue then equals a plain space on blue.
  if (glyph == " " && (flags & CellStyle::kUnderline) == 0) {
    fg = 0;
    flags = 0;
  }
  return {glyph, fg, bg, flags};
}

}  // namespace

// Every cell starts as a space in default colours, and the scrolling region covers all rows.
VtScreen::VtScreen(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns) * rows), bottom_(rows - 1) {}

bool VtScreen::SameLook(const Cell& a, const Cell& b) { return LookOf(a) == LookOf(b); }

// Adds the byte length of the new glyph for each index whose look changed; a cell rewritten with
// the same look adds nothing, and indexes past the shorter vector are ignored.
uint64_t VtScreen::Payload(const std::vector<Cell>& before, const std::vector<Cell>& now) {
  uint64_t bytes = 0;
  const size_t n = std::min(before.size(), now.size());
  for (size_t i = 0; i < n; ++i) {
    const Look a = LookOf(before[i]);
    const Look b = LookOf(now[i]);
    if (!(a == b)) bytes += b.glyph.size();
  }
  return bytes;
}

// Concatenates glyph bytes, so a row holding multibyte glyphs is longer in bytes than columns_.
std::string VtScreen::RowText(int row) const {
  std::string text;
  for (int col = 0; col < columns_; ++col) text += At(col, row).glyph;
  return text;
}

// Searches row by row, so text split across a line end is not found.
bool VtScreen::Contains(std::string_view text) const {
  for (int row = 0; row < rows_; ++row) {
    if (RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// The blank keeps the default glyph, foreground and flags; only the background follows the current
// style.
Cell VtScreen::Blank() const {
  // Erasing fills with the current background colour (xterm's bce).
  Cell cell;
  cell.style.bg = style_.bg;
  return cell;
}

// Parser state lives in members, so a sequence or character split across two calls is completed by
// the next call.
void VtScreen::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    const uint8_t b = static_cast<uint8_t>(c);
    switch (state_) {
      case State::kGround:
        // A multibyte character is under way: continuation bytes are appended and the finished
        // character is drawn.
        if (utf8_need_ > 0) {
          if ((b & 0xC0) == 0x80) {
            utf8_ += c;
            // Put takes the glyph by value; clear after the move returns utf8_ to a known empty
            // state.
            if (--utf8_need_ == 0) Put(std::move(utf8_)), utf8_.clear();
            continue;
          }
          // Any other byte cuts the character short: a replacement glyph is drawn and the byte is
          // then handled afresh below, so C3 41 shows U+FFFD then A.
          utf8_need_ = 0;
          utf8_.clear();
          Put(Utf8(0xFFFD));
        }
        if (b == kEsc) {
          state_ = State::kEscape;
        } else if (b < 0x20 || b == 0x7F) {
          Control(b);
        } else if (b < 0x80) {
          // Only while G0 is the line-drawing set are 5Fh to 7Eh mapped, by index b - 0x5F into
          // the table.
          if (line_drawing_ && b >= 0x5F && b <= 0x7E) {
            Put(kLineDrawing[b - 0x5F]);
          } else {
            Put(std::string(1, c));
          }
        } else if ((b & 0xE0) == 0xC0) {
          utf8_.assign(1, c), utf8_need_ = 1;
        } else if ((b & 0xF0) == 0xE0) {
          utf8_.assign(1, c), utf8_need_ = 2;
        } else if ((b & 0xF8) == 0xF0) {
          utf8_.assign(1, c), utf8_need_ = 3;
        } else {
          // A stray continuation byte or an impossible lead byte draws U+FFFD at once.
          Put(Utf8(0xFFFD));
        }
        break;
      case State::kEscape:
        // params_ collects every byte up to the final one; private_ is reset so a marker from an
        // earlier sequence cannot leak.
        if (b == '[') {
          state_ = State::kCsi;
          params_.clear();
          private_ = 0;
        } else if (b == ']') {
          state_ = State::kOsc;
        } else if (b == 'P' || b == '^' || b == '_' || b == 'X') {
          state_ = State::kString;
        } else if (b == '(' || b == ')' || b == '*' || b == '+' || b == '#' || b == '%' || b == ' ') {
          // The intermediate is kept so kCharset can tell whether G0 was the set addressed.
          params_.assign(1, c);
          state_ = State::kCharset;
        } else {
          state_ = State::kGround;
          EscapeFinal(b);
        }
        break;
      case State::kCharset:
        // Only G0 matters: 0 selects line drawing and any other set ends it; designations for G1
        // to G3 and the other escapes are consumed without effect.
        if (params_ == "(") line_drawing_ = b == '0';
        state_ = State::kGround;
        break;
      case State::kCsi:
        if (b >= 0x40 && b <= 0x7E) {
          state_ = State::kGround;
          CsiFinal(b);
        } else if (b == kEsc) {
          state_ = State::kEscape;
        } else if (b < 0x20) {
          Control(b);  // a control inside a sequence acts at once
        } else {
          // Digits, separators, the private marker and intermediates all land here for CsiFinal to
          // sort out.
          params_ += c;
        }
        break;
      case State::kOsc:
        // An OSC ends at BEL or at ESC \.
        if (b == 0x07) state_ = State::kGround;
        else if (b == kEsc) state_ = State::kOscEscape;
        break;
      case State::kString:
        if (b == kEsc) state_ = State::kStringEscape;
        break;
      case State::kOscEscape:
      case State::kStringEscape:
        // After ESC inside a string, a backslash ends it; any other byte returns to skipping the
        // string.
        state_ = b == '\\' ? State::kGround : (state_ == State::kOscEscape ? State::kOsc : State::kString);
        break;
    }
  }
}

// Wrapping is deferred: a glyph in the last column leaves the cursor there with wrap_pending_ set,
// and only the next glyph moves to column 0 of the next line, scrolling at the bottom margin; with
// autowrap off the last column is overwritten.
void VtScreen::Put(std::string glyph) {
  if (wrap_pending_ && autowrap_) {
    col_ = 0;
    LineFeed();
  }
  wrap_pending_ = false;
  Cell& cell = cells_[Index(col_, row_)];
  cell.glyph = glyph;
  cell.style = style_;
  // Kept for CSI b, which repeats it.
  last_glyph_ = std::move(glyph);
  if (col_ == columns_ - 1) {
    wrap_pending_ = autowrap_;
  } else {
    ++col_;
  }
}

void VtScreen::Control(uint8_t byte) {
  switch (byte) {
    case 0x07: ++bells_; break;
    case 0x08:
      if (col_ > 0) --col_;
      wrap_pending_ = false;
      break;
    case 0x09:
      // Moves to the next multiple of eight, clamped to the last column: column 13 goes to 16,
      // column 77 of 80 to 79.
      col_ = std::min(columns_ - 1, (col_ / kTabWidth + 1) * kTabWidth);
      wrap_pending_ = false;
      break;
    // LF, VT and FF only move down; the column is kept.
    case 0x0A:
    case 0x0B:
    case 0x0C:
      LineFeed();
      wrap_pending_ = false;
      break;
    case 0x0D:
      col_ = 0;
      wrap_pending_ = false;
      break;
    default: break;  // SO, SI, NUL and the rest change nothing seen here
  }
}

void VtScreen::EscapeFinal(uint8_t byte) {
  switch (byte) {
    // ESC 7 saves cursor, style and character set; ESC 8 below restores them and cancels a pending
    // wrap.
    case '7': saved_ = {col_, row_, style_, line_drawing_}; break;
    case '8':
      col_ = saved_.col, row_ = saved_.row, style_ = saved_.style, line_drawing_ = saved_.line_drawing;
      wrap_pending_ = false;
      ClampCursor();
      break;
    case 'D': LineFeed(); break;
    case 'E': col_ = 0, LineFeed(); break;
    case 'M': ReverseIndex(); break;
    // A full reset assigns a new screen of the same size, which also drops the alternate screen,
    // the saved main screen, the saved cursor and the bell count.
    case 'c': {
      const VtScreen fresh(columns_, rows_);
      *this = fresh;
      break;
    }
    default: break;  // ESC = and ESC > (keypad modes), and others: nothing to show
  }
}

// Absent, empty (-1) and zero parameters all give the fallback, so CSI 0 A moves one row like CSI
// A.
int VtScreen::Param(size_t i, int fallback) const {
  if (i >= numbers_.size() || numbers_[i] <= 0) return fallback;
  return numbers_[i];
}

void VtScreen::CsiFinal(uint8_t final) {
  // Parameters, a private marker, intermediates.
  numbers_.clear();
  std::string intermediates;
  size_t i = 0;
  // A leading <, =, > or ? is the private marker.
  if (!params_.empty() && params_[0] >= '<' && params_[0] <= '?') private_ = params_[i++];
  int value = -1;
  for (; i < params_.size(); ++i) {
    const char c = params_[i];
    if (c >= '0' && c <= '9') {
      // value stays -1 until a digit appears, so an empty field differs from an explicit 0; each
      // number is capped at 1 << 20 so long digit runs cannot overflow an int.
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      value = std::min(value, 1 << 20);
    } else if (c == ';' || c == ':') {
      numbers_.push_back(value);
      value = -1;
    } else if (c >= 0x20 && c <= 0x2F) {
      intermediates += c;
    }
  }
  // The last field is always pushed, so CSI m yields {-1}, which Sgr reads as a reset.
  numbers_.push_back(value);
  if (!intermediates.empty()) return;  // DECSCUSR, DECSTR and the like: nothing on the screen

  const int n = Param(0, 1);
  // Private sequences other than h and l, such as CSI > c, change nothing.
  if (private_ != 0 && final != 'h' && final != 'l') return;
  // Every sequence but SGR cancels a pending wrap, so a colour change after the last column still
  // lets the next glyph wrap.
  wrap_pending_ = wrap_pending_ && (final == 'm');
  switch (final) {
    // Cursor up stops at the top margin when starting inside or below it, else at row 0: with top_
    // 5 and row 7, CSI 10 A gives row 5.
    case 'A': row_ = std::max(row_ >= top_ ? top_ : 0, row_ - n); break;
    case 'B':
    case 'e': row_ = std::min(row_ <= bottom_ ? bottom_ : rows_ - 1, row_ + n); break;
    case 'C':
    case 'a': col_ = std::min(columns_ - 1, col_ + n); break;
    case 'D': col_ = std::max(0, col_ - n); break;
    case 'E': row_ = std::min(rows_ - 1, row_ + n), col_ = 0; break;
    case 'F': row_ = std::max(0, row_ - n), col_ = 0; break;
    case 'G':
    case '`': col_ = std::clamp(n - 1, 0, columns_ - 1); break;
    // Under origin mode rows count from the top margin; CSI 5;10 H gives row 4, column 9 without
    // it.
    case 'd': row_ = std::clamp(n - 1 + (origin_mode_ ? top_ : 0), 0, rows_ - 1); break;
    case 'H':
    case 'f':
      row_ = std::clamp(Param(0, 1) - 1 + (origin_mode_ ? top_ : 0), 0, rows_ - 1);
      col_ = std::clamp(Param(1, 1) - 1, 0, columns_ - 1);
      break;
    case 'J': {
      // Mode 0 erases from the cursor to the end, 1 from the start through the cursor, any other
      // value the whole screen.
      const int mode = Param(0, 0);
      if (mode == 0) Erase(col_, row_, columns_ - 1, rows_ - 1);
      else if (mode == 1) Erase(0, 0, col_, row_);
      else Erase(0, 0, columns_ - 1, rows_ - 1);
      break;
    }
    case 'K': {
      const int mode = Param(0, 0);
      if (mode == 0) Erase(col_, row_, columns_ - 1, row_);
      else if (mode == 1) Erase(0, row_, col_, row_);
      else Erase(0, row_, columns_ - 1, row_);
      break;
    }
    // Erases n cells from the cursor without moving it, stopping at the row's end.
    case 'X': Erase(col_, row_, std::min(columns_ - 1, col_ + n - 1), row_); break;
    case '@': {
      // Insert shifts the rest of the row right within the row; cells pushed past the last column
      // are lost, and k is capped at the cells left.
      auto begin = cells_.begin() + static_cast<std::ptrdiff_t>(Index(col_, row_));
      auto end = cells_.begin() + static_cast<std::ptrdiff_t>(Index(columns_ - 1, row_) + 1);
      const int k = std::min(n, static_cast<int>(end - begin));
      std::move_backward(begin, end - k, end);
      std::fill(begin, begin + k, Blank());
      break;
    }
    case 'P': {
      auto begin = cells_.begin() + static_cast<std::ptrdiff_t>(Index(col_, row_));
      auto end = cells_.begin() + static_cast<std::ptrdiff_t>(Index(columns_ - 1, row_) + 1);
      const int k = std::min(n, static_cast<int>(end - begin));
      std::move(begin + k, end, begin);
      std::fill(end - k, end, Blank());
      break;
    }
    case 'L':
      // Insert and delete line act only when the cursor is inside the region, from its row to
      // bottom_, and return to column 0.
      if (row_ >= top_ && row_ <= bottom_) ScrollDown(row_, bottom_, n), col_ = 0;
      break;
    case 'M':
      if (row_ >= top_ && row_ <= bottom_) ScrollUp(row_, bottom_, n), col_ = 0;
      break;
    case 'S': ScrollUp(top_, bottom_, n); break;
    case 'T': ScrollDown(top_, bottom_, n); break;
    case 'b':
      // Repeat is capped at the number of cells on the screen.
      for (int k = 0; k < std::min(n, columns_ * rows_); ++k) Put(last_glyph_);
      break;
    case 'r': {
      const int top = Param(0, 1) - 1;
      const int bottom = Param(1, rows_) - 1;
      // A region is taken only if top lies above bottom and bottom is on the screen: on 24 rows
      // CSI 2;10 r sets rows 1 to 9; an invalid one changes nothing.
      if (top < bottom && bottom < rows_) {
        top_ = top;
        bottom_ = bottom;
        col_ = 0;
        row_ = origin_mode_ ? top_ : 0;
      }
      break;
    }
    // CSI s and CSI u share the save slot of ESC 7 and ESC 8.
    case 's': saved_ = {col_, row_, style_, line_drawing_}; break;
    case 'u':
      col_ = saved_.col, row_ = saved_.row, style_ = saved_.style, line_drawing_ = saved_.line_drawing;
      ClampCursor();
      break;
    case 'm': Sgr(); break;
    case 'h': SetMode(true); break;
    case 'l': SetMode(false); break;
    default: break;  // reports, window operations and the like
  }
}

void VtScreen::SetMode(bool on) {
  // Only DEC private modes are kept; each number in one sequence is applied in turn.
  if (private_ != '?') return;
  for (const int mode : numbers_) {
    switch (mode) {
      case 1: app_cursor_keys_ = on; break;
      case 6:
        origin_mode_ = on;
        col_ = 0, row_ = on ? top_ : 0;
        break;
      case 7: autowrap_ = on; break;
      case 25: cursor_visible_ = on; break;
      // Switching on copies the main cells aside and clears the screen, switching off restores
      // them; 1049 also saves and restores the cursor.
      case 47:
      case 1047:
      case 1049:
        // A switch to the state already in force does nothing, so saved_main_ is never overwritten
        // with the alternate screen.
        if (on == alternate_) break;
        if (mode == 1049 && on) saved_ = {col_, row_, style_, line_drawing_};
        if (on) {
          saved_main_ = cells_;
          std::fill(cells_.begin(), cells_.end(), Cell{});
        } else {
          cells_ = saved_main_;
        }
        alternate_ = on;
        if (mode == 1049 && !on) {
          col_ = saved_.col, row_ = saved_.row, style_ = saved_.style, line_drawing_ = saved_.line_drawing;
          ClampCursor();
        }
        break;
      default: break;
    }
  }
}

void VtScreen::Sgr() {
  for (size_t i = 0; i < numbers_.size(); ++i) {
    // Empty fields count as 0, a reset.
    const int p = std::max(0, numbers_[i]);
    // 38 and 48 take 5;n or 2;r;g;b.
    auto extended = [&]() -> int32_t {
      if (i + 1 >= numbers_.size()) return -1;
      if (numbers_[i + 1] == 5 && i + 2 < numbers_.size()) {
        i += 2;
        return std::clamp(numbers_[i], 0, 255);
      }
      if (numbers_[i + 1] == 2 && i + 4 < numbers_.size()) {
        const int32_t rgb = (std::clamp(numbers_[i + 2], 0, 255) << 16) | (std::clamp(numbers_[i + 3], 0, 255) << 8) |
                            std::clamp(numbers_[i + 4], 0, 255);
        i += 4;
        return kDirectColor | rgb;
      }
      ++i;
      return -1;
    };
    if (p == 0) style_ = CellStyle{};
    else if (p == 1) style_.flags |= CellStyle::kBold;
    else if (p == 2) style_.flags |= CellStyle::kDim;
    else if (p == 3) style_.flags |= CellStyle::kItalic;
    else if (p == 4) style_.flags |= CellStyle::kUnderline;
    else if (p == 5 || p == 6) style_.flags |= CellStyle::kBlink;
    else if (p == 7) style_.flags |= CellStyle::kReverse;
    else if (p == 8) style_.flags |= CellStyle::kInvisible;
    else if (p == 22) style_.flags &= ~(CellStyle::kBold | CellStyle::kDim);
    else if (p == 23) style_.flags &= ~CellStyle::kItalic;
    else if (p == 24) style_.flags &= ~CellStyle::kUnderline;
    else if (p == 25) style_.flags &= ~CellStyle::kBlink;
    else if (p == 27) style_.flags &= ~CellStyle::kReverse;
    else if (p == 28) style_.flags &= ~CellStyle::kInvisible;
    else if (p >= 30 && p <= 37) style_.fg = p - 30;
    else if (p == 38) style_.fg = extended();
    else if (p == 39) style_.fg = -1;
    else if (p >= 40 && p <= 47) style_.bg = p - 40;
    else if (p == 48) style_.bg = extended();
    else if (p == 49) style_.bg = -1;
    else if (p >= 90 && p <= 97) style_.fg = p - 90 + 8;
    else if (p >= 100 && p <= 107) style_.bg = p - 100 + 8;
  }
}

// The range runs row-major, so Erase(col, row, last column, last row) clears the rest of the row
// and everything below; a reversed or off-screen range does nothing.
void VtScreen::Erase(int from_col, int from_row, int to_col, int to_row) {
  const size_t from = Index(from_col, from_row);
  const size_t to = Index(to_col, to_row);
  if (from > to || to >= cells_.size()) return;
  std::fill(cells_.begin() + static_cast<std::ptrdiff_t>(from), cells_.begin() + static_cast<std::ptrdiff_t>(to + 1),
            Blank());
}

// n is capped at the region's height; rows move up n and the freed bottom rows take Blank(), so
// with region 0..23 and n 1 rows 1..23 become 0..22.
void VtScreen::ScrollUp(int top, int bottom, int n) {
  n = std::min(n, bottom - top + 1);
  auto first = cells_.begin() + static_cast<std::ptrdiff_t>(Index(0, top));
  auto last = cells_.begin() + static_cast<std::ptrdiff_t>(Index(0, bottom + 1));
  const auto shift = static_cast<std::ptrdiff_t>(n) * columns_;
  std::move(first + shift, last, first);
  std::fill(last - shift, last, Blank());
}

void VtScreen::ScrollDown(int top, int bottom, int n) {
  n = std::min(n, bottom - top + 1);
  auto first = cells_.begin() + static_cast<std::ptrdiff_t>(Index(0, top));
  auto last = cells_.begin() + static_cast<std::ptrdiff_t>(Index(0, bottom + 1));
  const auto shift = static_cast<std::ptrdiff_t>(n) * columns_;
  std::move_backward(first, last - shift, last);
  std::fill(first, first + shift, Blank());
}

// At the bottom margin the region scrolls; below the region the cursor moves down until the last
// row and then stays, without scrolling.
void VtScreen::LineFeed() {
  if (row_ == bottom_) {
    ScrollUp(top_, bottom_, 1);
  } else if (row_ < rows_ - 1) {
    ++row_;
  }
}

// The mirror of LineFeed: at the top margin the region scrolls down.
void VtScreen::ReverseIndex() {
  if (row_ == top_) {
    ScrollDown(top_, bottom_, 1);
  } else if (row_ > 0) {
    --row_;
  }
}

void VtScreen::ClampCursor() {
  col_ = std::clamp(col_, 0, columns_ - 1);
  row_ = std::clamp(row_, 0, rows_ - 1);
}

}  // namespace rore::bench
