#include <gtest/gtest.h>

#include "hosts/scripted/scripted_host.h"
#include "pc/bios_data_area.h"
#include "pc/key_codes.h"
#include "pc/machine.h"
#include "pc/scan_codes.h"

namespace rore::pc {
namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  Machine& Make(KeyboardKind kind) {
    Profile p;
    p.keyboard = kind;
    pc_.emplace(p, host_);
    return *pc_;
  }
  // INT 16h with AH = function; returns the registers.
  Registers Call(uint8_t function, uint16_t ax_low = 0) {
    Registers r;
    r.ax = static_cast<uint16_t>((function << 8) | ax_low);
    pc_->Intr(0x16, r);
    return r;
  }
  host::ScriptedHost host_;
  std::optional<Machine> pc_;
};

// The characters a terminal sends, by the main-block key that types them
// (with or without Shift): never a keypad key, nothing for control bytes.
TEST(ScanCodeTable, AsciiToMainBlockKeys) {
  const std::pair<char, uint8_t> cases[] = {
      {'a', 0x1E}, {'A', 0x1E}, {'1', 0x02}, {'!', 0x02}, {'*', 0x09}, {'-', 0x0C}, {'+', 0x0D},
      {'_', 0x0C}, {'\\', 0x2B}, {'|', 0x2B}, {' ', 0x39}, {'~', 0x29}, {'"', 0x28}, {'?', 0x35},
      {'/', 0x35}, {'m', 0x32}, {'\x7f', 0}, {'\r', 0}, {'\x1b', 0}};
  for (const auto& [ch, scan] : cases) {
    EXPECT_EQ(key::kScanOfAscii[static_cast<uint8_t>(ch)], scan) << int{ch};
  }
  for (int ch = 0x20; ch <= 0x7E; ++ch) EXPECT_NE(key::kScanOfAscii[ch], 0) << ch;
}

TEST_F(KeyboardTest, GreyUpThroughEnhancedAndStandardReads) {
  Machine& pc = Make(KeyboardKind::kEnhanced101);
  ASSERT_TRUE(pc.keyboard().Press(key::kGreyUp));
  Registers r = Call(0x11);
  EXPECT_FALSE(r.zero);
  EXPECT_EQ(r.ax, key::kGreyUp);
  EXPECT_EQ(Call(0x10).ax, key::kGreyUp);

  pc.keyboard().Press(key::kGreyUp);
  r = Call(0x01);
  EXPECT_FALSE(r.zero);
  EXPECT_EQ(r.ax, key::kUp);
  EXPECT_EQ(Call(0x00).ax, key::kUp);
  EXPECT_TRUE(Call(0x01).zero);
  EXPECT_TRUE(Call(0x11).zero);
}

// What the standard service (00h) and the enhanced one (10h) give for each key
// of a 101-key keyboard; 0 means the standard service drops the key.
TEST_F(KeyboardTest, StandardServiceConvertsEnhancedKeys) {
  struct Case {
    uint16_t typed;
    uint16_t standard;
  };
  const Case cases[] = {
      {key::kGreyUp, key::kUp},     {key::kGreyDel, key::kDel},
      {key::kKeypadEnter, key::kEnter}, {0xE02F, 0x352F},  // keypad slash
      {key::kPad8, key::kPad8},     {key::kEnter, key::kEnter},
      {key::kF1, key::kF1},         {0x00E0, 0x00E0},      // character E0h typed on the keypad
      {key::kF11, 0},               {key::kF12, 0},        {0x8D00, 0},  // Ctrl-Up
  };
  Machine& pc = Make(KeyboardKind::kEnhanced101);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(pc.keyboard().Press(c.typed));
    ASSERT_TRUE(pc.keyboard().Press(key::kEsc));
    EXPECT_EQ(Call(0x00).ax, c.standard == 0 ? key::kEsc : c.standard);
    if (c.standard != 0) {
      EXPECT_EQ(Call(0x00).ax, key::kEsc);
    }
    EXPECT_TRUE(pc.keyboard().BufferEmpty());
    ASSERT_TRUE(pc.keyboard().Press(c.typed));
    EXPECT_EQ(Call(0x10).ax, c.typed);
  }
}

