/*
 * Tests TerminalWriter by comparing the exact bytes each Flush returns after cells are put into
 * its grid. Every test starts from Settled, so the writer treats a full frame as already shown and
 * each later Flush sends only the difference from it. The table cases fix the shortest encoding
 * for each kind of change. The erase tests cover ECH and EL when the abilities allow them. A
 * randomized test feeds the bytes to a bench::VtScreen emulator and checks the emulated screen
 * cell by cell against the frames put.
 */
#include "hosts/terminal/terminal_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bench/vt_screen.h"

namespace rore::host {
namespace {

constexpr int kCols = 10, kRows = 3;

// Builds a cell in grey (7) on black (0) with no flags unless told otherwise; the tests use -1 for
// the terminal's default colour.
TermCell C(char32_t glyph, int fg = 7, int bg = 0, uint8_t flags = 0) {
  return {glyph, static_cast<int8_t>(fg), static_cast<int8_t>(bg), flags};
}

// Puts one cell per character from col rightwards, all with style's colours and flags; nothing
// stops at the row's end, so callers keep text within the row.
void PutText(TerminalWriter& w, int row, int col, std::u32string_view text, TermCell style) {
  for (char32_t c : text) {
    style.glyph = c;
    w.Put(row, col++, style);
  }
}

// A writer whose screen already shows rows of grey-on-black blanks, with the
// cursor at the top left and grey on black in force.
TerminalWriter Settled(WriterAbilities abilities = {}) {
  TerminalWriter w(kCols, kRows, abilities);
  for (int r = 0; r < kRows; ++r) PutText(w, r, 0, std::u32string(kCols, U'.'), C(U'.'));
  // Flushing with the cursor at 0,0 makes the writer count this frame as shown, so a test's Flush
  // reports only the changes the test makes.
  w.Flush(0, 0);
  return w;
}

TEST(TerminalWriterTest, SendsOnlyWhatChangedInTheShortestForm) {
  struct Case {
    const char* what;
    void (*change)(TerminalWriter&);
    int cursor_row, cursor_col;
    std::string expected;
  };
  // Put and Flush take 0-based positions but the wire is 1-based: Put(2, 6) goes out as ESC[3;7H,
  // and a trailing ESC[H brings the cursor back to 0,0. A one-cell gap of '.' costs one byte to
  // rewrite, less than the three of ESC[C, while a seven-cell gap is skipped with ESC[7C.
  const Case cases[] = {
      {"nothing changed, cursor in place", [](TerminalWriter&) {}, 0, 0, ""},
      {"a cursor move alone", [](TerminalWriter&) {}, 2, 4, "\x1b[3;5H"},
      {"one far cell, then back", [](TerminalWriter& w) { w.Put(2, 6, C(U'x')); }, 0, 0, "\x1b[3;7Hx\x1b[H"},
      {"the next cell right after the cursor", [](TerminalWriter& w) { w.Put(0, 0, C(U'x')); }, 0, 1, "x"},
      {"colours change in one SGR, only those that changed", [](TerminalWriter& w) { w.Put(0, 0, C(U'x', 15, 4)); },
       0, 1, "\x1b[97;44mx"},
      {"a rendition going off resets all", [](TerminalWriter& w) {
         // Turning bold off comes out as a full reset with the colours set again, ESC[0;37;40m,
         // before the next cell.
         w.Put(0, 0, C(U'x', 7, 0, TermCell::kBold));
         w.Put(0, 1, C(U'y'));
       }, 0, 2, "\x1b[1mx\x1b[0;37;40my"},
      {"default colours", [](TerminalWriter& w) { w.Put(0, 0, C(U'x', -1, -1)); }, 0, 1, "\x1b[39;49mx"},
      {"a one-cell gap in the same colours is written again", [](TerminalWriter& w) {
         w.Put(0, 0, C(U'a'));
         w.Put(0, 2, C(U'b'));
       }, 0, 3, "a.b"},
      {"a long gap is stepped over", [](TerminalWriter& w) {
         w.Put(0, 0, C(U'a'));
         w.Put(0, 8, C(U'b'));
       }, 0, 9, "a\x1b[7Cb"},
      {"back to the start of the row", [](TerminalWriter& w) { w.Put(1, 5, C(U'a')); }, 1, 0, "\x1b[2;6Ha\r"},
      {"a glyph beyond ASCII as UTF-8", [](TerminalWriter& w) { w.Put(0, 0, C(U'\u2592')); }, 0, 1, "\xe2\x96\x92"},
      {"a control character never goes out", [](TerminalWriter& w) { w.Put(0, 0, C(U'\x1b')); }, 0, 1, "?"},
      {"a blank keeps the foreground in force", [](TerminalWriter& w) { w.Put(0, 0, C(U' ', 3, 0)); }, 0, 1, " "},
      {"but not under the cursor", [](TerminalWriter& w) { w.Put(0, 0, C(U' ', 3, 0)); }, 0, 0, "\x1b[33m \r"},
      {"the last column leaves the cursor unknown", [](TerminalWriter& w) { w.Put(0, 9, C(U'z')); }, 1, 0,
       "\x1b[9Cz\x1b[2H"},
  };
  for (const Case& c : cases) {
    TerminalWriter w = Settled();
    c.change(w);
    EXPECT_EQ(w.Flush(c.cursor_row, c.cursor_col), c.expected) << c.what;
    // The second Flush with the same cursor must be empty, which shows the first one recorded
    // everything it sent.
    EXPECT_EQ(w.Flush(c.cursor_row, c.cursor_col), "") << c.what << ": a second flush sends nothing";
  }
}

TEST(TerminalWriterTest, ABlankDrawnInAnyColourIsRedrawnWhenTheCursorComesOntoIt) {
  TerminalWriter w = Settled();
  w.Put(0, 3, C(U' ', 3, 0));
  // With the cursor elsewhere a blank's foreground cannot be seen, so it goes out in the grey
  // already in force, reached by rewriting three dots, and \r returns to column 0.
  EXPECT_EQ(w.Flush(0, 0), "... \r");
  // Once the cursor lands on the blank it is rewritten in yellow (33) so the cursor shows that
  // colour, and ESC[D steps back onto it.
  EXPECT_EQ(w.Flush(0, 3), "...\x1b[33m \x1b[D");
}

TEST(TerminalWriterTest, ErasesBlankRunsWhereTheTerminalCan) {
  TerminalWriter erasing = Settled({.erase_chars = true});
  TerminalWriter plain = Settled();
  // The eight blanks run from column 2 to the last column, so one erase to end of line, ESC[K on a
  // blue background, covers them all.
  for (TerminalWriter* w : {&erasing, &plain}) PutText(*w, 1, 2, std::u32string(8, U' '), C(U' ', 7, 4));
  EXPECT_EQ(erasing.Flush(0, 0), "\x1b[2;3H\x1b[44m\x1b[K\x1b[H");
  EXPECT_EQ(plain.Flush(0, 0), "\x1b[2;3H\x1b[44m        \x1b[H");
  // What was erased counts as drawn.
  EXPECT_EQ(erasing.Flush(0, 0), "");
}

TEST(TerminalWriterTest, ErasesARunInsideARowOnlyWhereThatIsShorter) {
  struct Case {
    const char* what;
    int blanks;
    bool change_after;  // a changed cell right after the run
    std::string expected;
  };
  // ECH (ESC[nX) costs four bytes here, so it only pays for longer runs: it beats six spaces but
  // not three.
  const Case cases[] = {
      {"six blanks, nothing after them", 6, false, "\x1b[2;2H\x1b[44m\x1b[6X\x1b[H"},
      {"three blanks: ECH would be longer", 3, false, "\x1b[2;2H\x1b[44m   \x1b[H"},
      {"six blanks and a change after: the cursor would have to step over them", 6, true,
       "\x1b[2;2H\x1b[44m      x\x1b[H"},
  };
  for (const Case& c : cases) {
    TerminalWriter w = Settled({.erase_chars = true});
    PutText(w, 1, 1, std::u32string(static_cast<size_t>(c.blanks), U' '), C(U' ', 7, 4));
    // With a change right after the run the cursor has to pass the blanks anyway, and writing them
    // gets it there more cheaply than erasing and then moving.
    if (c.change_after) w.Put(1, 1 + c.blanks, C(U'x', 7, 4));
    EXPECT_EQ(w.Flush(0, 0), c.expected) << c.what;
    EXPECT_EQ(w.Flush(0, 0), "") << c.what;
  }
}

// Whatever the frames, the terminal ends up showing exactly them.
TEST(TerminalWriterTest, ATerminalFollowingTheBytesShowsEveryFrame) {
  constexpr int kWideCols = 20, kTallRows = 6;
  const char32_t glyphs[] = {U' ', U'a', U'Z', U'\u2500', U'\u2592', U'\u263a'};
  const uint8_t flags[] = {0, TermCell::kBold, TermCell::kUnderline, TermCell::kReverse, TermCell::kBlink};
  for (const bool erase : {false, true}) {
    // Fixed seeds, one per erase setting, make any failure repeat exactly.
    std::mt19937 random(erase ? 7 : 11);
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    TerminalWriter writer(kWideCols, kTallRows, {.erase_chars = erase});
    bench::VtScreen terminal(kWideCols, kTallRows);
    std::vector<TermCell> frame(kWideCols * kTallRows);
    for (int step = 0; step < 300; ++step) {
      // Some frames change a few cells, some many, some write blank runs.
      const int changes = step % 10 == 0 ? 200 : pick(12);
      for (int i = 0; i < changes; ++i) {
        const int row = pick(kTallRows), col = pick(kWideCols);
        // A quarter of the changes paint a run; pick(kWideCols - col) + 1 keeps it inside the row,
        // e.g. col 17 gives a length of 1 to 3.
        const int length = pick(4) == 0 ? pick(kWideCols - col) + 1 : 1;
        // pick(17) - 1 yields colours from -1, the default, to 15.
        const TermCell cell{glyphs[pick(6)], static_cast<int8_t>(pick(17) - 1), static_cast<int8_t>(pick(17) - 1),
                            flags[pick(5)]};
        for (int c = col; c < col + length; ++c) {
          frame[row * kWideCols + c] = cell;
          writer.Put(row, c, cell);
        }
      }
      const bool hidden = pick(5) == 0;
      const int cursor_row = pick(kTallRows), cursor_col = pick(kWideCols);
      // Flush(-1, -1) stands for a hidden cursor, whose position is then not checked.
      terminal.Feed(hidden ? writer.Flush(-1, -1) : writer.Flush(cursor_row, cursor_col));
      for (int row = 0; row < kTallRows; ++row) {
        for (int col = 0; col < kWideCols; ++col) {
          const TermCell& want = frame[row * kWideCols + col];
          // The expected cell is expressed in the emulator's own types: the glyph as UTF-8 and
          // each TermCell flag mapped to its CellStyle bit.
          bench::Cell expected;
          expected.glyph.clear();
          AppendUtf8(expected.glyph, want.glyph);
          expected.style.fg = want.fg;
          expected.style.bg = want.bg;
          expected.style.flags = static_cast<uint8_t>(
              ((want.flags & TermCell::kBold) ? bench::CellStyle::kBold : 0) |
              ((want.flags & TermCell::kUnderline) ? bench::CellStyle::kUnderline : 0) |
              ((want.flags & TermCell::kBlink) ? bench::CellStyle::kBlink : 0) |
              ((want.flags & TermCell::kReverse) ? bench::CellStyle::kReverse : 0));
          ASSERT_TRUE(bench::VtScreen::SameLook(terminal.At(col, row), expected))
              << "erase " << erase << ", frame " << step << ", row " << row << ", col " << col;
        }
      }
      if (!hidden) {
        ASSERT_EQ(terminal.cursor_row(), cursor_row) << "frame " << step;
        ASSERT_EQ(terminal.cursor_col(), cursor_col) << "frame " << step;
        // Under the cursor even a blank shows its foreground.
        ASSERT_EQ(terminal.At(cursor_col, cursor_row).style.fg, frame[cursor_row * kWideCols + cursor_col].fg)
            << "frame " << step;
      }
    }
  }
}

}  // namespace
}  // namespace rore::host
