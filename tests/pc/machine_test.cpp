/*
 * Tests the emulated PC for each display adapter profile: the video BIOS answers, the BIOS data
 * area bytes, the CRT controller and status ports, the record of unanswered calls, memory
 * wrap-around and the speaker log. Each test builds a Machine on a ScriptedHost from a Profile. It
 * then drives the machine through Intr, In/Out and Peek/Poke, and checks the registers, memory and
 * the ActiveScreen view. DetectionTest is parameterised by AllAdapterTraits. CardAnswersTest is
 * parameterised by a hand-written table of what each card should answer.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "hosts/scripted/scripted_host.h"
#include "pc/adapter_traits.h"
#include "pc/bios_data_area.h"
#include "pc/machine.h"
#include "tests/pc/adapter_test_name.h"

namespace rore::pc {
namespace {

// The host is declared before the machine, so it is built first and already exists when `pc` is
// constructed with a reference to it.
struct Pc {
  explicit Pc(Profile profile) : pc(profile, host) {}
  host::ScriptedHost host;
  Machine pc;
};

// Only the adapter and the multitasker flag are set; every other Profile field keeps its default.
Profile With(Adapter adapter, bool multitasker = false) {
  Profile p;
  p.adapter = adapter;
  p.multitasker = multitasker;
  return p;
}

// A marker placed in a register so a check can tell whether a service wrote it.
constexpr uint16_t kUntouched = 0x5A5A;

// Parameter names go into test names, so each hyphen in an adapter name becomes an underscore;
// every other character is copied as it is.
std::string NameOf(const ::testing::TestParamInfo<AdapterTraits>& info) {
  std::string name;
  for (const char c : info.param.name) name += c == '-' ? '_' : c;
  return name;
}

// Each adapter answers the queries a program uses to find its adapter as its
// traits say.
class DetectionTest : public ::testing::TestWithParam<AdapterTraits> {};

TEST_P(DetectionTest, AnswersAsItsTraits) {
  const AdapterTraits& t = GetParam();
  Pc m(With(t.adapter));
  Machine& pc = m.pc;
  // A start-up mode of 7 means monochrome addressing: CRTC at 3B4h, cursor shape 0B0Ch and the
  // mono segment; any other mode uses 3D4h, 0607h and the colour segment.
  const bool mode7 = t.start_mode == 7;

  Registers r;
  r.ax = 0x1A00;
  r.bx = kUntouched;
  pc.Intr(0x10, r);
  // A display_code of 0 marks an adapter without the 1Ah service, which must leave both AX and the
  // BX marker alone.
  if (t.display_code != 0) {
    EXPECT_EQ(r.al(), 0x1A);
    EXPECT_EQ(r.bl(), t.display_code);
  } else {
    EXPECT_EQ(r.ax, 0x1A00);
    EXPECT_EQ(r.bx, kUntouched);
  }

  r = Registers{};
  r.ax = 0x1200;
  r.bx = 0xFF10;
  pc.Intr(0x10, r);
  // With EGA information, BH reports 1 for a mono display and 0 for colour, with BL 03h; otherwise
  // the call leaves BX at FF10h.
  EXPECT_EQ(r.bx, t.ega_information ? (t.mono_display ? 0x0103 : 0x0003) : 0xFF10);

  EXPECT_EQ(pc.PeekWord(bda::At(bda::kCrtcPort)), mode7 ? 0x3B4 : 0x3D4);
  EXPECT_EQ(pc.Peek(bda::At(bda::kEgaInfo)), t.ega_misc);
  EXPECT_EQ(pc.Peek(bda::At(bda::kVideoFlags)), t.video_flags);
  // The rows-minus-one byte reads 24, for 25 rows, only with an EGA BIOS; older adapters leave it
  // 0.
  EXPECT_EQ(pc.Peek(bda::At(bda::kRowsMinusOne)), t.ega_bios ? 24 : 0);
  EXPECT_EQ(pc.Peek(bda::At(bda::kVideoMode)), t.start_mode);
  EXPECT_EQ(pc.PeekWord(bda::At(bda::kCursorShape)), mode7 ? 0x0B0C : 0x0607);
  EXPECT_EQ(pc.PeekWord(bda::At(bda::kColumns)), 80);

  // Bit 7 of 3BAh changes only on a Hercules.
  const uint8_t first = pc.In(port::kMonoStatus) & 0x80;
  bool changed = false;
  // Polling stops at the first change of bit 7 or after 16384 reads; only the Hercules status kind
  // may change within that.
  for (int i = 0; i < 16384 && !changed; ++i) changed = (pc.In(port::kMonoStatus) & 0x80) != first;
  EXPECT_EQ(changed, t.status == StatusKind::kHercules);
  if (changed) {
    // Bits 4-5 of the status port are compared with the traits' fixed value only on a card whose
    // bit 7 moved.
    EXPECT_EQ(pc.In(port::kMonoStatus) & 0x30, t.status_fixed);
  }

  // The start-up screen: blanks in 07h, cursor at the top left.
  const TextScreen s = pc.ActiveScreen();
  EXPECT_EQ(s.base, (FarPtr{mode7 ? kMonoSegment : kColorSegment, 0}));
  EXPECT_EQ(s.rows, 25);
  EXPECT_EQ(s.cursor, 0);
  EXPECT_EQ(pc.PeekWord(s.base), 0x0720);
  // 3998 is the offset of the last cell of an 80x25 screen: (25*80 - 1) * 2.
  EXPECT_EQ(pc.PeekWord(s.base + 3998), 0x0720);
}

INSTANTIATE_TEST_SUITE_P(Profiles, DetectionTest, ::testing::ValuesIn(AllAdapterTraits()), NameOf);

TEST(ProfileTest, Names) {
  // Every traits name must map back to its own adapter; upper-case "VGA" and the empty name are
  // not found.
  for (const AdapterTraits& t : AllAdapterTraits()) EXPECT_EQ(AdapterByName(t.name), t.adapter);
  EXPECT_EQ(AdapterByName("ega-mono"), Adapter::kEgaMono);
  EXPECT_EQ(AdapterByName("VGA"), std::nullopt);
  EXPECT_EQ(AdapterByName(""), std::nullopt);
}

// What each card answers, as the BIOS references give it.
struct CardAnswers {
  Adapter adapter;
  // Rows after INT 10h AX=1111h, 1112h and 1114h; 25 means the load leaves the row count as it
  // was.
  uint8_t rows_after_1111, rows_after_1112, rows_after_1114;
  uint8_t byte89;       // 0040:0089
  uint8_t byte87;       // 0040:0087
  uint8_t mode_for_7;   // the mode after INT 10h 0007h
  uint16_t equipment;   // INT 11h bits 4-5
  uint8_t start_mode;
  // Whether reading the CRTC address port returns the index last written; otherwise the read gives
  // FFh.
  bool crtc_index_reads;
  bool crtc_start_reads;  // registers 0Ch/0Dh
};

class CardAnswersTest : public ::testing::TestWithParam<CardAnswers> {};

TEST_P(CardAnswersTest, AnswersAsTheCard) {
  const CardAnswers& c = GetParam();
  // Each font load gets a fresh machine, so every load starts from the start-up mode.
  for (const auto& [al, rows] : {std::pair<uint8_t, uint8_t>{0x11, c.rows_after_1111},
                                 {0x12, c.rows_after_1112},
                                 {0x14, c.rows_after_1114}}) {
    SCOPED_TRACE(int{al});
    Pc m(With(c.adapter));
    const FarPtr base = m.pc.ActiveScreen().base;
    // The byte is read before the load, because a load that keeps 25 rows must leave it unchanged,
    // which is 0 on adapters without an EGA BIOS.
    const uint8_t byte84 = m.pc.Peek(bda::At(bda::kRowsMinusOne));
    m.pc.PokeWord(base, 0x1E41);  // a font load keeps the screen's content
    Registers r;
    r.ax = static_cast<uint16_t>(0x1100 | al);
    m.pc.Intr(0x10, r);
    EXPECT_EQ(m.pc.ActiveScreen().rows, rows);
    // For example, 1112h on an EGA gives 43 rows, so the byte becomes 42.
    EXPECT_EQ(m.pc.Peek(bda::At(bda::kRowsMinusOne)), rows == 25 ? byte84 : rows - 1);
    EXPECT_EQ(m.pc.PeekWord(base), 0x1E41);
    // A mode set brings back 25 rows and clears the screen.
    r.ax = m.pc.Peek(bda::At(bda::kVideoMode));
    m.pc.Intr(0x10, r);
    EXPECT_EQ(m.pc.ActiveScreen().rows, 25);
    EXPECT_EQ(m.pc.PeekWord(base), 0x0720);
  }

  Pc m(With(c.adapter));
  Machine& pc = m.pc;
  EXPECT_EQ(pc.Peek(bda::At(bda::kVideoFlags)), c.byte89);
  EXPECT_EQ(pc.Peek(bda::At(bda::kEgaInfo)), c.byte87);
  EXPECT_EQ(pc.Peek(bda::At(bda::kVideoMode)), c.start_mode);
  Registers r;
  // INT 11h replaces the whole of AX with the equipment word, and only bits 4-5 depend on the
  // card.
  r.ax = 0x1100;  // AH 11h comes back as the equipment word
  pc.Intr(0x11, r);
  EXPECT_EQ(r.ax & 0x30, c.equipment);
  EXPECT_EQ(r.ax, pc.PeekWord(bda::At(bda::kEquipment)));

  // The CRT controller where 0040:0063 says: the cursor location reads back
  // on every card, and follows INT 10h 02h.
  const uint16_t crtc = pc.PeekWord(bda::At(bda::kCrtcPort));
  // Selects a register through the CRTC address port and reads its value from the data port just
  // above it.
  auto read_register = [&](uint8_t index) {
    pc.Out(crtc, index);
    return pc.In(crtc + 1);
  };
  // Each register is given 40h plus its own index, so a value read back shows which register
  // answered.
  for (const uint8_t index : {0x0E, 0x0F, 0x0C, 0x0D}) {
    pc.Out(crtc, index);
    pc.Out(crtc + 1, static_cast<uint8_t>(0x40 + index));
  }
  EXPECT_EQ(read_register(0x0E), 0x4E);
  EXPECT_EQ(read_register(0x0F), 0x4F);
  // The start registers 0Ch/0Dh read back only on cards that have crtc_start_reads; elsewhere the
  // read gives FFh.
  EXPECT_EQ(read_register(0x0C), c.crtc_start_reads ? 0x4C : 0xFF);
  pc.Out(crtc, 0x0F);
  EXPECT_EQ(pc.In(crtc), c.crtc_index_reads ? 0x0F : 0xFF);
  r = Registers{};
  r.ax = 0x0200;
  r.dx = 0x0203;  // row 2, column 3
  pc.Intr(0x10, r);
  // The cursor location registers hold row*80+column, so row 2, column 3 gives 163.
  EXPECT_EQ(read_register(0x0E) << 8 | read_register(0x0F), 2 * 80 + 3);
  // XOR with 60h turns 3D4h into 3B4h and the reverse: the address of the other addressing mode,
  // where nothing answers.
  EXPECT_EQ(pc.In(crtc ^ 0x60), 0xFF);  // the other address does not answer

  // Mode 7 where the card has it, else the card's own text mode.
  r = Registers{};
  // Cards without mode 7 switch to their own text mode instead, as the table's mode_for_7 column
  // gives.
  r.ax = 0x0007;
  pc.Intr(0x10, r);
  EXPECT_EQ(pc.Peek(bda::At(bda::kVideoMode)), c.mode_for_7);
  const bool mode7 = c.mode_for_7 == 7;
  EXPECT_EQ(pc.PeekWord(bda::At(bda::kCrtcPort)), mode7 ? 0x3B4 : 0x3D4);
  EXPECT_EQ(pc.ActiveScreen().base, (FarPtr{mode7 ? kMonoSegment : kColorSegment, 0}));
  EXPECT_EQ(pc.ActiveScreen().monochrome, mode7);
}

// The columns follow CardAnswers' field order; test names come from the adapter through
// AdapterTestName.
INSTANTIATE_TEST_SUITE_P(
    Cards, CardAnswersTest,
    ::testing::Values(
        //          adapter         1111 1112 1114  0089  0087  7->  equip start index start-regs
        CardAnswers{Adapter::kMda,       25, 25, 25, 0x00, 0x00, 7, 0x30, 7, false, false},
        CardAnswers{Adapter::kHercules,  25, 25, 25, 0x00, 0x00, 7, 0x30, 7, false, false},
        CardAnswers{Adapter::kHercules1, 25, 25, 25, 0x00, 0x00, 7, 0x30, 7, false, false},
        CardAnswers{Adapter::kCga,       25, 25, 25, 0x00, 0x00, 3, 0x20, 3, false, false},
        CardAnswers{Adapter::kEgaColor,  25, 43, 25, 0x00, 0x60, 3, 0x00, 3, false, true},
        CardAnswers{Adapter::kEgaMono,   25, 43, 25, 0x00, 0x62, 7, 0x00, 7, false, true},
        CardAnswers{Adapter::kVgaColor,  28, 50, 25, 0x11, 0x60, 7, 0x00, 3, true, true},
        CardAnswers{Adapter::kVgaMono,   28, 50, 25, 0x17, 0x62, 7, 0x00, 7, true, true},
        CardAnswers{Adapter::kMcgaColor, 25, 25, 25, 0x10, 0x00, 3, 0x00, 3, false, false},
        CardAnswers{Adapter::kMcgaMono,  25, 25, 25, 0x16, 0x00, 3, 0x00, 3, false, false}),
    [](const auto& info) { return test::AdapterTestName(info.param.adapter); });

// A mode set with bit 7 keeps the screen on the EGA and later, and says so
// in bit 7 of 0040:0087.
TEST(VideoBiosTest, ModeSetThatKeepsTheScreen) {
  Pc m(With(Adapter::kEgaColor));
  m.pc.PokeWord(FarPtr{kColorSegment, 0}, 0x1E41);
  Registers r;
  // AL=83h is mode 3 with bit 7 set: memory is kept, and bit 7 of 0040:0087 turns 60h into E0h.
  // The plain 03h call that follows clears both the screen and that bit.
  r.ax = 0x0083;
  m.pc.Intr(0x10, r);
  EXPECT_EQ(m.pc.PeekWord(FarPtr{kColorSegment, 0}), 0x1E41);
  EXPECT_EQ(m.pc.Peek(bda::At(bda::kEgaInfo)), 0xE0);
  r.ax = 0x0003;
  m.pc.Intr(0x10, r);
  EXPECT_EQ(m.pc.PeekWord(FarPtr{kColorSegment, 0}), 0x0720);
  EXPECT_EQ(m.pc.Peek(bda::At(bda::kEgaInfo)), 0x60);
}

// The status port beside the CRT controller: display enable comes and goes
// on every read and the vertical retrace shows in one read of twenty, so a
// retrace wait ends after a read or two and, in step, on one retrace read.
TEST(StatusPortTest, RetraceShareAndWaits) {
  for (const Adapter a : {Adapter::kCga, Adapter::kEgaColor, Adapter::kVgaColor,
                          Adapter::kMcgaMono, Adapter::kEgaMono, Adapter::kVgaMono}) {
    SCOPED_TRACE(std::string(TraitsOf(a).name));
    Pc m(With(a));
    Machine& pc = m.pc;
    // The status port sits 6 above the CRTC base.
    const uint16_t status = pc.PeekWord(bda::At(bda::kCrtcPort)) + 6;
    int vertical = 0;
    uint8_t last = pc.In(status);
    // With the read before the loop this makes 2000 reads; at one retrace read in twenty that is
    // 100. Every retrace read also has bit 0 set.
    for (int i = 0; i < 1999; ++i) {
      const uint8_t s = pc.In(status);
      EXPECT_NE(s & 0x01, last & 0x01);
      if (s & 0x08) {
        EXPECT_TRUE(s & 0x01);
        ++vertical;
      }
      last = s;
    }
    EXPECT_EQ(vertical, 100);
    EXPECT_EQ(pc.StatusReads(status), 2000u);

    // This extra read puts the sequence out of step, so the first wait needs one read more.
    pc.In(status);  // out of step: the first wait costs one read more
    uint64_t before = pc.RetraceReads();
    // Each pass imitates a program's retrace wait: stop on a retrace read, keep reading while bit
    // 0 is set, otherwise wait for bit 0 to return. Each wait must finish in fewer than 10 reads.
    for (int word = 0; word < 101; ++word) {
      int reads = 0;
      while (true) {
        uint8_t s = pc.In(status);
        ASSERT_LT(++reads, 10);
        if (s & 0x08) break;
        if (s & 0x01) continue;
        while (!(pc.In(status) & 0x01)) ASSERT_LT(++reads, 10);
        break;
      }
      // The counter is taken after the first, out-of-step wait, so each of the remaining 100 waits
      // must add exactly one retrace read.
      if (word == 0) before = pc.RetraceReads();
    }
    EXPECT_EQ(pc.RetraceReads() - before, 100u);
  }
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
  // CX=2000h sets bit 5 of the start line, which hides the cursor.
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
  // A mode set clears the screen, homes the cursor and restores the mode's default cursor shape.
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
  // Function 0Fh returns the mode in AL, the columns in AH and page 0 in BH, while BL keeps the
  // 34h it was given.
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
        TraitsOf(c.adapter).start_mode == 7 ? port::kMonoModeControl : port::kColorModeControl;
    EXPECT_TRUE(pc.ActiveScreen().blink);
    // 09h has bit 5, the blink-enable bit, clear; 29h sets it again.
    pc.Out(mode_port, 0x09);
    EXPECT_EQ(pc.ActiveScreen().blink, !c.port_switches);
    if (c.port_switches) {
      // The mode-control byte reaches the BIOS data area only on adapters that obey the port.
      EXPECT_EQ(pc.Peek(bda::At(bda::kModeControl)), 0x09);
    }
    pc.Out(mode_port, 0x29);
    EXPECT_TRUE(pc.ActiveScreen().blink);

    Registers r;
    // BL=0 turns blinking off and BL=1 turns it on; older adapters ignore both.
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
    // Function 0Bh with BX=0004h sets border colour 4; adapters without a border keep 0.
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
    // Without a multitasker, function FEh leaves ES:DI as it was given and the machine reports a
    // nil shadow address.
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
    // Writes to the shadow buffer stay off the screen until the FFh call, after which the first
    // and last cells both appear.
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
    // Vector 00h and the other vectors are called with a spread of AX values, and every checked
    // register must come back unchanged.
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
    // An empty value means the call is modelled and must not be recorded.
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
  // A CGA with an 84-key keyboard makes 1A00h and INT 16h 12h calls that are answered by doing
  // nothing.
  profile.keyboard = KeyboardKind::kStandard84;
  Pc m(profile);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << int(c.vector) << " " << c.ax);
    const uint64_t before = m.pc.UnknownCallCount();
    // Every call is made twice: the count grows by 2 for an unknown call, but the list keeps each
    // distinct call once.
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
  // Nine of the cases are unknown and all of them differ, so the list ends with nine entries.
  EXPECT_EQ(m.pc.UnknownCalls().size(), 9u);  // each distinct call once
}

TEST(MemoryTest, AddressesWrapAtOneMebibyte) {
  Memory mem;
  // FFFF:000F is linear FFFF0h+Fh = FFFFFh, so the word's high byte wraps round to 00000h.
  mem.PokeWord(FarPtr{0xFFFF, 0x000F}, 0xBEEF);  // linear FFFFFh, then 00000h
  EXPECT_EQ(mem.PeekLinear(0xFFFFF), 0xEF);
  EXPECT_EQ(mem.PeekLinear(0x00000), 0xBE);
  // FFFF:FFFF would be 10FFEFh, which wraps to 0FFEFh.
  EXPECT_EQ(mem.Peek(FarPtr{0xFFFF, 0xFFFF}), mem.PeekLinear(0x0FFEF));
  mem.PokeDword(FarPtr{0xFFFF, 0x000E}, 0x11223344);
  EXPECT_EQ(mem.PeekDword(FarPtr{0xFFFF, 0x000E}), 0x11223344u);
  // The dword spans FFFFEh to 00001h, and its top byte 11h lands at 00001h.
  EXPECT_EQ(mem.PeekLinear(0x00001), 0x11);

  // Counts far past the top: everything stays inside and nothing crashes.
  mem.Fill(FarPtr{0xFFFF, 0x0000}, 0xFFFFFFFFu, 0xAA);
  EXPECT_EQ(mem.PeekLinear(0x12345), 0xAA);
  mem.Copy(FarPtr{0xF000, 0}, FarPtr{0xFFFF, 0xFFF0}, 0x7FFFFFFFu);
  // 180000h bytes is half as big again as the 1 MiB address space, so the write and the read both
  // wrap more than once.
  std::vector<uint8_t> big(0x180000, 0x55);
  mem.Write(FarPtr{0xFFFF, 0xFFFF}, big);
  mem.Read(FarPtr{0xC000, 0x1234}, big);
  EXPECT_EQ(big[0x17FFFF], 0x55);
}

TEST(MemoryTest, CopyOverlapsAsRepMovsb) {
  Memory mem;
  mem.PokeWord(FarPtr{0x2000, 0}, 0x0720);
  // The copy runs forward one byte at a time, so a destination 2 bytes ahead of the source repeats
  // the first word across all 10 bytes.
  mem.Copy(FarPtr{0x2000, 0}, FarPtr{0x2000, 2}, 8);  // spreads the first word
  for (uint16_t i = 0; i < 10; i += 2) EXPECT_EQ(mem.PeekWord(FarPtr{0x2000, i}), 0x0720);
}

TEST(SpeakerTest, TonesFromTimerAndGate) {
  host::ScriptedHost host;
  Machine pc(Profile{}, host);
  auto sound = [&](uint16_t divisor) {
    // B6h selects timer channel 2 and is followed by the divisor's low and high bytes; 1193182
    // divided by the divisor gives the tone's frequency.
    pc.Out(port::kTimerControl, 0xB6);
    pc.Out(port::kTimerChannel2, divisor & 0xFF);
    pc.Out(port::kTimerChannel2, divisor >> 8);
  };
  sound(1193182 / 800);
  EXPECT_TRUE(pc.speaker().log().empty());  // gate still closed
  // Setting bits 0-1 of the gate port starts the sound.
  pc.Out(port::kSpeakerGate, pc.In(port::kSpeakerGate) | 3);
  pc.Wait(WaitKind::kDelay, 100);
  sound(1193182 / 150);  // a new frequency while sounding: a new tone
  pc.Wait(WaitKind::kDelay, 40);
  pc.Out(port::kSpeakerGate, pc.In(port::kSpeakerGate) & ~3);
  pc.Out(port::kSpeakerGate, 0);  // already silent: nothing more
  ASSERT_EQ(pc.speaker().log().size(), 2u);
  // Each Tone holds a frequency followed by its start and end in milliseconds: 800 Hz from 0 to
  // 100, then 150 Hz from 100 to 140.
  EXPECT_EQ(pc.speaker().log()[0], (Tone{800, 0, 100}));
  EXPECT_EQ(pc.speaker().log()[1], (Tone{150, 100, 140}));
  EXPECT_FALSE(pc.speaker().sounding());
}

}  // namespace
}  // namespace rore::pc