// The Alt combinations below scan code 85h that only a 101-key keyboard has:
// the enhanced service reads them with 00h, the standard one drops them, and
// an 84-key keyboard cannot type them.
TEST_F(KeyboardTest, EnhancedOnlyAltKeysAreDroppedByTheStandardService) {
  const uint16_t enhanced_only[] = {0x0100, 0x0E00, 0x1A00, 0x1B00, 0x1C00, 0x2700, 0x2800, 0x2900,
                                    0x2B00, 0x3300, 0x3400, 0x3500, 0x3700, 0x4A00, 0x4E00};
  for (const uint16_t typed : enhanced_only) {
    SCOPED_TRACE(typed);
    Machine& pc = Make(KeyboardKind::kEnhanced101);
    ASSERT_TRUE(pc.keyboard().Press(typed));
    EXPECT_EQ(Call(0x11).ax, typed);
    EXPECT_EQ(Call(0x10).ax, typed);
    ASSERT_TRUE(pc.keyboard().Press(typed));
    EXPECT_TRUE(Call(0x01).zero);
    EXPECT_TRUE(pc.keyboard().BufferEmpty());

    Make(KeyboardKind::kStandard84);
    EXPECT_FALSE(pc_->keyboard().Press(typed));
    EXPECT_TRUE(pc_->keyboard().BufferEmpty());
  }
  // Alt combinations an 84-key keyboard has too, and the character F0h typed
  // with Alt and the keypad, pass both services.
  for (const uint16_t typed : {uint16_t{0x1E00}, uint16_t{0x1200}, uint16_t{0x8200}, uint16_t{0x00F0}}) {
    SCOPED_TRACE(typed);
    Machine& pc = Make(KeyboardKind::kEnhanced101);
    pc.keyboard().Press(typed);
    pc.keyboard().Press(typed);
    EXPECT_EQ(Call(0x10).ax, typed);
    EXPECT_EQ(Call(0x00).ax, typed);
  }
}

