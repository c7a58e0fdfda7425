// The INT 33h mouse driver as a DOS program calls it: reset, the pointer's
// show count, position and buttons, press and release counts with where they
// happened, motion, ranges and the wheel.
#include <gtest/gtest.h>

#include "hosts/scripted/scripted_host.h"
#include "pc/machine.h"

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
