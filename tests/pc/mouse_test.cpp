// The INT 33h mouse driver as a DOS program calls it: reset, the pointer's
// show count, position and buttons, press and release counts with where they
// happened, motion, ranges and the wheel.
#include <gtest/gtest.h>

#include "hosts/scripted/scripted_host.h"
#include "pc/bios_data_area.h"
#include "pc/machine.h"
#include "pc/mouse_reader.h"

namespace rore::pc {
namespace {

namespace fn = bios::mouse;

Registers Call(Machine& pc, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  Registers regs;
  regs.ax = ax;
  regs.bx = bx;
  regs.cx = cx;
  regs.dx = dx;
  pc.Intr(bios::kMouseInt, regs);
  return regs;
}

class MouseTest : public ::testing::Test {
 protected:
  host::ScriptedHost host_;
  Machine pc_{Profile{}, host_};
};

TEST_F(MouseTest, ResetAnswersAnInstalledTwoButtonMouseWithItsPointerHidden) {
  const Registers reset = Call(pc_, fn::kReset);
  EXPECT_EQ(reset.ax, 0xFFFF);
  EXPECT_EQ(reset.bx, 0xFFFF);
  EXPECT_FALSE(pc_.mouse().PointerShown());
  const Registers at = Call(pc_, fn::kGetPosition);
  EXPECT_EQ(at.cx, 320);  // the middle of the 640x200 text screen
  EXPECT_EQ(at.dx, 100);

  // The show count: each hide needs its show; extra shows do not bank up.
  struct Step {
    uint16_t call;
    bool shown;
  };
  const Step steps[] = {{fn::kShowPointer, true},  {fn::kShowPointer, true}, {fn::kHidePointer, false},
                        {fn::kHidePointer, false}, {fn::kShowPointer, false}, {fn::kShowPointer, true}};
  for (const Step& s : steps) {
    Call(pc_, s.call);
    EXPECT_EQ(pc_.mouse().PointerShown(), s.shown) << s.call;
  }
}

TEST_F(MouseTest, PressesAndReleasesAreCountedWhereTheyHappened) {
  Call(pc_, fn::kReset);
  Mouse& mouse = pc_.mouse();
  mouse.MoveToCell(9, 11);
  mouse.Press(MouseButton::kLeft);
  EXPECT_TRUE(mouse.HasNews());
  EXPECT_EQ(Call(pc_, fn::kGetPosition).bx & 0xFF, 1) << "the left button is down";
  EXPECT_FALSE(mouse.HasNews());
  mouse.MoveToCell(12, 11);
  mouse.Release(MouseButton::kLeft);
  mouse.Press(MouseButton::kRight);

  const Registers left = Call(pc_, fn::kPressInfo, 0);
  EXPECT_EQ(left.ax, 2) << "now only the right button is down";
  EXPECT_EQ(left.bx, 1);
  EXPECT_EQ(left.cx, 72);  // cell 9, 11 at 8 dots a cell
  EXPECT_EQ(left.dx, 88);
  EXPECT_EQ(Call(pc_, fn::kPressInfo, 0).bx, 0) << "a count is cleared as it is read";
  const Registers released = Call(pc_, fn::kReleaseInfo, 0);
  EXPECT_EQ(released.bx, 1);
  EXPECT_EQ(released.cx, 96);
  EXPECT_EQ(Call(pc_, fn::kPressInfo, 1).bx, 1);

  const Registers moved = Call(pc_, fn::kMotion);
  EXPECT_EQ(static_cast<int16_t>(moved.cx), 96 - 320);
  EXPECT_EQ(static_cast<int16_t>(moved.dx), 88 - 100);
  EXPECT_EQ(Call(pc_, fn::kMotion).cx, 0);
}

TEST_F(MouseTest, RangesHoldThePointerAndTheWheelCountsItsSteps) {
  Call(pc_, fn::kReset);
  Call(pc_, fn::kHorizontalRange, 0, 80, 8);  // given the wrong way round
  Call(pc_, fn::kVerticalRange, 0, 16, 40);
  pc_.mouse().MoveToCell(79, 0);
  Registers at = Call(pc_, fn::kGetPosition);
  EXPECT_EQ(at.cx, 80);
  EXPECT_EQ(at.dx, 16);

  EXPECT_EQ(Call(pc_, fn::kWheelSupport).ax, 0x574D);
  pc_.mouse().Wheel(-2);
  at = Call(pc_, fn::kGetPosition);
  EXPECT_EQ(at.bh(), 0xFE) << "two steps up";
  EXPECT_EQ(Call(pc_, fn::kGetPosition).bh(), 0) << "read once";
  pc_.mouse().Wheel(3);
  EXPECT_EQ(Call(pc_, fn::kPressInfo, fn::kWheelButton).bx, 3);
}

TEST_F(MouseTest, ClicksFromTheScriptReachTheDriver) {
  host::ScriptedHost host;
  host.Click(10, 12);
  host.Type(0x011B);
  Machine pc(Profile{}, host);
  Call(pc, fn::kReset);
  Registers wait;
  wait.ax = 0x1000;  // read a key: the script's steps arrive
  pc.Intr(bios::kKeyboardInt, wait);
  const Registers left = Call(pc, fn::kPressInfo, 0);
  EXPECT_EQ(left.bx, 1);
  EXPECT_EQ(left.cx, 72);
  EXPECT_EQ(left.dx, 88);
}

// The program's side: the reader turns the driver's counts into clicks and
// wheel steps on cells (1-based), a double click being a second press on
// the same cell within the double-click time.
TEST_F(MouseTest, TheReaderTurnsCountsIntoClicksOnCells) {
  using Kind = PointerEvent::Kind;
  MouseReader reader(pc_);
  ASSERT_TRUE(reader.InitMouse());
  Mouse& mouse = pc_.mouse();
  const auto click = [&](int col, int row, MouseButton button = MouseButton::kLeft) {
    mouse.MoveToCell(col, row);
    mouse.Press(button);
    mouse.Release(button);
  };
  EXPECT_EQ(reader.ReadPointer(), std::nullopt);
  click(9, 11);
  EXPECT_EQ(reader.ReadPointer(), (PointerEvent{Kind::kLeftClick, 10, 12, false}));
  click(9, 11);
  EXPECT_EQ(reader.ReadPointer(), (PointerEvent{Kind::kLeftClick, 10, 12, true}));
  click(9, 11);
  EXPECT_EQ(reader.ReadPointer(), (PointerEvent{Kind::kLeftClick, 10, 12, false})) << "a third press starts again";
  click(10, 11);
  EXPECT_EQ(reader.ReadPointer(), (PointerEvent{Kind::kLeftClick, 11, 12, false})) << "another cell";
  // The last row of the screen is within reach (the driver's range is the screen's).
  click(79, 24, MouseButton::kRight);
  EXPECT_EQ(reader.ReadPointer(), (PointerEvent{Kind::kRightClick, 80, 25, false}));
  mouse.Wheel(-20);
  int ups = 0;
  while (const std::optional<PointerEvent> step = reader.ReadPointer()) {
    EXPECT_EQ(step->kind, Kind::kWheelUp);
    ++ups;
  }
  EXPECT_EQ(ups, MouseReader::kMaxWheelSteps) << "a wild report is cut down";
}

// Two presses on one cell are a double click within kDoubleClickTicks, also
// when the tick count passes midnight between them.
TEST(MouseReaderTest, ADoubleClickIsTimedByTheTicks) {
  struct Case {
    const char* what;
    uint32_t start_ticks;
    uint32_t pause_ms;
    bool double_click;
  };
  const Case cases[] = {
      {"quick", 1000, 110, true},
      {"slow, about 18 ticks", 1000, 1000, false},
      {"quick across midnight", bda::kTicksPerDay - 1, 220, true},
      {"slow across midnight", bda::kTicksPerDay - 1, 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::ScriptedHost host;
    Profile profile;
    profile.start_ticks = c.start_ticks;
    Machine pc(profile, host);
    MouseReader reader(pc);
    ASSERT_TRUE(reader.InitMouse());
    pc.mouse().Press(MouseButton::kLeft);
    pc.mouse().Release(MouseButton::kLeft);
    ASSERT_TRUE(reader.ReadPointer());
    pc.Wait(WaitKind::kDelay, c.pause_ms);
    pc.mouse().Press(MouseButton::kLeft);
    const std::optional<PointerEvent> second = reader.ReadPointer();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->double_click, c.double_click);
  }
}

TEST(MouseAbsentTest, WithoutADriverTheReaderAsksNothing) {
  host::ScriptedHost host;
  Profile profile;
  profile.mouse = false;
  Machine pc(profile, host);
  MouseReader reader(pc);
  EXPECT_FALSE(reader.InitMouse()) << "the driver's vector is nil";
  pc.mouse().Press(MouseButton::kLeft);
  EXPECT_EQ(reader.ReadPointer(), std::nullopt);
  EXPECT_EQ(pc.UnknownCallCount(), 0u);
}

TEST(MouseAbsentTest, WithoutADriverTheResetChangesNothing) {
  host::ScriptedHost host;
  Profile profile;
  profile.mouse = false;
  Machine pc(profile, host);
  const Registers reset = Call(pc, fn::kReset);
  EXPECT_EQ(reset.ax, 0) << "AX unchanged: no driver";
  ASSERT_FALSE(pc.UnknownCalls().empty());
  EXPECT_EQ(pc.UnknownCalls().front().vector, bios::kMouseInt);
}

}  // namespace
}  // namespace rore::pc
