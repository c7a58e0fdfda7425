/*
 * Implements a CRT-style console on the virtual PC. Mode and cursor go through INT 10h, but
 * characters are poked straight into the video segment that the BIOS data area's mode picks, and
 * Write sets the BIOS cursor once at its end. The window is kept 1-based and inclusive and turned
 * into the BIOS's 0-based cells at each use. Keys come through INT 16h, with an extended key's
 * scan code held for the next read. Sound programs timer channel 2 and the speaker gate.
 */
#include "pc/console.h"

#include <algorithm>
#include <string>

#include "pc/bios_data_area.h"
#include "pc/bios_services.h"

namespace rore::pc {
namespace {

constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint32_t kBellHz = 896;   // the BIOS beep's divisor 533h
constexpr uint32_t kBellMs = 100;
constexpr uint32_t kKeyTestMs = 55;  // one timer tick

}  // namespace

Console::Console(Machine& pc) : pc_(pc) {
  Registers regs;
  regs.set_ah(bios::video::kGetMode);
  pc_.Intr(bios::kVideoInt, regs);
  startup_mode_ = regs.al();
  // More than 25 rows is taken as the 8x8 font, so TextMode(StartupMode()) brings the same row
  // count back.
  if (ScreenRows() > 25) startup_mode_ |= kFont8x8;
  last_mode_ = startup_mode_;

  const TextScreen screen = pc_.ActiveScreen();
  const uint16_t cursor = CursorPosition();
  // Example: cursor 0A05h (row 10, column 5) on 80 columns is cell 805, whose attribute byte is at
  // offset 1611.
  const uint16_t cell = (cursor >> 8) * screen.columns + (cursor & 0xFF);
  const uint8_t attr = pc_.Peek(VideoSegment() + static_cast<uint16_t>(cell * 2 + 1));
  text_attr_ = attr & 0x7F;
  startup_attr_ = text_attr_;
  ResetWindow();
}

FarPtr Console::VideoSegment() const {
  const uint8_t mode = pc_.Peek(bda::At(bda::kVideoMode));
  return FarPtr{mode == 7 ? kMonoSegment : kColorSegment, 0};
}

uint8_t Console::ScreenRows() const { return pc_.ActiveScreen().rows; }

uint8_t Console::ScreenColumns() const {
  const uint8_t columns = pc_.Peek(bda::At(bda::kColumns));
  // A zero column count in the data area is read as 80.
  return columns == 0 ? 80 : columns;
}

void Console::ResetWindow() {
  win_x1_ = 1;
  win_y1_ = 1;
  win_x2_ = ScreenColumns();
  win_y2_ = ScreenRows();
}

uint16_t Console::CursorPosition() const {
  Registers regs;
  regs.set_ah(bios::video::kGetCursor);
  pc_.Intr(bios::kVideoInt, regs);
  return regs.dx;
}

void Console::SetCursorPosition(uint8_t col, uint8_t row) {
  Registers regs;
  regs.set_ah(bios::video::kSetCursorPosition);
  regs.dx = static_cast<uint16_t>((row << 8) | col);
  pc_.Intr(bios::kVideoInt, regs);
}

void Console::PutCell(uint8_t col, uint8_t row, uint8_t ch, uint8_t attr) {
  const uint16_t cell = row * ScreenColumns() + col;
  pc_.PokeWord(VideoSegment() + static_cast<uint16_t>(cell * 2),
               static_cast<uint16_t>((attr << 8) | ch));
}

void Console::ClearRows(uint8_t first, uint8_t last) {
  for (uint8_t row = first; row <= last; ++row) {
    // Only the window's columns are cleared, in the current attribute.
    for (uint8_t col = win_x1_ - 1; col < win_x2_; ++col) PutCell(col, row, ' ', text_attr_);
  }
}

void Console::ScrollUp() {
  const FarPtr video = VideoSegment();
  const uint16_t columns = ScreenColumns();
  // Each window row but the first is copied one row up, width cells of two bytes each, and the
  // bottom row is then blanked. Example: columns 11-30 copy 40 bytes per row, starting at byte 20
  // of the row.
  const uint16_t width = win_x2_ - win_x1_ + 1;
  for (uint8_t row = win_y1_; row < win_y2_; ++row) {
    const uint16_t to = (row - 1) * columns + (win_x1_ - 1);
    const uint16_t from = row * columns + (win_x1_ - 1);
    pc_.memory().Copy(video + static_cast<uint16_t>(from * 2),
                      video + static_cast<uint16_t>(to * 2), width * 2u);
  }
  ClearRows(win_y2_ - 1, win_y2_ - 1);
}

void Console::ClrScr() {
  ClearRows(win_y1_ - 1, win_y2_ - 1);
  SetCursorPosition(win_x1_ - 1, win_y1_ - 1);
}

void Console::GotoXY(uint8_t x, uint8_t y) {
  if (x < 1 || y < 1) return;
  // Example: with the window at column 11, row 3, GotoXY(5, 2) sets the 0-based cursor to column
  // 14, row 3.
  const int col = win_x1_ + x - 1;
  const int row = win_y1_ + y - 1;
  if (col > win_x2_ || row > win_y2_) return;
  SetCursorPosition(static_cast<uint8_t>(col - 1), static_cast<uint8_t>(row - 1));
}

uint8_t Console::WhereX() const {
  // The 0-based column plus one, less the window's left edge minus one: column 14 in a window from
  // 11 gives 5.
  return static_cast<uint8_t>((CursorPosition() & 0xFF) + 2 - win_x1_);
}

uint8_t Console::WhereY() const {
  return static_cast<uint8_t>((CursorPosition() >> 8) + 2 - win_y1_);
}

void Console::Write(std::string_view text) {
  const uint16_t cursor = CursorPosition();
  // 0-based screen coordinates, kept inside the window.
  int col = cursor & 0xFF;
  int row = cursor >> 8;
  const int left = win_x1_ - 1, right = win_x2_ - 1;
  const int top = win_y1_ - 1, bottom = win_y2_ - 1;
  // A cursor outside the window starts at the window's left or top edge. A line feed keeps the
  // column, and only the bottom row scrolls.
  if (col < left || col > right) col = left;
  if (row < top || row > bottom) row = top;

  auto line_feed = [&] {
    if (row < bottom) {
      ++row;
    } else {
      ScrollUp();
    }
  };
  for (const char c : text) {
    const auto ch = static_cast<uint8_t>(c);
    switch (ch) {
      // The bell holds up the rest of the text while it sounds, and backspace moves without
      // erasing.
      case kBell:
        Sound(kBellHz);
        Delay(kBellMs);
        NoSound();
        break;
      case kBackspace:
        if (col > left) --col;
        break;
      case kLineFeed:
        line_feed();
        break;
      case kCarriageReturn:
        col = left;
        break;
      default:
        PutCell(static_cast<uint8_t>(col), static_cast<uint8_t>(row), ch, text_attr_);
        // Filling the last column moves at once to the window's left on the next line, so a cell
        // written in the bottom right corner scrolls the window.
        if (++col > right) {
          col = left;
          line_feed();
        }
        break;
    }
  }
  SetCursorPosition(static_cast<uint8_t>(col), static_cast<uint8_t>(row));
}

void Console::WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void Console::WriteNumber(int64_t value, int width) {
  std::string digits = std::to_string(value);
  // Example: -42 in width 5 gives "  -42"; a width of 0 or less pads nothing.
  if (width > 0 && digits.size() < static_cast<size_t>(width)) {
    digits.insert(0, static_cast<size_t>(width) - digits.size(), ' ');
  }
  Write(digits);
}

void Console::Window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  // An empty, reversed or off-screen window is ignored and the old one kept; a valid one moves the
  // cursor to its top left.
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > ScreenColumns() || y2 > ScreenRows()) return;
  win_x1_ = x1;
  win_y1_ = y1;
  win_x2_ = x2;
  win_y2_ = y2;
  GotoXY(1, 1);
}

