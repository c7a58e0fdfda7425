#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/scripted_host.h"
#include "pc/bios_data_area.h"
#include "pc/machine.h"

namespace rore::pc {
namespace {

struct Pc {
  explicit Pc(Profile profile) : pc(profile, host) {}
  host::ScriptedHost host;
  Machine pc;
};

Profile With(Adapter adapter, bool multitasker = false) {
  Profile p;
  p.adapter = adapter;
  p.multitasker = multitasker;
  return p;
}

constexpr uint16_t kUntouched = 0x5A5A;

// What one profile answers to the queries a program uses to find its adapter.
struct Detection {
  Adapter adapter;
  std::optional<uint16_t> display_code;  // 1A00h: BL with AL = 1Ah, or nothing
  std::optional<uint16_t> ega_info;      // 12h/BL=10h: BX, or nothing
  uint16_t crtc_port;                    // 0040:0063
  uint8_t ega_byte;                      // 0040:0087
  uint8_t rows_minus_one;                // 0040:0084
  uint8_t mode;                          // 0040:0049
  uint16_t cursor_shape;                 // 0040:0060
  bool sync_toggles;                     // port 3BAh bit 7
  uint8_t herc_id;                       // port 3BAh bits 4-5 (when it toggles)
};

class DetectionTest : public ::testing::TestWithParam<Detection> {};

TEST_P(DetectionTest, AnswersAsItsAdapter) {
  const Detection& d = GetParam();
  Pc m(With(d.adapter));
  Machine& pc = m.pc;

  Registers r;
  r.ax = 0x1A00;
  r.bx = kUntouched;
  pc.Intr(0x10, r);
  if (d.display_code) {
    EXPECT_EQ(r.al(), 0x1A);
    EXPECT_EQ(r.bl(), *d.display_code);
  } else {
    EXPECT_EQ(r.ax, 0x1A00);
    EXPECT_EQ(r.bx, kUntouched);
  }

  r = Registers{};
  r.ax = 0x1200;
  r.bx = 0xFF10;
  pc.Intr(0x10, r);
  EXPECT_EQ(r.bx, d.ega_info.value_or(0xFF10));

  EXPECT_EQ(pc.PeekWord(bda::At(bda::kCrtcPort)), d.crtc_port);
  EXPECT_EQ(pc.Peek(bda::At(bda::kEgaInfo)), d.ega_byte);
  EXPECT_EQ(pc.Peek(bda::At(bda::kRowsMinusOne)), d.rows_minus_one);
  EXPECT_EQ(pc.Peek(bda::At(bda::kVideoMode)), d.mode);
  EXPECT_EQ(pc.PeekWord(bda::At(bda::kCursorShape)), d.cursor_shape);
  EXPECT_EQ(pc.PeekWord(bda::At(bda::kColumns)), 80);

  if (IsMonochrome(d.adapter)) {
    const uint8_t first = pc.In(port::kMonoStatus) & 0x80;
    bool changed = false;
    for (int i = 0; i < 16384 && !changed; ++i) changed = (pc.In(port::kMonoStatus) & 0x80) != first;
    EXPECT_EQ(changed, d.sync_toggles);
    if (changed) {
      EXPECT_EQ(pc.In(port::kMonoStatus) & 0x30, d.herc_id);
    }
  }

  // The start-up screen: blanks in 07h, cursor at the top left.
  const TextScreen s = pc.ActiveScreen();
  EXPECT_EQ(s.base, (FarPtr{d.mode == 7 ? kMonoSegment : kColorSegment, 0}));
  EXPECT_EQ(s.rows, 25);
  EXPECT_EQ(s.cursor, 0);
  EXPECT_EQ(pc.PeekWord(s.base), 0x0720);
  EXPECT_EQ(pc.PeekWord(s.base + 3998), 0x0720);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, DetectionTest,
    ::testing::Values(
        Detection{Adapter::kMda, {}, {}, 0x3B4, 0, 0, 7, 0x0B0C, false, 0},
        Detection{Adapter::kHercules, {}, {}, 0x3B4, 0, 0, 7, 0x0B0C, true, 0x00},
        Detection{Adapter::kHercules1, {}, {}, 0x3B4, 0, 0, 7, 0x0B0C, true, 0x10},
        Detection{Adapter::kCga, {}, {}, 0x3D4, 0, 0, 3, 0x0607, false, 0},
        Detection{Adapter::kEgaColor, {}, 0x0003, 0x3D4, 0x60, 24, 3, 0x0607, false, 0},
        Detection{Adapter::kEgaMono, {}, 0x0103, 0x3B4, 0x60, 24, 7, 0x0B0C, false, 0},
        Detection{Adapter::kVgaColor, 0x08, 0x0003, 0x3D4, 0x60, 24, 3, 0x0607, false, 0},
        Detection{Adapter::kVgaMono, 0x07, 0x0103, 0x3B4, 0x60, 24, 7, 0x0B0C, false, 0},
        Detection{Adapter::kMcgaColor, 0x0C, {}, 0x3D4, 0, 24, 3, 0x0607, false, 0},
        Detection{Adapter::kMcgaMono, 0x0B, {}, 0x3B4, 0, 24, 7, 0x0B0C, false, 0}));

TEST(ProfileTest, NamesAndMonochrome) {
  EXPECT_EQ(AdapterByName("ega-mono"), Adapter::kEgaMono);
  EXPECT_EQ(AdapterByName("hercules1"), Adapter::kHercules1);
  EXPECT_EQ(AdapterByName("VGA"), std::nullopt);
  EXPECT_EQ(AdapterByName(""), std::nullopt);
  EXPECT_TRUE(IsMonochrome(Adapter::kVgaMono));
  EXPECT_FALSE(IsMonochrome(Adapter::kCga));
}

// Every retrace wait of the usual algorithm ends, on exactly one retrace read.
TEST(StatusPortTest, CgaRetraceWaitsEndOnOneRetraceRead) {
  Pc m(With(Adapter::kCga));
  Machine& pc = m.pc;
  pc.In(port::kColorStatus);  // start out of step: the wait still ends on one retrace
  const uint64_t before = pc.RetraceReads();
  for (int word = 0; word < 100; ++word) {
    int reads = 0;
    while (true) {
      uint8_t s = pc.In(port::kColorStatus);
      ASSERT_LT(++reads, 10);
      if (s & 0x08) break;
      if (s & 0x01) continue;
      while (!(pc.In(port::kColorStatus) & 0x01)) ASSERT_LT(++reads, 10);
      break;
    }
  }
  EXPECT_EQ(pc.RetraceReads() - before, 100u);
  EXPECT_GE(pc.StatusReads(port::kColorStatus), 101u);
}

TEST(VideoBiosTest, EightByEightFontRowsByAdapter) {
  struct Case {
    Adapter adapter;
    uint8_t rows;
  };
  for (const Case c : {Case{Adapter::kEgaColor, 43}, Case{Adapter::kEgaMono, 43},
                       Case{Adapter::kVgaColor, 50}, Case{Adapter::kMcgaColor, 50},
                       Case{Adapter::kCga, 25}, Case{Adapter::kMda, 25},
                       Case{Adapter::kHercules, 25}}) {
    SCOPED_TRACE(static_cast<int>(c.adapter));
    Pc m(With(c.adapter));
    Machine& pc = m.pc;
    const FarPtr base = pc.ActiveScreen().base;
    pc.PokeWord(base, 0x1E41);  // the font load keeps the screen's content
    const uint8_t byte84 = pc.Peek(bda::At(bda::kRowsMinusOne));
    Registers r;
    r.ax = 0x1112;
    pc.Intr(0x10, r);
    EXPECT_EQ(pc.ActiveScreen().rows, c.rows);
    EXPECT_EQ(pc.Peek(bda::At(bda::kRowsMinusOne)), c.rows == 25 ? byte84 : c.rows - 1);
    EXPECT_EQ(pc.PeekWord(base), 0x1E41);
    // A mode set brings back 25 rows and clears the screen.
    r.ax = pc.Peek(bda::At(bda::kVideoMode));
    pc.Intr(0x10, r);
    EXPECT_EQ(pc.ActiveScreen().rows, 25);
    EXPECT_EQ(pc.PeekWord(base), 0x0720);
  }
}

TEST(VideoBiosTest, EightByFourteenFontOnVgaGives28Rows) {
  Pc m(With(Adapter::kVgaColor));
  Registers r;
  r.ax = 0x1111;
  m.pc.Intr(0x10, r);
  EXPECT_EQ(m.pc.ActiveScreen().rows, 28);
  EXPECT_EQ(m.pc.Peek(bda::At(bda::kRowsMinusOne)), 27);
}

TEST(VideoBiosTest, ModeSetCursorAndGetMode) {
  Pc m(With(Adapter::kVgaColor));
  Machine& pc = m.pc;
  Registers r;
  r.ax = 0x0200;
  r.dx = 0x0A05;  // row 10, column 5
  pc.Intr(0x10, r);
  r = Registers{};
  r.ax = 0x0100;
  r.cx = 0x2000;  // hidden cursor
  pc.Intr(0x10, r);
  r = Registers{};
  r.ax = 0x0300;
  pc.Intr(0x10, r);
  EXPECT_EQ(r.dx, 0x0A05);
  EXPECT_EQ(r.cx, 0x2000);
  EXPECT_EQ(pc.ActiveScreen().cursor, 0x0A05);
  EXPECT_EQ(pc.ActiveScreen().cursor_shape, 0x2000);
  EXPECT_EQ(pc.PeekWord(bda::At(bda::kCursorShape)), 0x2000);

  pc.PokeWord(FarPtr{kColorSegment, 0}, 0x4F58);
  r = Registers{};
  r.ax = 0x0003;
  pc.Intr(0x10, r);
  EXPECT_EQ(pc.PeekWord(FarPtr{kColorSegment, 0}), 0x0720);
  EXPECT_EQ(pc.ActiveScreen().cursor, 0);
  EXPECT_EQ(pc.PeekWord(bda::At(bda::kCursorShape)), 0x0607);

  r = Registers{};
  r.ax = 0x0F00;
  r.bx = 0x1234;
  pc.Intr(0x10, r);
  EXPECT_EQ(r.al(), 3);
  EXPECT_EQ(r.ah(), 80);
  EXPECT_EQ(r.bh(), 0);
  EXPECT_EQ(r.bl(), 0x34);
}

// Blinking is switched by the mode-control port on the old adapters and by
// INT 10h 1003h on the EGA and later; each ignores the other way.
TEST(VideoBiosTest, BlinkAndBorderByAdapter) {
  struct Case {
    Adapter adapter;
    bool port_switches;
    bool service_switches;
    bool has_border;
  };
  for (const Case c : {Case{Adapter::kMda, true, false, false},
                       Case{Adapter::kHercules, true, false, false},
                       Case{Adapter::kCga, true, false, true},
                       Case{Adapter::kEgaColor, false, true, true},
                       Case{Adapter::kVgaColor, false, true, true},
                       Case{Adapter::kMcgaColor, false, true, true}}) {
    SCOPED_TRACE(static_cast<int>(c.adapter));
    Pc m(With(c.adapter));
    Machine& pc = m.pc;
    const uint16_t mode_port =
        IsMonochrome(c.adapter) ? port::kMonoModeControl : port::kColorModeControl;
    EXPECT_TRUE(pc.ActiveScreen().blink);
    pc.Out(mode_port, 0x09);
    EXPECT_EQ(pc.ActiveScreen().blink, !c.port_switches);
    if (c.port_switches) {
      EXPECT_EQ(pc.Peek(bda::At(bda::kModeControl)), 0x09);
    }
    pc.Out(mode_port, 0x29);
    EXPECT_TRUE(pc.ActiveScreen().blink);

    Registers r;
    r.ax = 0x1003;
    r.bx = 0x0000;
    pc.Intr(0x10, r);
    EXPECT_EQ(pc.ActiveScreen().blink, !c.service_switches);
    r.bx = 0x0001;
    pc.Intr(0x10, r);
    EXPECT_TRUE(pc.ActiveScreen().blink);

    r = Registers{};
    r.ax = 0x0B00;
    r.bx = 0x0004;
    pc.Intr(0x10, r);
    EXPECT_EQ(pc.ActiveScreen().border, c.has_border ? 4 : 0);
  }
}

TEST(VideoBiosTest, ShadowBufferOnlyWithMultitasker) {
  for (const bool multitasker : {false, true}) {
    SCOPED_TRACE(multitasker);
    Pc m(With(Adapter::kVgaColor, multitasker));
    Machine& pc = m.pc;
    Registers r;
    r.ax = 0xFE00;
    r.es = 0xB000;
    r.di = 0x8000;
    pc.Intr(0x10, r);
    if (!multitasker) {
      EXPECT_EQ(r.es, 0xB000);
      EXPECT_EQ(r.di, 0x8000);
      EXPECT_TRUE(pc.ShadowBufferAddress().IsNil());
      continue;
    }
    const FarPtr shadow{r.es, r.di};
    EXPECT_NE(r.es, 0xB000);
    EXPECT_EQ(shadow, pc.ShadowBufferAddress());
    EXPECT_EQ(pc.PeekWord(shadow), 0x0720);  // starts as the screen shows
    pc.PokeWord(shadow, 0x1F41);
    pc.PokeWord(shadow + 3998, 0x1F5A);
    EXPECT_EQ(pc.PeekWord(FarPtr{kColorSegment, 0}), 0x0720);
    r = Registers{};
    r.ax = 0xFF00;
    r.cx = 1;
    pc.Intr(0x10, r);
    EXPECT_EQ(pc.PeekWord(FarPtr{kColorSegment, 0}), 0x1F41);
    EXPECT_EQ(pc.PeekWord(FarPtr{kColorSegment, 3998}), 0x1F5A);
  }
}

TEST(VideoBiosTest, UnknownServicesLeaveRegisters) {
  for (const Adapter a : {Adapter::kMda, Adapter::kCga, Adapter::kVgaColor}) {
    Pc m(With(a));
    for (const uint8_t vector : {0x10, 0x16, 0x1A, 0x21, 0x00}) {
      for (const uint16_t ax : {0x0500, 0x1300, 0x4F00, 0xFE00, 0xFF00, 0x1A01, 0x7777}) {
        Registers r;
        r.ax = ax;
        r.bx = 0x4242;
        r.cx = 0x1111;
        r.dx = 0x2222;
        r.es = 0x3333;
        r.di = 0x4444;
        Registers before = r;
        m.pc.Intr(vector, r);
        EXPECT_EQ(r.ax, before.ax) << std::hex << int(vector) << " " << ax;
        EXPECT_EQ(r.bx, before.bx);
        EXPECT_EQ(r.cx, before.cx);
        EXPECT_EQ(r.dx, before.dx);
        EXPECT_EQ(r.es, before.es);
        EXPECT_EQ(r.di, before.di);
      }
    }
  }
}

// Calls the PC does not model are recorded once each (with the subfunction
// of a known function); calls it answers, even by doing nothing as an old
// adapter or keyboard does, are not.
TEST(MachineTest, RecordsTheCallsItDoesNotAnswer) {
  struct Case {
    uint8_t vector;
    uint16_t ax;
    uint16_t bx;
    std::optional<bios::UnknownCall> unknown;
  };
  const Case cases[] = {
      {0x10, 0x1A00, 0, {}},                   // not on a CGA, but modelled
      {0x10, 0x1200, 0x0010, {}},
      {0x10, 0x1112, 0, {}},
      {0x10, 0x1003, 0, {}},
      {0x10, 0xFE00, 0, {}},
      {0x11, 0x0000, 0, {}},
      {0x16, 0x1200, 0, {}},                   // an 84-key BIOS ignores it
      {0x16, 0x0200, 0, {}},
      {0x1A, 0x0000, 0, {}},
      {0x10, 0x1300, 0, bios::UnknownCall{0x10, 0x13, 0}},
      {0x10, 0x1A01, 0, bios::UnknownCall{0x10, 0x1A, 0x01}},
      {0x10, 0x1130, 0, bios::UnknownCall{0x10, 0x11, 0x30}},
      {0x10, 0x1200, 0x0030, bios::UnknownCall{0x10, 0x12, 0x30}},
      {0x10, 0x1002, 0, bios::UnknownCall{0x10, 0x10, 0x02}},
      {0x10, 0xFF01, 0, bios::UnknownCall{0x10, 0xFF, 0x01}},
      {0x16, 0x0500, 0, bios::UnknownCall{0x16, 0x05, 0}},
      {0x1A, 0x0200, 0, bios::UnknownCall{0x1A, 0x02, 0}},
      {0x21, 0x4C00, 0, bios::UnknownCall{0x21, 0x4C, 0}},
  };
  Profile profile = With(Adapter::kCga);
  profile.keyboard = KeyboardKind::kStandard84;
  Pc m(profile);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << int(c.vector) << " " << c.ax);
    const uint64_t before = m.pc.UnknownCallCount();
    for (int twice = 0; twice < 2; ++twice) {
      Registers r;
      r.ax = c.ax;
      r.bx = c.bx;
      m.pc.Intr(c.vector, r);
    }
    EXPECT_EQ(m.pc.UnknownCallCount() - before, c.unknown ? 2u : 0u);
    if (c.unknown) {
      ASSERT_FALSE(m.pc.UnknownCalls().empty());
      EXPECT_EQ(m.pc.UnknownCalls().back(), *c.unknown);
    }
  }
  EXPECT_EQ(m.pc.UnknownCalls().size(), 9u);  // each distinct call once
}

