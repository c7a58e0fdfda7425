#pragma once
#include <array>
#include <cstdint>

#include "pc/console.h"
#include "video/video.h"

namespace rore::video {

// One entry of the row mode table: a screen's needs against the display's
// state, and the number of rows to switch to (0: keep the present mode).
struct RowModeEntry {
  uint8_t Tall;        // 1: the screen's bottom row is below row 25
  uint8_t CurrentRows; // what CurrentRows must be
  uint8_t MaxRows;     // what MaxScreenRows must be
  uint8_t RowCode;     // the screen's row code
  uint8_t SwitchTo;    // 0, 25, 43 or 50
};

inline constexpr std::array<RowModeEntry, 35> RowModeTable{{
    {0, 25, 43, 25, 0},  {0, 25, 43, 43, 43}, {0, 25, 43, 50, 43}, {0, 25, 43, 66, 43},
    {0, 25, 50, 25, 0},  {0, 25, 50, 43, 50}, {0, 25, 50, 50, 50}, {0, 25, 50, 66, 50},
    {0, 43, 43, 25, 25}, {0, 43, 43, 43, 0},  {0, 43, 43, 50, 0},  {0, 43, 43, 66, 0},
    {0, 43, 50, 25, 25}, {0, 43, 50, 43, 0},  {0, 43, 50, 50, 50}, {0, 43, 50, 66, 50},
    {0, 50, 50, 25, 25}, {0, 50, 50, 43, 0},  {0, 50, 50, 50, 0},  {0, 50, 50, 66, 0},
    {1, 25, 43, 43, 43}, {1, 25, 43, 50, 43}, {1, 25, 43, 66, 43}, {1, 25, 50, 43, 50},
    {1, 25, 50, 50, 50}, {1, 25, 50, 66, 50}, {1, 43, 43, 43, 0},  {1, 43, 43, 50, 0},
    {1, 43, 43, 66, 0},  {1, 43, 50, 43, 0},  {1, 43, 50, 50, 50}, {1, 43, 50, 66, 50},
    {1, 50, 50, 43, 0},  {1, 50, 50, 50, 0},  {1, 50, 50, 66, 0},
}};

// The rows to switch to for a screen (tall or not, its row code) on a display
// showing `current` rows of at most `max`: the matching entry's SwitchTo, 0
// when no entry matches.
uint8_t RowModeSwitch(bool tall, uint8_t current, uint8_t max, uint8_t row_code);

// Text rows, border colour and blinking, by the adapter class that
// DetectAdapter reports.
class TextRows {
 public:
  TextRows(Video& video, pc::Console& console);

  // Rows the display shows now, from 0040:0084 (25 unless it says more).
  uint8_t CurrentRows();
  // The most rows the adapter offers: 25, 43 or 50.
  uint8_t MaxScreenRows();
  // Before a screen is drawn: switches rows by RowModeTable for a screen whose
  // bottom row is bottom_row and whose row code is row_code.
  void AdjustScreenRows(uint8_t bottom_row, uint8_t row_code);
  // 0: nothing; 25: the base text mode; more: the base mode with the 8x8 font.
  void SetScreenRows(uint8_t rows);
  // 9 asks for bright backgrounds, any other value (41) for blinking.
  void SetBlink(uint8_t mode_value);
  // Border colour (0-15); for the 24-row full screen (screen_kind 1) row 1 is
  // filled with blanks in the border's background.
  void SetBorderColor(uint8_t colour, uint8_t screen_kind);

 private:
  Video& video_;
  pc::Console& console_;
};

}  // namespace rore::video