bool Console::KeyPressed() {
  // A held scan code counts as a key.
  if (pending_scan_ != 0) return true;
  Registers regs;
  regs.set_ah(bios::keyboard::kTest);
  pc_.Intr(bios::kKeyboardInt, regs);
  if (!regs.zero) {
    found_nothing_ = false;
    return true;
  }
  // A single test (emptying the buffer) only looks at what the host has; a
  // test repeated in a polling loop lets the host sleep for up to a tick.
  pc_.Wait(WaitKind::kKeyTest, found_nothing_ ? kKeyTestMs : 0);
  regs = Registers{};
  regs.set_ah(bios::keyboard::kTest);
  pc_.Intr(bios::kKeyboardInt, regs);
  found_nothing_ = regs.zero;
  return !regs.zero;
}

uint8_t Console::ReadKey() {
  if (pending_scan_ != 0) {
    const uint8_t scan = pending_scan_;
    pending_scan_ = 0;
    return scan;
  }
  Registers regs;
  regs.set_ah(bios::keyboard::kRead);
  pc_.Intr(bios::kKeyboardInt, regs);  // the PC waits, through its host, until a key comes
  // An extended key gives AL 0: this call returns 0, and the next returns its scan code (AH)
  // without calling the BIOS.
  if (regs.al() == 0) pending_scan_ = regs.ah();
  return regs.al();
}

