/*
 * Checks VtScreen against ncurses: random frames are drawn with ncurses into a temporary file used
 * as the terminal's output, the bytes each frame adds are fed to a VtScreen, and every cell and
 * the cursor are then compared with curscr, the record ncurses keeps of what the terminal shows.
 * LC_CTYPE is set to C.UTF-8 for the run so wide glyphs go out as UTF-8, and restored at the end.
 * The ncurses screen and both files are released on every path. Checking stops once kMaxReported
 * problems are collected.
 */
#include "bench/screen_model_check.h"

#include <clocale>
#include <cstdio>
#include <random>
#include <string>

#include "bench/vt_screen.h"

#ifndef NCURSES_WIDECHAR
// Must be set before curses.h so the wide-character calls and cchar_t are declared.
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

namespace rore::bench {
namespace {

// Keeps a systematic mismatch from yielding one report per cell.
constexpr size_t kMaxReported = 5;
constexpr int kPairs = 48;

// Glyphs the program's screens use: ASCII, frames, shades, symbols, letters.
constexpr wchar_t kGlyphs[] = L"AZaz09 .:-*\"│─┌┐└┘├┤┬┴┼║═╔╗╚╝╠╣╦╩╬░▒▓█▀▄▌▐■↑↓←→☺♥♦♣♠•◘○éäßñ£¥ƒ";

// Encodes one code point in up to three UTF-8 bytes, enough for every glyph in kGlyphs; é (U+00E9)
// gives C3 A9.
std::string Utf8(wchar_t wc) {
  const uint32_t c = static_cast<uint32_t>(wc);
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The cell ncurses holds for the screen at (col, row).
Cell CursesCell(int col, int row) {
  cchar_t cc{};
  // Reads curscr, what ncurses believes the terminal shows, not stdscr, what was asked for.
  mvwin_wch(curscr, row, col, &cc);
  wchar_t text[CCHARW_MAX + 1] = {};
  attr_t attrs = 0;
  short short_pair = 0;
  int pair = 0;  // the extended pair, through the options argument
  getcchar(&cc, text, &attrs, &short_pair, &pair);
  int fg = 0, bg = 0;
  // Colours are compared, not pair numbers, since the model knows only colours.
  extended_pair_content(pair, &fg, &bg);
  Cell cell;
  // A cell holding no character reads as a space.
  cell.glyph = text[0] == 0 ? std::string(" ") : Utf8(text[0]);
  cell.style.fg = fg;
  cell.style.bg = bg;
  if (attrs & A_BOLD) cell.style.flags |= CellStyle::kBold;
  if (attrs & A_UNDERLINE) cell.style.flags |= CellStyle::kUnderline;
  if (attrs & A_BLINK) cell.style.flags |= CellStyle::kBlink;
  if (attrs & A_REVERSE) cell.style.flags |= CellStyle::kReverse;
  return cell;
}

std::string Describe(const Cell& c) {
  return "\"" + c.glyph + "\" fg " + std::to_string(c.style.fg) + " bg " + std::to_string(c.style.bg) + " flags " +
         std::to_string(c.style.flags);
}

}  // namespace

std::vector<std::string> CheckScreenModel(int frames, unsigned seed) {
  std::vector<std::string> problems;
  // Copied now, because the string setlocale returns may be overwritten by the next call.
  const std::string old_locale = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::FILE* out = std::tmpfile();
  std::FILE* in = std::fopen("/dev/null", "r");
  // ncurses starts only when both files opened; it writes to the temporary file and reads from
  // /dev/null.
  SCREEN* screen = out != nullptr && in != nullptr ? newterm("xterm-256color", out, in) : nullptr;
  if (screen == nullptr) {
    problems.push_back("the screen model check cannot start ncurses for xterm-256color");
  } else {
    set_term(screen);
    typeahead(-1);  // /dev/null always reads as pending input, which would hold updates back
    nonl();
    start_color();
    std::mt19937 random(seed);
    // pick(n) gives 0 to n-1 from the seeded generator, so one seed always replays the same
    // frames.
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int p = 1; p <= kPairs; ++p) init_extended_pair(p, pick(16), pick(16));
    // Minus one drops the literal's terminating L'\0', so it is never picked as a glyph.
    const int glyph_count = static_cast<int>(sizeof kGlyphs / sizeof kGlyphs[0]) - 1;
    VtScreen model(COLS, LINES);
    long fed = 0;
    std::string bytes;
    for (int frame = 0; frame < frames && problems.size() < kMaxReported; ++frame) {
      // Every fifth frame makes 1 to 2000 changes, the rest 1 to 120, mixing heavy repaints with
      // small updates.
      const int changes = 1 + pick(frame % 5 == 0 ? 2000 : 120);
      for (int i = 0; i < changes; ++i) {
        attr_t attrs = A_NORMAL;
        if (pick(6) == 0) attrs |= A_BOLD;
        if (pick(12) == 0) attrs |= A_UNDERLINE;
        if (pick(12) == 0) attrs |= A_BLINK;
        if (pick(12) == 0) attrs |= A_REVERSE;
        const int pair = 1 + pick(kPairs);
        const wchar_t glyph[2] = {kGlyphs[pick(glyph_count)], 0};
        cchar_t cc{};
        setcchar(&cc, glyph, attrs, 0, &pair);
        int row = pick(LINES), col = pick(COLS);
        // Runs of one cell, as frames and fills have them.
        for (int n = pick(4) == 0 ? 1 + pick(40) : 1; n > 0 && col < COLS; --n) mvwadd_wch(stdscr, row, col++, &cc);
        if (pick(40) == 0) {
          wmove(stdscr, row, col < COLS ? col : COLS - 1);
          wclrtoeol(stdscr);
        }
      }
      // The cursor ends each frame at a random cell, which the cursor check below compares.
      wmove(stdscr, pick(LINES), pick(COLS));
      wnoutrefresh(stdscr);
      doupdate();
      std::fflush(out);
      // Only this frame's bytes are fed: fed is the offset already given to the model, so a frame
      // ending at 5600 after one ending at 5000 feeds 600 bytes.
      const long end = std::ftell(out);
      bytes.resize(static_cast<size_t>(end - fed));
      std::fseek(out, fed, SEEK_SET);
      // Shrinks to what fread actually returned.
      bytes.resize(std::fread(bytes.data(), 1, bytes.size(), out));
      // Back to the end so ncurses' next writes append after what was read.
      std::fseek(out, 0, SEEK_END);
      fed = end;
      model.Feed(bytes);
      // Reading curscr moves its cursor, which is where ncurses believes the
      // terminal's cursor is: keep it, and put it back afterwards.
      const int cursor_row = getcury(curscr), cursor_col = getcurx(curscr);
      for (int row = 0; row < LINES && problems.size() < kMaxReported; ++row) {
        for (int col = 0; col < COLS && problems.size() < kMaxReported; ++col) {
          const Cell want = CursesCell(col, row);
          // Cells are compared with SameLook rather than field by field.
          if (!VtScreen::SameLook(want, model.At(col, row))) {
            problems.push_back("screen model: frame " + std::to_string(frame) + " cell (" + std::to_string(col) +
                               "," + std::to_string(row) + ") shows " + Describe(model.At(col, row)) +
                               ", ncurses drew " + Describe(want));
          }
        }
      }
      wmove(curscr, cursor_row, cursor_col);
      if (model.cursor_col() != cursor_col || model.cursor_row() != cursor_row) {
        problems.push_back("screen model: frame " + std::to_string(frame) + " leaves the cursor at (" +
                           std::to_string(model.cursor_col()) + "," + std::to_string(model.cursor_row()) +
                           "), ncurses at (" + std::to_string(cursor_col) + "," + std::to_string(cursor_row) + ")");
      }
    }
    // endwin comes before delscreen, which frees the screen endwin acts on.
    endwin();
    delscreen(screen);
  }
  if (in != nullptr) std::fclose(in);
  if (out != nullptr) std::fclose(out);
  std::setlocale(LC_CTYPE, old_locale.c_str());
  return problems;
}

}  // namespace rore::bench
