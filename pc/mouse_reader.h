#pragma once
#include <cstdint>
#include <deque>
#include <optional>

#include "pc/machine.h"

namespace rore::pc {

// A click or a wheel step on a cell of the text screen (1-based).
struct PointerEvent {
  enum class Kind : uint8_t { kLeftClick, kRightClick, kWheelUp, kWheelDown };
  Kind kind = Kind::kLeftClick;
  uint8_t column = 0;
  uint8_t row = 0;
  // A left click on the cell of the one before, within kDoubleClickTicks.
  bool double_click = false;

  friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

// The program's side of the mouse, as the console runtime is of the keyboard
// and the screen: it finds the driver through its interrupt vector, shows
// and hides the pointer, and turns the driver's press counts and wheel steps
// (INT 33h) into events on cells. Without a driver it does nothing at all.
class MouseReader {
 public:
  // Two left presses on one cell at most this many timer ticks apart (about
  // half a second) make a double click.
  static constexpr uint32_t kDoubleClickTicks = 9;
  // Wheel steps taken from one report at most; the rest are dropped.
  static constexpr int kMaxWheelSteps = 8;

  explicit MouseReader(Machine& pc) : pc_(pc) {}

  // Resets the driver, if one is installed, and lets the pointer range over
  // the whole text screen as it is now. Returns whether a driver answered.
  bool InitMouse();
  bool Installed() const { return installed_; }

  void ShowPointer();
  void HidePointer();

  // The next click or wheel step the driver has counted since the last
  // look; nothing when there is none (it never waits).
  std::optional<PointerEvent> ReadPointer();

 private:
  void Collect();
  void AddLeftPress(uint8_t column, uint8_t row, uint16_t presses);
  uint32_t Ticks() const;

  Machine& pc_;
  bool installed_ = false;
  std::deque<PointerEvent> events_;
  struct LastPress {
    uint8_t column, row;
    uint32_t ticks;
  };
  std::optional<LastPress> last_left_;
};

}  // namespace rore::pc
