#pragma once
#include <cstdint>
#include <string_view>

#include "pc/machine.h"

namespace rore::pc {

// The console runtime: a CRT-style library over the PC. It writes straight
// into video memory at the BIOS cursor, in its current text attribute, inside
// its current text window, and reads keys through INT 16h 00h/01h.
class Console {
 public:
  static constexpr uint16_t kFont8x8 = 0x100;  // flag added to a mode number: 8x8 font, 43/50 rows
  static constexpr uint16_t kMono = 7;
  static constexpr uint16_t kColor80 = 3;

  // Start-up: records the mode at start (with kFont8x8 when more than 25 rows
  // show), takes the attribute under the cursor with the blink bit cleared as
  // the current and the start-up attribute, and sets the window to the screen.
  explicit Console(Machine& pc);

  Machine& pc() { return pc_; }

  // Clears the current window in the current attribute; cursor to its top left.
  void ClrScr();
  // Cursor position, 1-based and relative to the window. GotoXY outside the window does nothing.
  void GotoXY(uint8_t x, uint8_t y);
  uint8_t WhereX() const;
  uint8_t WhereY() const;

  // Writes at the cursor: bell (07h) sounds, backspace (08h) moves left, line
  // feed (0Ah) moves down, carriage return (0Dh) to the window's left edge;
  // every other byte is a cell. Wraps at the window's right edge and scrolls
  // the window up at its bottom.
  void Write(std::string_view text);
  void WriteLn(std::string_view text = {});
  // A number right-aligned in `width` columns (wider numbers take their room).
  void WriteNumber(int64_t value, int width = 0);

  uint8_t TextAttr() const { return text_attr_; }
  void SetTextAttr(uint8_t attr) { text_attr_ = attr; }
  uint8_t StartupAttr() const { return startup_attr_; }
  void RestoreStartupAttr() { text_attr_ = startup_attr_; }

  // Text window, 1-based inclusive screen coordinates.
  void Window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
  uint8_t WindowLeft() const { return win_x1_; }
  uint8_t WindowTop() const { return win_y1_; }
  uint8_t WindowRight() const { return win_x2_; }
  uint8_t WindowBottom() const { return win_y2_; }

  // Key-pressed test (INT 16h 01h; hands control to the host when nothing waits)
  // and character read (INT 16h 00h): an extended key reads as 0, then its scan code.
  bool KeyPressed();
  uint8_t ReadKey();

  void Sound(uint32_t hz);
  void NoSound();
  void Delay(uint32_t ms);
  // Like Delay, but ends as soon as a key is waiting (in the BIOS buffer, or
  // typed and handed over by the host meanwhile). Returns whether it was cut
  // short, so that a backlog of keys does not wait out one sound after another.
  bool DelayUntilKey(uint32_t ms);

  // Switches the text mode (INT 10h 00h, then 1112h for kFont8x8 on EGA, VGA
  // and MCGA); clears the screen, resets the window to the whole screen and
  // records the mode as LastMode.
  void TextMode(uint16_t mode);
  uint16_t LastMode() const { return last_mode_; }
  uint16_t StartupMode() const { return startup_mode_; }
  uint8_t ScreenRows() const;  // rows the display shows now

 private:
  FarPtr VideoSegment() const;
  uint8_t ScreenColumns() const;
  void ResetWindow();
  uint16_t CursorPosition() const;  // INT 10h 03h: row high byte, column low byte, 0-based
  void SetCursorPosition(uint8_t col, uint8_t row);
  void PutCell(uint8_t col, uint8_t row, uint8_t ch, uint8_t attr);
  void ClearRows(uint8_t first, uint8_t last);  // 0-based rows, across the window
  void ScrollUp();

  Machine& pc_;
  uint8_t text_attr_ = 0x07;
  uint8_t startup_attr_ = 0x07;
  uint16_t last_mode_ = kColor80;
  uint16_t startup_mode_ = kColor80;
  uint8_t win_x1_ = 1, win_y1_ = 1, win_x2_ = 80, win_y2_ = 25;
  uint8_t pending_scan_ = 0;
  bool found_nothing_ = false;  // the last key test found no key
};

}  // namespace rore::pc