// The 84-key keyboard's cursor keys are its keypad: with Num Lock on (or a
// Shift key down, but not both) they type digits.
TEST_F(KeyboardTest, EightyFourKeyKeypadTypesDigitsWithNumLock) {
  struct Case {
    uint8_t flags;
    uint16_t typed;
    uint16_t stored;
  };
  const Case cases[] = {
      {0x00, key::kGreyUp, key::kUp},        {0x20, key::kGreyUp, key::kPad8},
      {0x20, key::kGreyDown, key::kPad2},    {0x20, key::kGreyEnd, key::kPad1},
      {0x20, key::kGreyDel, 0x532E},         {0x20, key::kGreyIns, 0x5230},
      {0x02, key::kGreyLeft, 0x4B34},        {0x21, key::kGreyRight, key::kRight},
      {0x20, key::kUp, key::kUp},            {0x20, 0x73E0 /* Ctrl+grey Left */, 0x7300},
      {0x20, key::kKeypadEnter, key::kEnter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Machine& pc = Make(KeyboardKind::kStandard84);
    pc.Poke(bda::At(bda::kKeyboardFlags), c.flags);
    ASSERT_TRUE(pc.keyboard().Press(c.typed));
    EXPECT_EQ(pc.PeekWord(bda::At(bda::kKeyboardBuffer)), c.stored);
  }
  // The 101-key keyboard's grey keys do not depend on Num Lock.
  Machine& pc = Make(KeyboardKind::kEnhanced101);
  pc.keyboard().SetNumLock(true);
  pc.keyboard().Press(key::kGreyUp);
  EXPECT_EQ(Call(0x00).ax, key::kUp);
}

TEST_F(KeyboardTest, SkippedKeyOnTestIsGoneAndNextShows) {
  Machine& pc = Make(KeyboardKind::kEnhanced101);
  pc.keyboard().Press(key::kF12);
  EXPECT_TRUE(Call(0x01).zero);  // F12 cannot be reported by 01h
  pc.keyboard().Press(key::kF12);
  pc.keyboard().Press(key::kF2);
  Registers r = Call(0x01);
  EXPECT_FALSE(r.zero);
  EXPECT_EQ(r.ax, key::kF2);
}

TEST_F(KeyboardTest, EightyFourKeyKeyboardStoresKeypadTwins) {
  Machine& pc = Make(KeyboardKind::kStandard84);
  EXPECT_EQ(pc.Peek(bda::At(bda::kKeyboardType)) & bda::kEnhancedKeyboardBit, 0);
  EXPECT_TRUE(pc.keyboard().Press(key::kGreyUp));
  EXPECT_TRUE(pc.keyboard().Press(key::kKeypadEnter));
  EXPECT_FALSE(pc.keyboard().Press(key::kF11));
  EXPECT_FALSE(pc.keyboard().Press(key::kF12));
  EXPECT_EQ(pc.PeekWord(bda::At(bda::kKeyboardBuffer)), key::kUp);
  EXPECT_EQ(pc.PeekWord(bda::At(bda::kKeyboardBuffer + 2)), key::kEnter);

  // No enhanced services: 10h/11h/12h leave the registers alone.
  Registers r = Call(0x10);
  EXPECT_EQ(r.ax, 0x1000);
  r = Call(0x11);
  EXPECT_EQ(r.ax, 0x1100);
  EXPECT_FALSE(r.zero);
  EXPECT_EQ(Call(0x00).ax, key::kUp);
  EXPECT_EQ(Call(0x00).ax, key::kEnter);
}

// The test a program makes for the enhanced service: flip a flag bit and see
// whether 12h follows 0040:0017.
TEST_F(KeyboardTest, ExtendedShiftStatusFollowsFlagsOnlyWhenEnhanced) {
  for (const KeyboardKind kind : {KeyboardKind::kEnhanced101, KeyboardKind::kStandard84}) {
    Machine& pc = Make(kind);
    const bool enhanced = kind == KeyboardKind::kEnhanced101;
    EXPECT_EQ((pc.Peek(bda::At(bda::kKeyboardType)) & bda::kEnhancedKeyboardBit) != 0, enhanced);
    bool follows = true;
    for (const uint8_t flags : {0x00, 0x20, 0x5A, 0xFF}) {
      pc.Poke(bda::At(bda::kKeyboardFlags), flags);
      const Registers r = Call(0x12, 0x00);
      follows = follows && r.al() == flags;
      EXPECT_EQ(Call(0x02).al(), flags);
    }
    EXPECT_EQ(follows, enhanced);
  }
}

TEST_F(KeyboardTest, RingBufferFillsAtFifteenAndWraps) {
  Machine& pc = Make(KeyboardKind::kEnhanced101);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    for (uint16_t i = 0; i < 15; ++i) EXPECT_TRUE(pc.keyboard().Press(0x1E61 + i));
    EXPECT_FALSE(pc.keyboard().Press(key::kEsc));  // tail + 2 == head: full
    for (uint16_t i = 0; i < 15; ++i) EXPECT_EQ(Call(0x10).ax, 0x1E61 + i);
    EXPECT_TRUE(pc.keyboard().BufferEmpty());
    // Head and tail stay in the buffer at 1Eh..3Dh and move round it.
    const uint16_t head = pc.PeekWord(bda::At(bda::kKeyboardHead));
    EXPECT_GE(head, bda::kKeyboardBuffer);
    EXPECT_LT(head, bda::kKeyboardBuffer + 32);
    EXPECT_EQ(head, pc.PeekWord(bda::At(bda::kKeyboardTail)));
  }
  EXPECT_EQ(pc.PeekWord(bda::At(bda::kKeyboardHead)), bda::kKeyboardBuffer + (45 % 16) * 2);
}

TEST_F(KeyboardTest, ReadWaitsThroughTheHost) {
  Machine& pc = Make(KeyboardKind::kEnhanced101);
  host_.Type(key::kF11);  // dropped by 00h: the read waits again
  host_.Type(key::kGreyDown);
  EXPECT_EQ(Call(0x00).ax, key::kDown);
  EXPECT_EQ(host_.StepsLeft(), 0u);
  EXPECT_THROW(Call(0x00), host::ScriptExhausted);
  (void)pc;
}

TEST_F(KeyboardTest, GarbledBufferPointersNeverEscape) {
  Machine& pc = Make(KeyboardKind::kEnhanced101);
  pc.PokeWord(bda::At(bda::kKeyboardBufferStart), 0xFFF0);
  pc.PokeWord(bda::At(bda::kKeyboardBufferEnd), 0x0010);
  pc.PokeWord(bda::At(bda::kKeyboardHead), 0x1234);
  pc.PokeWord(bda::At(bda::kKeyboardTail), 0xFFFE);
  for (int i = 0; i < 40; ++i) pc.keyboard().Press(key::kF12);
  Call(0x01);
  Call(0x11);
  SUCCEED();
}

}  // namespace
}  // namespace rore::pc
