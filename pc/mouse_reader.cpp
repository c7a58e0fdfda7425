/*
 * MouseReader drives the mouse through INT 33h calls made on the Machine, as a program would.
 * InitMouse requires a nonzero INT 33h vector and a reset that returns AX FFFFh, then sets the
 * pointer's range to the current text screen. ReadPointer hands out queued events and asks the
 * driver again only when the queue is empty: left presses, right presses, then wheel steps, each
 * turned into 1-based cells. Double clicks are judged from the BIOS tick count at 0040:006C.
 */
#include "pc/mouse_reader.h"

#include <algorithm>

#include "pc/bios_data_area.h"
#include "pc/bios_services.h"
#include "pc/mouse.h"
#include "pc/registers.h"

namespace rore::pc {
namespace {

namespace fn = bios::mouse;

constexpr uint16_t kInstalled = 0xFFFF;
constexpr uint16_t kLeftButton = 0;
constexpr uint16_t kRightButton = 1;

// Unused registers go in as 0; the registers as the driver left them come back.
Registers CallMouse(Machine& pc, uint16_t function, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  Registers regs;
  regs.ax = function;
  regs.bx = bx;
  regs.cx = cx;
  regs.dx = dx;
  pc.Intr(bios::kMouseInt, regs);
  return regs;
}

// Dots become 1-based cells, capped at 255: dot 79 is in cell 79/8 + 1 = 10.
uint8_t CellOf(uint16_t dots) { return static_cast<uint8_t>(std::min(dots / Mouse::kDotsPerCell + 1, 255)); }

}  // namespace

bool MouseReader::InitMouse() {
  events_.clear();
  last_left_.reset();
  installed_ = false;
  // A zero vector means no driver, and the reset is then never called.
  if (pc_.PeekDword(bios::VectorOf(bios::kMouseInt)) == 0) return false;
  if (CallMouse(pc_, fn::kReset).ax != kInstalled) return false;
  installed_ = true;
  const TextScreen screen = pc_.ActiveScreen();
  // For 80 columns and 25 rows the range becomes 0..639 by 0..199.
  CallMouse(pc_, fn::kHorizontalRange, 0, 0, static_cast<uint16_t>(screen.columns * Mouse::kDotsPerCell - 1));
  CallMouse(pc_, fn::kVerticalRange, 0, 0, static_cast<uint16_t>(screen.rows * Mouse::kDotsPerCell - 1));
  return true;
}

void MouseReader::ShowPointer() {
  if (installed_) CallMouse(pc_, fn::kShowPointer);
}

void MouseReader::HidePointer() {
  if (installed_) CallMouse(pc_, fn::kHidePointer);
}

uint32_t MouseReader::Ticks() const { return pc_.PeekDword(bda::At(bda::kTimerTicks)); }

void MouseReader::AddLeftPress(uint8_t column, uint8_t row, uint16_t presses) {
  // More than one press since the last look is a double click that came
  // faster than the program looked.
  const uint32_t now = Ticks();
  // The tick count starts again from 0 at midnight.
  const auto since = [now](uint32_t then) { return now >= then ? now - then : now + bda::kTicksPerDay - then; };
  const bool twice = presses > 1 || (last_left_ && last_left_->column == column && last_left_->row == row &&
                                     since(last_left_->ticks) <= kDoubleClickTicks);
  events_.push_back({PointerEvent::Kind::kLeftClick, column, row, twice});
  // A third press starts the count again: it is no second double click.
  if (twice) {
    last_left_.reset();
  } else {
    last_left_ = LastPress{column, row, now};
  }
}

void MouseReader::Collect() {
  const Registers left = CallMouse(pc_, fn::kPressInfo, kLeftButton);
  // However many right presses the driver counted, they make one event.
  if (left.bx > 0) AddLeftPress(CellOf(left.cx), CellOf(left.dx), left.bx);
  const Registers right = CallMouse(pc_, fn::kPressInfo, kRightButton);
  if (right.bx > 0) events_.push_back({PointerEvent::Kind::kRightClick, CellOf(right.cx), CellOf(right.dx), false});
  const Registers at = CallMouse(pc_, fn::kGetPosition);
  // BH is a signed step count; negative steps are toward the top, each step becoming one event at
  // the current pointer cell, up to kMaxWheelSteps.
  const auto steps = static_cast<int8_t>(at.bx >> 8);
  const int count = std::min<int>(steps < 0 ? -steps : steps, kMaxWheelSteps);
  const auto kind = steps < 0 ? PointerEvent::Kind::kWheelUp : PointerEvent::Kind::kWheelDown;
  for (int i = 0; i < count; ++i) events_.push_back({kind, CellOf(at.cx), CellOf(at.dx), false});
}

std::optional<PointerEvent> MouseReader::ReadPointer() {
  if (!installed_) return std::nullopt;
  // Events from one collection are all handed out before the driver is asked again.
  if (events_.empty()) Collect();
  if (events_.empty()) return std::nullopt;
  const PointerEvent event = events_.front();
  events_.pop_front();
  return event;
}

}  // namespace rore::pc
