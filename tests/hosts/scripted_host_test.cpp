/*
 * Runs a pc::Machine on a ScriptedHost and checks three things. Scripted key steps reach BIOS
 * keyboard reads, and waits advance a simulated clock. ScriptExhausted ends a run when the script
 * is used up or when key tests stay idle too long. The screen-reading helpers read the active
 * adapter's text memory.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hosts/scripted/scripted_host.h"
#include "pc/bios_services.h"
#include "pc/bios_data_area.h"
#include "pc/key_codes.h"

namespace rore::host {
namespace {

using pc::WaitKind;

class ScriptedHostTest : public ::testing::Test {
 protected:
  // host_ is declared before pc_, so it is built first and can be handed to the machine.
  ScriptedHostTest() : pc_(pc::Profile{}, host_) {}
  // Does an INT 16h enhanced read. AX holds scan code high and character low, e.g. 0x2348 is scan
  // 23h, 'H'.
  uint16_t Read() {
    pc::Registers r;
    r.set_ah(pc::bios::keyboard::kEnhancedRead);
    pc_.Intr(pc::bios::kKeyboardInt, r);
    return r.ax;
  }
  ScriptedHost host_;
  pc::Machine pc_;
};

TEST_F(ScriptedHostTest, KeysArriveStepByStepAtReads) {
  host_.TypeText("Hi!");
  host_.TypeTogether({pc::key::kF1, pc::key::kGreyUp});
  // Three steps for "Hi!" plus one step holding two keys give 4 steps and 5 keys.
  EXPECT_EQ(host_.StepsLeft(), 4u);
  const std::vector<uint16_t> want = {0x2348, 0x1769, 0x0221, pc::key::kF1, pc::key::kGreyUp};
  std::vector<uint16_t> got;
  for (size_t i = 0; i < want.size(); ++i) got.push_back(Read());
  EXPECT_EQ(got, want);
  EXPECT_EQ(host_.StepsLeft(), 0u);
  EXPECT_THROW(Read(), ScriptExhausted);
}

TEST_F(ScriptedHostTest, KeyTestsPassTimeUntilTheStepIsDue) {
  host_.Pause(1000);
  host_.Type(pc::key::kEsc);
  host_.Pause(50);
  host_.Type(pc::key::kEnter);
  // The clock moves to 5000, and the 1000 ms pause is counted from there.
  host_.Wait(pc_, WaitKind::kDelay, 5000);  // a delay does not bring keys
  EXPECT_TRUE(pc_.keyboard().BufferEmpty());
  EXPECT_EQ(host_.Now(), 5000u);
  int tests = 0;
  while (pc_.keyboard().BufferEmpty()) {
    pc_.Wait(WaitKind::kKeyTest, 300);
    ++tests;
  }
  EXPECT_EQ(tests, 4);  // 300, 600, 900, then the key at 1000
  EXPECT_EQ(host_.Now(), 6000u);
  // The timer followed the simulated clock.
  EXPECT_EQ(pc_.PeekDword(pc::bda::At(pc::bda::kTimerTicks)), 109u);
  EXPECT_EQ(Read(), pc::key::kEsc);
  EXPECT_EQ(Read(), pc::key::kEnter);  // a read takes the step's pause at once
  // Enter's 50 ms pause is added to the clock at the read.
  EXPECT_EQ(host_.Now(), 6050u);
}

TEST_F(ScriptedHostTest, IdleKeyTestsEndTheScript) {
  host_.idle_limit_ms = 1000;
  host_.Type(pc::key::kEsc);
  pc_.Wait(WaitKind::kKeyTest, 55);
  EXPECT_EQ(Read(), pc::key::kEsc);
  pc_.Wait(WaitKind::kDelay, 5000);  // delays are not idle key tests
  int tests = 0;
  try {
    while (true) {
      pc_.Wait(WaitKind::kKeyTest, 100);
      ++tests;
    }
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(tests, 9);  // the tenth 100 ms wait reaches the limit
}

TEST_F(ScriptedHostTest, OnWaitSeesTheScreenAtEveryWait) {
  std::vector<WaitKind> kinds;
  std::vector<uint8_t> seen;
  host_.on_wait = [&](pc::Machine& pc, WaitKind kind) {
    kinds.push_back(kind);
    seen.push_back(CharAt(pc, 2, 3));
  };
  host_.Type('a');
  // Offset (2*80+1)*2 is the second column of the third row, which CharAt numbers from 1 as (2,
  // 3).
  pc_.Poke(pc::FarPtr{pc::kColorSegment, (2 * 80 + 1) * 2}, 'Q');
  pc_.Wait(WaitKind::kDelay, 10);
  Read();
  EXPECT_EQ(kinds, (std::vector<WaitKind>{WaitKind::kDelay, WaitKind::kKeyRead}));
  EXPECT_EQ(seen, (std::vector<uint8_t>{'Q', 'Q'}));
}

TEST_F(ScriptedHostTest, ScreenReadersUseTheActiveScreen) {
  // The low byte is the character and the high byte the attribute: 0xDA on 0x1F.
  pc_.PokeWord(pc::FarPtr{pc::kColorSegment, 0}, 0x1FDA);
  pc_.PokeWord(pc::FarPtr{pc::kColorSegment, 2}, 0x1FC4);
  EXPECT_EQ(CharAt(pc_, 1, 1), 0xDA);
  EXPECT_EQ(AttrAt(pc_, 2, 1), 0x1F);
  // Column 3 was never written and reads attribute 0x07. RowText shows such cells as spaces.
  EXPECT_EQ(AttrAt(pc_, 3, 1), 0x07);
  EXPECT_EQ(RowText(pc_, 1, 1, 4), "┌─  ");
  EXPECT_EQ(CharAt(pc_, 81, 1), 0);  // outside the screen
  EXPECT_EQ(CharAt(pc_, 1, 26), 0);
  EXPECT_EQ(RowText(pc_, 0), "");
  const std::string dump = ScreenDump(pc_);
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 25);
  // Each box glyph is three UTF-8 bytes, so six bytes are the first two cells.
  EXPECT_EQ(dump.substr(0, 6), "┌─");

  // Mode 7 moves the screen to B000:0000.
  ScriptedHost mono_host;
  pc::Profile mono;
  mono.adapter = pc::Adapter::kMda;
  pc::Machine mda(mono, mono_host);
  // 'A' with attribute 0x70, in mono memory.
  mda.PokeWord(pc::FarPtr{pc::kMonoSegment, 0}, 0x7041);
  EXPECT_EQ(RowText(mda, 1, 1, 2), "A ");
  EXPECT_EQ(AttrAt(mda, 1, 1), 0x70);
}

}  // namespace
}  // namespace rore::host
