#include <gtest/gtest.h>

#include <string>

#include "hosts/scripted/scripted_host.h"
#include "pc/bios_data_area.h"
#include "pc/console.h"
#include "pc/key_codes.h"

namespace rore::pc {
namespace {

using host::AttrAt;
using host::CharAt;
using host::RowText;

class ConsoleTest : public ::testing::Test {
 protected:
  explicit ConsoleTest(Adapter adapter = Adapter::kVgaColor) {
    Profile p;
    p.adapter = adapter;
    pc_.emplace(p, host_);
  }
  Console& Con() {
    if (!con_) con_.emplace(*pc_);
    return *con_;
  }
  Machine& pc() { return *pc_; }

  host::ScriptedHost host_;
  std::optional<Machine> pc_;
  std::optional<Console> con_;
};

TEST_F(ConsoleTest, StartupAttributeIsTheCellUnderTheCursorWithoutBlink) {
  Registers r;
  r.ax = 0x0200;
  r.dx = 0x0304;  // row 3, column 4 (0-based)
  pc().Intr(0x10, r);
  pc().Poke(FarPtr{kColorSegment, (3 * 80 + 4) * 2 + 1}, 0x9E);
  Console& con = Con();
  EXPECT_EQ(con.TextAttr(), 0x1E);
  EXPECT_EQ(con.StartupAttr(), 0x1E);
  EXPECT_EQ(con.WhereX(), 5);
  EXPECT_EQ(con.WhereY(), 4);
  EXPECT_EQ(con.StartupMode(), Console::kColor80);
  con.SetTextAttr(0x4F);
  con.RestoreStartupAttr();
  EXPECT_EQ(con.TextAttr(), 0x1E);
}

TEST_F(ConsoleTest, WriteWrapsAndScrollsTheScreen) {
  Console& con = Con();
  con.SetTextAttr(0x1F);
  con.GotoXY(78, 25);
  con.Write("abcde");
  // "abc" ended row 25, which scrolled up to row 24; "de" starts the new row 25.
  EXPECT_EQ(RowText(pc(), 24, 78, 80), "abc");
  EXPECT_EQ(RowText(pc(), 25, 1, 3), "de ");
  EXPECT_EQ(AttrAt(pc(), 1, 25), 0x1F);
  EXPECT_EQ(AttrAt(pc(), 3, 25), 0x1F);  // the new row is blank in TextAttr
  EXPECT_EQ(con.WhereX(), 3);
  EXPECT_EQ(con.WhereY(), 25);
  EXPECT_EQ(pc().ActiveScreen().cursor, 0x1802);
}

TEST_F(ConsoleTest, ControlCharacters) {
  Console& con = Con();
  con.Write("abc\b\bX\rY\nZ");
  EXPECT_EQ(RowText(pc(), 1, 1, 3), "YXc");
  EXPECT_EQ(RowText(pc(), 2, 1, 3), " Z ");  // line feed keeps the column
  con.Write("\a");
  ASSERT_EQ(pc().speaker().log().size(), 1u);
  EXPECT_GT(pc().speaker().log()[0].stop_ms, pc().speaker().log()[0].start_ms);
  EXPECT_FALSE(pc().speaker().sounding());
  con.WriteLn("q");
  EXPECT_EQ(con.WhereX(), 1);
  EXPECT_EQ(con.WhereY(), 3);
}

TEST_F(ConsoleTest, WindowClipsWrapsAndScrollsInside) {
  Console& con = Con();
  // Mark the cells around the window so spills show.
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) pc().PokeWord(FarPtr{kColorSegment, static_cast<uint16_t>((row * 80 + col) * 2)}, 0x072E);
  }
  con.Window(11, 6, 15, 8);  // 5 columns, 3 rows
  con.SetTextAttr(0x30);
  con.ClrScr();
  EXPECT_EQ(RowText(pc(), 6, 10, 16), ".     .");
  EXPECT_EQ(RowText(pc(), 9, 10, 16), ".......");
  con.Write("123456789ABCDEFGH");
  EXPECT_EQ(RowText(pc(), 6, 10, 16), ".6789A.");
  EXPECT_EQ(RowText(pc(), 7, 10, 16), ".BCDEF.");
  EXPECT_EQ(RowText(pc(), 8, 10, 16), ".GH   .");
  EXPECT_EQ(RowText(pc(), 5, 10, 16), ".......");
  EXPECT_EQ(RowText(pc(), 9, 10, 16), ".......");
  EXPECT_EQ(AttrAt(pc(), 15, 8), 0x30);
  EXPECT_EQ(con.WhereX(), 3);
  EXPECT_EQ(con.WhereY(), 3);

