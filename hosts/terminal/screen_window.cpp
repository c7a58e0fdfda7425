/*
 * Centres the PC's screen in the terminal and, when the terminal has fewer rows than the screen,
 * picks a window of rows that keeps the cursor in view.
 */
#include "hosts/terminal/screen_window.h"

#include <algorithm>

namespace rore::host {

ScreenWindow PlaceScreen(int cols, int rows, int screen_cols, int screen_rows, std::optional<int> cursor_row,
                         int first_row) {
  ScreenWindow window;
  // A terminal too narrow, too short, or a screen with no rows leaves fits false.
  if (cols < screen_cols || rows < std::min(screen_rows, kMinTerminalRows) || screen_rows <= 0) return window;
  window.fits = true;
  window.rows = std::min(rows, screen_rows);
  window.left = (cols - screen_cols) / 2;
  window.top = (rows - window.rows) / 2;
  int first = first_row;
  if (cursor_row && *cursor_row >= 0 && *cursor_row < screen_rows) {
    if (*cursor_row < first) first = *cursor_row;
    // E.g. 24 rows shown with the cursor on row 30 and first row 0: first becomes 7, showing rows
    // 7 to 30.
    if (*cursor_row >= first + window.rows) first = *cursor_row - window.rows + 1;
  }
  // Keeps the window inside the screen; a screen that fits whole gives 0.
  window.first_row = std::clamp(first, 0, screen_rows - window.rows);
  window.hidden_above = window.first_row > 0;
  window.hidden_below = window.first_row + window.rows < screen_rows;
  return window;
}

}  // namespace rore::host