void Console::Sound(uint32_t hz) {
  // Below 19 Hz the divisor no longer fits the timer's 16 bits.
  if (hz < 19) {
    NoSound();
    return;
  }
  // The divisor is the timer rate over the pitch, at least 1 for pitches above that rate. B6h
  // selects channel 2, low then high byte, square wave; the gate port keeps its other bits.
  const uint32_t divisor = std::max<uint32_t>(Speaker::kTimerHz / hz, 1);
  pc_.Out(port::kTimerControl, 0xB6);
  pc_.Out(port::kTimerChannel2, divisor & 0xFF);
  pc_.Out(port::kTimerChannel2, (divisor >> 8) & 0xFF);
  pc_.Out(port::kSpeakerGate, pc_.In(port::kSpeakerGate) | 0x03);
}

void Console::NoSound() {
  pc_.Out(port::kSpeakerGate, pc_.In(port::kSpeakerGate) & ~0x03);
}

void Console::Delay(uint32_t ms) {
  const uint64_t deadline = pc_.Now() + ms;
  // Loops because a wait may end early, and each wait asks only for the time left.
  while (pc_.Now() < deadline) {
    pc_.Wait(WaitKind::kDelay, static_cast<uint32_t>(deadline - pc_.Now()));
  }
}

bool Console::DelayUntilKey(uint32_t ms) {
  const uint64_t deadline = pc_.Now() + ms;
  auto key_waiting = [this] {
    if (pending_scan_ != 0) return true;
    Registers regs;
    regs.ax = 0x0100;
    pc_.Intr(0x16, regs);
    return !regs.zero;
  };
  // A key already waiting returns true without a wait; with ms 0 the loop never runs and returns
  // false without looking at keys.
  while (pc_.Now() < deadline) {
    if (key_waiting()) return true;
    pc_.Wait(WaitKind::kDelayUntilKey, static_cast<uint32_t>(deadline - pc_.Now()));
  }
  return false;
}

void Console::TextMode(uint16_t mode) {
  Registers regs;
  // Only the low byte goes to INT 10h 00h, and the kFont8x8 bit then asks for the 8x8 font; for
  // example, 103h gives mode 3 and then 1112h.
  regs.ax = bios::video::Ax(bios::video::kSetMode, mode & 0xFF);
  pc_.Intr(bios::kVideoInt, regs);
  if (mode & kFont8x8) {
    regs = Registers{};
    regs.ax = bios::video::Ax(bios::video::kCharacterGenerator, bios::video::kLoadFont8x8);
    pc_.Intr(bios::kVideoInt, regs);  // ignored by adapters without the font
  }
  last_mode_ = mode;
  // The window is reset after the font is loaded, so it covers the rows the new mode shows.
  ResetWindow();
}

}  // namespace rore::pc
