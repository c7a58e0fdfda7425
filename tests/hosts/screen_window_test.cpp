#include "hosts/terminal/screen_window.h"

#include <gtest/gtest.h>

#include <optional>

namespace rore::host {
namespace {

TEST(ScreenWindowTest, WhereThePcScreenGoesInTerminalsOfEverySize) {
  struct Case {
    int cols, rows;
    std::optional<int> cursor;
    int first_row;
    ScreenWindow expected;  // fits, left, top, first_row, rows, hidden above, hidden below
  };
  const Case cases[] = {
      {80, 25, 2, 0, {true, 0, 0, 0, 25, false, false}},
      {120, 40, 2, 0, {true, 20, 7, 0, 25, false, false}},    // centred
      {81, 26, 2, 0, {true, 0, 0, 0, 25, false, false}},      // the odd cell goes right and below
      {80, 24, 2, 0, {true, 0, 0, 0, 24, false, true}},       // the form's last row, its frame, is hidden
      {80, 24, 24, 0, {true, 0, 0, 1, 24, true, false}},      // the cursor on row 25 moves the window
      {80, 24, 3, 1, {true, 0, 0, 1, 24, true, false}},       // and it stays while the cursor is in it
      {80, 24, 0, 1, {true, 0, 0, 0, 24, false, true}},       // back up to the cursor
      {80, 24, std::nullopt, 1, {true, 0, 0, 1, 24, true, false}},  // a hidden cursor moves nothing
      {100, 24, 2, 7, {true, 10, 0, 1, 24, true, false}},     // a stale start is brought into range
      {79, 25, 2, 0, {}},                                     // too narrow
      {80, 23, 2, 0, {}},                                     // too low
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    EXPECT_EQ(PlaceScreen(c.cols, c.rows, 80, 25, c.cursor, c.first_row), c.expected);
  }
}

// A 50-row screen (the 8x8 font) follows the cursor in any terminal of 24 rows or more.
TEST(ScreenWindowTest, ATallScreenScrollsWithTheCursor) {
  EXPECT_EQ(PlaceScreen(80, 30, 80, 50, 40, 0), (ScreenWindow{true, 0, 0, 11, 30, true, true}));
  EXPECT_EQ(PlaceScreen(80, 60, 80, 50, 40, 0), (ScreenWindow{true, 0, 5, 0, 50, false, false}));
}

}  // namespace
}  // namespace rore::host
