/*
 * Checks the keyboard unit against a scripted machine whose profile selects an enhanced or a
 * standard keyboard. Each test builds a Rig, calls InitKeyboard to choose the read service, types
 * keys through the scripted host and reads them back with ReadKeyCode or WaitAndReadKey. The
 * keyboard flag byte in the BIOS data area is the shared state. The tests require start-up and
 * detection to leave that byte, and NumLock, as they found them.
 */
#include "input/keyboard.h"

#include <gtest/gtest.h>

#include "hosts/scripted/scripted_host.h"
#include "pc/bios_data_area.h"
#include "pc/key_codes.h"

namespace rore::input {
namespace {

using pc::KeyboardKind;

pc::Profile WithKeyboard(KeyboardKind kind) {
  pc::Profile profile;
  profile.keyboard = kind;
  return profile;
}

// Members are built in declaration order, so host must come before pc and pc before unit, since
// each constructor takes the member above it.
struct Rig {
  explicit Rig(KeyboardKind kind) : pc(WithKeyboard(kind), host), unit(pc) {}
  uint8_t Flags() const { return pc.Peek(pc::bda::At(pc::bda::kKeyboardFlags)); }
  void SetFlags(uint8_t v) { pc.Poke(pc::bda::At(pc::bda::kKeyboardFlags), v); }

  host::ScriptedHost host;
  pc::Machine pc;
  KeyboardUnit unit;
};

TEST(KeyboardUnit, ChoosesTheReadServiceOnceAndLeavesTheFlagsAsFound) {
  const struct {
    KeyboardKind kind;
    uint8_t flags;
    bool enhanced;
  } cases[] = {
      {KeyboardKind::kEnhanced101, 0x00, true}, {KeyboardKind::kEnhanced101, 0x20, true},
      {KeyboardKind::kEnhanced101, 0x63, true}, {KeyboardKind::kStandard84, 0x00, false},
      {KeyboardKind::kStandard84, 0x20, false}, {KeyboardKind::kStandard84, 0x63, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "enhanced " << c.enhanced << " flags " << int{c.flags});
    Rig rig(c.kind);
    rig.SetFlags(c.flags);
    // Before InitKeyboard runs, the unit reports the enhanced read whatever keyboard the profile
    // holds.
    EXPECT_EQ(rig.unit.ReadService(), kbd::kEnhancedRead);  // before start-up
    rig.unit.InitKeyboard();
    EXPECT_EQ(rig.unit.ReadService(), c.enhanced ? kbd::kEnhancedRead : kbd::kRead);
    EXPECT_EQ(rig.Flags(), c.flags);
    // The keyboard model's NumLock must agree with the NumLock bit of the flag byte set just
    // before start-up.
    EXPECT_EQ(rig.pc.keyboard().NumLock(), (c.flags & pc::bda::kNumLockBit) != 0);
    // Detection run again after start-up must give the same answer and leave the flag byte
    // unchanged.
    EXPECT_EQ(rig.unit.DetectEnhancedKeyboard(), c.enhanced);
    EXPECT_EQ(rig.Flags(), c.flags);
  }
}

// The enhanced read keeps the E0h low byte of grey keys, so grey Up reads 48E0h, while the
// standard read gives 4800h for it. With NumLock on, keypad 8 reads 4838h on both keyboards.
TEST(KeyboardUnit, ReadKeyCodeGivesWholeKeysThroughTheChosenService) {
  const struct {
    KeyboardKind kind;
    bool num_lock;
    uint16_t typed;
    uint16_t read;
  } cases[] = {
      {KeyboardKind::kEnhanced101, false, pc::key::kGreyUp, 0x48E0},
      {KeyboardKind::kEnhanced101, true, pc::key::kPad8, 0x4838},
      {KeyboardKind::kEnhanced101, false, pc::key::kUp, 0x4800},
      {KeyboardKind::kEnhanced101, false, pc::key::kGreyEnd, 0x4FE0},
      {KeyboardKind::kEnhanced101, false, pc::key::kF11, 0x8500},
      {KeyboardKind::kStandard84, false, pc::key::kGreyUp, 0x4800},
      {KeyboardKind::kStandard84, true, pc::key::kPad8, 0x4838},
      {KeyboardKind::kStandard84, false, pc::key::kGreyDown, 0x5000},
      {KeyboardKind::kStandard84, false, pc::key::kEnter, 0x1C0D},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "typed " << c.typed);
    Rig rig(c.kind);
    rig.pc.keyboard().SetNumLock(c.num_lock);
    rig.unit.InitKeyboard();
    rig.host.Type(c.typed);
    EXPECT_EQ(rig.unit.ReadKeyCode(), c.read);
    EXPECT_EQ(rig.pc.keyboard().NumLock(), c.num_lock);
    // Each read must take exactly one key from the buffer, leaving it empty.
    EXPECT_TRUE(rig.pc.keyboard().BufferEmpty());
  }
}

TEST(KeyboardUnit, ReadKeyCodeWaitsForEachKeyInTurn) {
  Rig rig(KeyboardKind::kEnhanced101);
  rig.unit.InitKeyboard();
  // Keys typed together must still come out one per read, in the order given.
  rig.host.TypeTogether({pc::key::kGreyLeft, pc::key::kF5});
  rig.host.Type(pc::key::kEsc);
  EXPECT_EQ(rig.unit.ReadKeyCode(), pc::key::kGreyLeft);
  EXPECT_EQ(rig.unit.ReadKeyCode(), pc::key::kF5);
  EXPECT_EQ(rig.unit.ReadKeyCode(), pc::key::kEsc);
  // Once the script has no keys left, a read that would wait throws ScriptExhausted instead of
  // blocking.
  EXPECT_THROW(rig.unit.ReadKeyCode(), host::ScriptExhausted);
}

TEST(KeyboardUnit, StandardReadIsUsedWhateverTheKeyboard) {
  // The plain read the line editor uses: grey keys lose their E0h.
  Rig rig(KeyboardKind::kEnhanced101);
  rig.unit.InitKeyboard();
  rig.host.Type(pc::key::kGreyRight);
  EXPECT_EQ(WaitAndReadKey(rig.pc, kbd::kRead), pc::key::kRight);
}

}  // namespace
}  // namespace rore::input