  con.GotoXY(6, 1);  // outside the window: ignored
  EXPECT_EQ(con.WhereX(), 3);
  con.GotoXY(2, 2);
  con.WriteNumber(42, 4);  // right-aligned in 4 columns, wrapping in the window
  EXPECT_EQ(RowText(pc(), 7, 11, 15), "B  42");
  con.WriteNumber(-12345, 2);  // wider than asked: takes its room, scrolling the window
  EXPECT_EQ(RowText(pc(), 7, 11, 15), "-1234");
  EXPECT_EQ(RowText(pc(), 8, 11, 15), "5    ");

  con.Window(1, 1, 81, 25);  // invalid: the window stays
  EXPECT_EQ(con.WindowLeft(), 11);
  EXPECT_EQ(con.WindowRight(), 15);
}

TEST_F(ConsoleTest, ReadKeyGivesZeroThenScanCode) {
  host_.Type(key::kGreyUp);
  host_.Type(0x1E61);
  Console& con = Con();
  EXPECT_EQ(con.ReadKey(), 0);
  EXPECT_TRUE(con.KeyPressed());  // the scan code is still to come
  EXPECT_EQ(con.ReadKey(), 0x48);
  EXPECT_EQ(con.ReadKey(), 'a');
  EXPECT_THROW(con.ReadKey(), host::ScriptExhausted);
}

TEST_F(ConsoleTest, KeyPressedSleepsOnlyWhenPolledAgain) {
  host_.on_wait = [&](Machine&, WaitKind kind) { EXPECT_EQ(kind, WaitKind::kKeyTest); };
  host_.Pause(200);
  host_.Type(key::kEsc);
  host_.Pause(1000);
  host_.Type(key::kEnter);
  Console& con = Con();
  int polls = 0;
  while (!con.KeyPressed()) ++polls;
  // The first test only looks; each further one lets the host sleep a tick
  // (55 ms): 0, 55, 110, 165, and the key is due at 200.
  EXPECT_EQ(polls, 4);
  EXPECT_EQ(host_.Now(), 200u);
  EXPECT_TRUE(con.KeyPressed());  // a waiting key needs no wait
  EXPECT_EQ(con.ReadKey(), 0x1B);
  // Emptying the buffer: one look, no time passes, the next key is not due yet.
  EXPECT_FALSE(con.KeyPressed());
  EXPECT_EQ(host_.Now(), 200u);
}

TEST_F(ConsoleTest, SoundAndDelayLogTonesOnTheHostClock) {
  Console& con = Con();
  con.Sound(150);
  con.Delay(100);
  con.NoSound();
  con.Sound(100);
  con.Delay(200);
  con.NoSound();
  con.Sound(0);  // no tone below the timer's range
  const std::vector<Tone> want = {{150, 0, 100}, {100, 100, 300}};
  EXPECT_EQ(pc().speaker().log(), want);
  EXPECT_EQ(host_.Now(), 300u);
}

TEST_F(ConsoleTest, TextModeWithFontRecordsLastMode) {
  Console& con = Con();
  con.Write("x");
  con.TextMode(Console::kColor80 | Console::kFont8x8);
  EXPECT_EQ(con.ScreenRows(), 50);
  EXPECT_EQ(con.LastMode(), Console::kColor80 | Console::kFont8x8);
  EXPECT_EQ(con.WindowBottom(), 50);
  EXPECT_EQ(CharAt(pc(), 1, 1), ' ');  // the mode switch cleared the screen
  con.GotoXY(1, 50);
  EXPECT_EQ(con.WhereY(), 50);

  Console again(pc());  // a program started now sees the 50-row mode
  EXPECT_EQ(again.StartupMode(), Console::kColor80 | Console::kFont8x8);

  con.TextMode(Console::kColor80);
  EXPECT_EQ(con.ScreenRows(), 25);
  EXPECT_EQ(con.WindowBottom(), 25);
  EXPECT_EQ(con.LastMode(), Console::kColor80);
}

class CgaConsoleTest : public ConsoleTest {
 protected:
  CgaConsoleTest() : ConsoleTest(Adapter::kCga) {}
};

TEST_F(CgaConsoleTest, FontFlagHasNoEffectOnCga) {
  Console& con = Con();
  con.TextMode(Console::kColor80 | Console::kFont8x8);
  EXPECT_EQ(con.ScreenRows(), 25);
  EXPECT_EQ(con.LastMode(), Console::kColor80 | Console::kFont8x8);
  EXPECT_EQ(pc().Peek(bda::At(bda::kRowsMinusOne)), 0);
}

class MdaConsoleTest : public ConsoleTest {
 protected:
  MdaConsoleTest() : ConsoleTest(Adapter::kMda) {}
};

TEST_F(MdaConsoleTest, MonoWritesGoToB000) {
  Console& con = Con();
  EXPECT_EQ(con.StartupMode(), Console::kMono);
  con.SetTextAttr(0x70);
  con.Write("M");
  EXPECT_EQ(pc().PeekWord(FarPtr{kMonoSegment, 0}), 0x704D);
  EXPECT_EQ(CharAt(pc(), 1, 1), 'M');
}

}  // namespace
}  // namespace rore::pc
