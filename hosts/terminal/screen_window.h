#pragma once
#include <optional>

namespace rore::host {

// The fewest terminal rows that show the PC's screen: with fewer rows than the
// screen has, a window of them follows the cursor; with fewer than this (or
// fewer columns than the screen has) a notice shows instead.
inline constexpr int kMinTerminalRows = 24;

// Which part of the PC's screen the terminal shows, and where.
struct ScreenWindow {
  bool fits = false;   // false: the terminal is too small; the size notice shows
  int left = 0;        // the terminal column of the PC's first column (0-based)
  int top = 0;         // the terminal row of the first row shown
  int first_row = 0;   // the PC's first row shown (0-based)
  int rows = 0;        // how many of its rows are shown
  bool hidden_above = false;
  bool hidden_below = false;

  friend bool operator==(const ScreenWindow&, const ScreenWindow&) = default;
};

// Places a screen of `screen_cols` x `screen_rows` in a terminal of `cols` x
// `rows`: centred where it fits whole. A terminal with fewer rows (but at
// least kMinTerminalRows) shows as many as it has, starting at `first_row`
// moved just enough to show `cursor_row` (nullopt while the cursor is hidden:
// the window stays).
ScreenWindow PlaceScreen(int cols, int rows, int screen_cols, int screen_rows, std::optional<int> cursor_row,
                         int first_row);

}  // namespace rore::host