TEST(MemoryTest, AddressesWrapAtOneMebibyte) {
  Memory mem;
  mem.PokeWord(FarPtr{0xFFFF, 0x000F}, 0xBEEF);  // linear FFFFFh, then 00000h
  EXPECT_EQ(mem.PeekLinear(0xFFFFF), 0xEF);
  EXPECT_EQ(mem.PeekLinear(0x00000), 0xBE);
  EXPECT_EQ(mem.Peek(FarPtr{0xFFFF, 0xFFFF}), mem.PeekLinear(0x0FFEF));
  mem.PokeDword(FarPtr{0xFFFF, 0x000E}, 0x11223344);
  EXPECT_EQ(mem.PeekDword(FarPtr{0xFFFF, 0x000E}), 0x11223344u);
  EXPECT_EQ(mem.PeekLinear(0x00001), 0x11);

  // Counts far past the top: everything stays inside and nothing crashes.
  mem.Fill(FarPtr{0xFFFF, 0x0000}, 0xFFFFFFFFu, 0xAA);
  EXPECT_EQ(mem.PeekLinear(0x12345), 0xAA);
  mem.Copy(FarPtr{0xF000, 0}, FarPtr{0xFFFF, 0xFFF0}, 0x7FFFFFFFu);
  std::vector<uint8_t> big(0x180000, 0x55);
  mem.Write(FarPtr{0xFFFF, 0xFFFF}, big);
  mem.Read(FarPtr{0xC000, 0x1234}, big);
  EXPECT_EQ(big[0x17FFFF], 0x55);
}

