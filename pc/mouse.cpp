/*
 * Mouse keeps the pointer in dots, clamped to a range the program sets, and turns the host's
 * moves, presses, releases and wheel steps into the counters INT 33h reports. Each host event that
 * changes something sets news_, and every Service call on an installed driver clears it. Press and
 * release logs count transitions per button and keep the position of the last one until the
 * program reads them. Without a driver every host event is ignored and every call is returned
 * unanswered.
 */
#include "pc/mouse.h"

#include <algorithm>

namespace rore::pc {
namespace {

constexpr uint16_t kInstalled = 0xFFFF;
constexpr uint16_t kTwoButtons = 0xFFFF;     // what reset answers for a two-button mouse
constexpr uint16_t kButtonCount = 2;          // what the software reset answers
constexpr uint16_t kWheelSignature = 0x574D;  // "WM"
constexpr uint16_t kWheelPresent = 0x0001;
constexpr uint16_t kDriverVersion = 0x0800;   // 8.00
constexpr uint8_t kPs2Mouse = 4;
constexpr int kScreenDotsX = 640, kScreenDotsY = 200;
// Motion counters therefore equal the distance in dots the pointer actually moved.
constexpr int kMickeysPerDot = 1;  // one mickey a dot, as text-mode drivers set it

// The wheel count fits BH as a signed byte: 300 steps become 127 and -200 become -128.
int16_t ClampToByte(int value) { return static_cast<int16_t>(std::clamp(value, -128, 127)); }

}  // namespace

void Mouse::Reset() {
  min_x_ = 0;
  // The default range is 0..639 by 0..199, the 80x25 text screen in dots, with the pointer in the
  // middle at (320, 100).
  max_x_ = kScreenDotsX - 1;
  min_y_ = 0;
  max_y_ = kScreenDotsY - 1;
  x_ = kScreenDotsX / 2;
  y_ = kScreenDotsY / 2;
  // A reset leaves the pointer hidden; one show call brings the count to 0.
  show_count_ = -1;
  mickeys_x_ = mickeys_y_ = 0;
  wheel_ = 0;
  log_ = {};
  news_ = false;
  // The buttons held stay held: the hand on the mouse does not change.
}

void Mouse::MoveTo(int x, int y) {
  // Motion counts only the clamped move: from x 630 with max 639, a move to 700 adds 9 mickeys.
  const int nx = std::clamp(x, min_x_, max_x_), ny = std::clamp(y, min_y_, max_y_);
  mickeys_x_ += (nx - x_) * kMickeysPerDot;
  mickeys_y_ += (ny - y_) * kMickeysPerDot;
  if (nx != x_ || ny != y_) news_ = true;
  x_ = nx;
  y_ = ny;
}

void Mouse::MoveToCell(int column, int row) {
  if (!installed_) return;
  // A cell maps to its top-left dot: column 10, row 3 becomes (80, 24).
  MoveTo(column * kDotsPerCell, row * kDotsPerCell);
}

void Mouse::Press(MouseButton button) {
  if (!installed_) return;
  const auto bit = static_cast<uint16_t>(1u << static_cast<unsigned>(button));
  // A press of a button already held is ignored, so each count is one per real transition.
  if (buttons_ & bit) return;
  buttons_ |= bit;
  ButtonLog& log = log_[static_cast<size_t>(button)];
  ++log.presses;
  log.press_x = static_cast<uint16_t>(x_);
  log.press_y = static_cast<uint16_t>(y_);
  news_ = true;
}

void Mouse::Release(MouseButton button) {
  if (!installed_) return;
  const auto bit = static_cast<uint16_t>(1u << static_cast<unsigned>(button));
  if (!(buttons_ & bit)) return;
  buttons_ &= static_cast<uint16_t>(~bit);
  ButtonLog& log = log_[static_cast<size_t>(button)];
  ++log.releases;
  log.release_x = static_cast<uint16_t>(x_);
  log.release_y = static_cast<uint16_t>(y_);
  news_ = true;
}

void Mouse::Wheel(int steps) {
  if (!installed_ || steps == 0) return;
  // Steps accumulate until the program reads them through the position call or the wheel-button
  // query.
  wheel_ += steps;
  news_ = true;
}

std::optional<bios::UnknownCall> Mouse::Service(Registers& regs) {
  using namespace bios::mouse;
  // An absent driver leaves every register untouched, so a reset call finds AX still as the
  // program set it.
  if (!installed_) return bios::UnknownCall{bios::kMouseInt, regs.ah(), regs.al()};
  news_ = false;
  switch (regs.ax) {
    case kReset:
    case kSoftwareReset:
      // The full reset answers BX FFFFh, the software reset BX 2; both set AX FFFFh before the
      // state is reset.
      regs.bx = regs.ax == kReset ? kTwoButtons : kButtonCount;
      regs.ax = kInstalled;
      Reset();
      break;
    case kShowPointer:
      // Extra show calls cannot raise the count above 0, while hide calls lower it without limit,
      // so each hide needs its own show.
      show_count_ = std::min(show_count_ + 1, 0);
      break;
    case kHidePointer:
      --show_count_;
      break;
    case kGetPosition:
      // BL holds the button bits (bit 0 left, bit 1 right, bit 2 middle) and BH the clamped wheel
      // count, which is then cleared.
      regs.bx = static_cast<uint16_t>(ButtonBits() | (static_cast<uint16_t>(ClampToByte(wheel_)) & 0xFF) << 8);
      regs.cx = static_cast<uint16_t>(x_);
      regs.dx = static_cast<uint16_t>(y_);
      wheel_ = 0;
      break;
    case kSetPosition:
      // CX and DX are taken as signed and clamped into the range; the move's mickeys are then
      // discarded.
      MoveTo(static_cast<int16_t>(regs.cx), static_cast<int16_t>(regs.dx));
      mickeys_x_ = mickeys_y_ = 0;  // a move by the program is no motion of the mouse
      break;
    case kPressInfo:
    case kReleaseInfo: {
      const bool press = regs.ax == kPressInfo;
      if (regs.bx == kWheelButton) {
        regs.ax = ButtonBits();
        // The wheel query returns the whole count as a signed word rather than a clamped byte, and
        // clears it.
        regs.bx = static_cast<uint16_t>(static_cast<int16_t>(wheel_));
        regs.cx = static_cast<uint16_t>(x_);
        regs.dx = static_cast<uint16_t>(y_);
        wheel_ = 0;
        break;
      }
      // Button numbers above the middle button are not answered.
      if (regs.bx > static_cast<uint16_t>(MouseButton::kMiddle)) return bios::UnknownCall{bios::kMouseInt, 0, regs.al()};
      ButtonLog& log = log_[regs.bx];
      regs.ax = ButtonBits();
      regs.bx = press ? log.presses : log.releases;
      regs.cx = press ? log.press_x : log.release_x;
      regs.dx = press ? log.press_y : log.release_y;
      (press ? log.presses : log.releases) = 0;
      break;
    }
    case kHorizontalRange:
    case kVerticalRange: {
      // The limits may come in either order; moving to the current position then pulls the pointer
      // inside a narrowed range.
      const int low = std::min<int16_t>(static_cast<int16_t>(regs.cx), static_cast<int16_t>(regs.dx));
      const int high = std::max<int16_t>(static_cast<int16_t>(regs.cx), static_cast<int16_t>(regs.dx));
      (regs.ax == kHorizontalRange ? min_x_ : min_y_) = low;
      (regs.ax == kHorizontalRange ? max_x_ : max_y_) = high;
      MoveTo(x_, y_);
      break;
    }
    case kMotion:
      // The counters are read as signed words and cleared, so each call reports the motion since
      // the one before.
      regs.cx = static_cast<uint16_t>(static_cast<int16_t>(mickeys_x_));
      regs.dx = static_cast<uint16_t>(static_cast<int16_t>(mickeys_y_));
      mickeys_x_ = mickeys_y_ = 0;
      break;
    case kWheelSupport:
      regs.ax = kWheelSignature;
      regs.cx = kWheelPresent;
      break;
    case kVersion:
      regs.bx = kDriverVersion;
      // CH names the mouse type.
      regs.cx = static_cast<uint16_t>(kPs2Mouse << 8);  // CL 0: a PS/2 mouse has no IRQ to name
      break;
    default:
      return bios::UnknownCall{bios::kMouseInt, regs.ah(), regs.al()};
  }
  return std::nullopt;
}

}  // namespace rore::pc