TEST(MemoryTest, CopyOverlapsAsRepMovsb) {
  Memory mem;
  mem.PokeWord(FarPtr{0x2000, 0}, 0x0720);
  mem.Copy(FarPtr{0x2000, 0}, FarPtr{0x2000, 2}, 8);  // spreads the first word
  for (uint16_t i = 0; i < 10; i += 2) EXPECT_EQ(mem.PeekWord(FarPtr{0x2000, i}), 0x0720);
}

TEST(SpeakerTest, TonesFromTimerAndGate) {
  host::ScriptedHost host;
  Machine pc(Profile{}, host);
  auto sound = [&](uint16_t divisor) {
    pc.Out(port::kTimerControl, 0xB6);
    pc.Out(port::kTimerChannel2, divisor & 0xFF);
    pc.Out(port::kTimerChannel2, divisor >> 8);
  };
  sound(1193182 / 800);
  EXPECT_TRUE(pc.speaker().log().empty());  // gate still closed
  pc.Out(port::kSpeakerGate, pc.In(port::kSpeakerGate) | 3);
  pc.Wait(WaitKind::kDelay, 100);
  sound(1193182 / 150);  // a new frequency while sounding: a new tone
  pc.Wait(WaitKind::kDelay, 40);
  pc.Out(port::kSpeakerGate, pc.In(port::kSpeakerGate) & ~3);
  pc.Out(port::kSpeakerGate, 0);  // already silent: nothing more
  ASSERT_EQ(pc.speaker().log().size(), 2u);
  EXPECT_EQ(pc.speaker().log()[0], (Tone{800, 0, 100}));
  EXPECT_EQ(pc.speaker().log()[1], (Tone{150, 100, 140}));
  EXPECT_FALSE(pc.speaker().sounding());
}

}  // namespace
}  // namespace rore::pc
