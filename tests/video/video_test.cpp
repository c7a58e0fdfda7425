/*
 * Tests the video layer. DetectAdapter gives a code with the adapter class in its high byte, from
 * the display-combination service, the EGA info, the CRT controller port and the status port,
 * without writing to memory. Startup fills ToolkitSettings with the screen base, whether it is a
 * multitasker's shadow buffer, snow checking, a fixed 80 by 25 layout, the cursor shape and the
 * keyboard kind. The cell primitives MoveCells, PutCells and FillAttr are checked for what they
 * copy, for one CGA retrace wait per word when snow checking is on, and for staying inside the
 * text area of video memory.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pc/registers.h"
#include "tests/pc/adapter_test_name.h"
#include "tests/video/video_fixture.h"

namespace rore::video::test {
namespace {

using pc::Adapter;

struct DetectCase {
  Adapter adapter;
  uint16_t code;
};

class DetectAdapterTest : public ::testing::TestWithParam<DetectCase> {};

// The low byte tells apart variants of one class, for example 0401h for the monochrome EGA, and
// AdapterClass must equal the high byte.
TEST_P(DetectAdapterTest, GivesTheProfilesCode) {
  Pc pc(GetParam().adapter);
  EXPECT_EQ(pc.video.DetectAdapter(), GetParam().code);
  EXPECT_EQ(pc.video.AdapterClass(), GetParam().code >> 8);
}

INSTANTIATE_TEST_SUITE_P(Profiles, DetectAdapterTest,
                         ::testing::Values(DetectCase{Adapter::kMda, 0x0100},
                                           DetectCase{Adapter::kHercules, 0x0200},
                                           DetectCase{Adapter::kHercules1, 0x0201},
                                           DetectCase{Adapter::kCga, 0x0300},
                                           DetectCase{Adapter::kEgaColor, 0x0400},
                                           DetectCase{Adapter::kEgaMono, 0x0401},
                                           DetectCase{Adapter::kVgaColor, 0x0500},
                                           DetectCase{Adapter::kVgaMono, 0x0501},
                                           DetectCase{Adapter::kMcgaColor, 0x0600},
                                           DetectCase{Adapter::kMcgaMono, 0x0601}),
                         [](const auto& info) { return pc::test::AdapterTestName(info.param.adapter); });

// The display-combination service decides on its active display code alone:
// 0Ch and 0Bh are the MCGA, 07h the monochrome VGA, anything else a VGA.
TEST(DetectAdapter, ActiveDisplayCodeOfTheDisplayCombinationService) {
  const std::pair<uint8_t, uint16_t> cases[] = {
      {0x0C, 0x0600}, {0x0B, 0x0601}, {0x07, 0x0501}, {0x08, 0x0500}, {0x00, 0x0500},
      {0x01, 0x0500}, {0x02, 0x0500}, {0x04, 0x0500}, {0x05, 0x0500}, {0x0A, 0x0500},
      {0x0D, 0x0500}, {0xFF, 0x0500},
  };
  // The same table is run on two different adapter profiles, so only the display code can decide
  // the result.
  for (const Adapter adapter : {Adapter::kVgaColor, Adapter::kMcgaMono}) {
    for (auto [code, expect] : cases) {
      pc::Profile profile = ProfileOf(adapter);
      profile.display_code = code;
      Pc pc(profile);
      EXPECT_EQ(pc.video.DetectAdapter(), expect) << "display code " << int{code};
    }
  }
}

TEST(DetectAdapter, EgaThatIsNotTheActiveDisplayFallsThroughToTheCrtController) {
  Pc pc(Adapter::kEgaColor);
  const pc::FarPtr info = pc::bda::At(pc::bda::kEgaInfo);
  // Setting the inactive bit in the EGA info byte makes detection skip the EGA and use the CRT
  // controller port instead.
  pc.machine.Poke(info, pc.machine.Peek(info) | pc::bda::kEgaInactiveBit);
  EXPECT_EQ(pc.video.DetectAdapter(), 0x0300);  // colour CRT controller at 3D4h

  // With the monochrome CRT controller the status port decides: the EGA's
  // status port keeps bit 7 still, as an MDA's does.
  pc.machine.PokeWord(pc::bda::At(pc::bda::kCrtcPort), pc::port::kMonoCrtcIndex);
  // With the mono CRT controller port, only the class is compared, because the status port gives
  // an MDA for this EGA.
  EXPECT_EQ(pc.video.DetectAdapter() >> 8, kMda);
}

// The BIOS data area and both screen areas are compared byte for byte before and after detection.
TEST(DetectAdapter, ChangesNothing) {
  Pc pc(Adapter::kHercules);
  const auto bda = pc.Bytes(pc::bda::At(0), 256);
  const auto screen = pc.Bytes(kColorScreen, 4000);
  const auto mono = pc.Bytes(kMonoScreen, 4000);
  pc.video.DetectAdapter();
  EXPECT_EQ(pc.Bytes(pc::bda::At(0), 256), bda);
  EXPECT_EQ(pc.Bytes(kColorScreen, 4000), screen);
  EXPECT_EQ(pc.Bytes(kMonoScreen, 4000), mono);
}

TEST(GetVideoMode, ReadsTheBiosMode) {
  Pc vga(Adapter::kVgaColor);
  // Mode 3 on the colour VGA, mode 7 on the MDA.
  EXPECT_EQ(vga.video.GetVideoMode(), 3);
  Pc mda(Adapter::kMda);
  EXPECT_EQ(mda.video.GetVideoMode(), 7);
}

struct StartupCase {
  std::string name;
  Adapter adapter;
  bool multitasker;
  pc::FarPtr base;  // nil: the multitasker's shadow buffer
  bool snow;
};

class StartupTest : public ::testing::TestWithParam<StartupCase> {};

// Whatever the adapter, the layout is 80 columns, 25 rows and 160 bytes per row.
TEST_P(StartupTest, FillsTheVideoSettings) {
  const StartupCase& c = GetParam();
  Pc pc(ProfileOf(c.adapter, c.multitasker));
  const ToolkitSettings& s = pc.video.settings;
  if (c.multitasker) {
    // With a multitasker, the base is whatever shadow buffer the machine reports, and it must not
    // be nil.
    EXPECT_EQ(s.VideoBase, pc.machine.ShadowBufferAddress());
    EXPECT_FALSE(s.VideoBase.IsNil());
  } else {
    EXPECT_EQ(s.VideoBase, c.base);
  }
  EXPECT_EQ(s.ShadowBuffer, c.multitasker);
  EXPECT_EQ(s.SnowCheck, c.snow);
  EXPECT_EQ(s.ScreenCols, 80);
  EXPECT_EQ(s.ScreenRows, 25);
  EXPECT_EQ(s.RowBytes, 160);
}

// B000:8000 is the same memory as B800:0000 (B0000h + 8000h = B8000h); the toolkit names the
// colour screen this way.
constexpr pc::FarPtr kMonoBase{0xB000, 0x0000};
constexpr pc::FarPtr kColorBase{0xB000, 0x8000};

INSTANTIATE_TEST_SUITE_P(
    Profiles, StartupTest,
    ::testing::Values(StartupCase{"Mda", Adapter::kMda, false, kMonoBase, false},
                      StartupCase{"Hercules", Adapter::kHercules, false, kMonoBase, false},
                      StartupCase{"Cga", Adapter::kCga, false, kColorBase, true},
                      StartupCase{"EgaColor", Adapter::kEgaColor, false, kColorBase, false},
                      StartupCase{"EgaMono", Adapter::kEgaMono, false, kMonoBase, false},
                      StartupCase{"Vga", Adapter::kVgaColor, false, kColorBase, false},
                      StartupCase{"VgaMono", Adapter::kVgaMono, false, kMonoBase, false},
                      StartupCase{"Mcga", Adapter::kMcgaColor, false, kColorBase, false},
                      StartupCase{"CgaMultitasker", Adapter::kCga, true, {}, false},
                      StartupCase{"VgaMultitasker", Adapter::kVgaColor, true, {}, false}),
    [](const auto& info) { return info.param.name; });

// Mode 7 in the BIOS data area before Startup gives the mono base even on colour adapters.
TEST(Startup, Mode7PutsVideoBaseAtB000WhateverTheAdapter) {
  for (Adapter a : {Adapter::kCga, Adapter::kVgaColor, Adapter::kEgaColor}) {
    Pc pc(ProfileOf(a), /*startup=*/false);
    pc.machine.Poke(pc::bda::At(pc::bda::kVideoMode), 7);
    pc.video.Startup();
    EXPECT_EQ(pc.video.settings.VideoBase, kMonoBase) << static_cast<int>(a);
  }
}

// Any change of ES or DI in the multitasker's reply means a shadow buffer,
// even a reply naming the screen's own memory another way; a reply that
// gives back exactly what was passed means none.
TEST(Startup, ShadowBufferReplies) {
  struct Case {
    const char* what;
    Adapter adapter;
    pc::FarPtr reply;
    bool shadow;
  };
  const Case cases[] = {
      {"B800:0000 for B000:8000 on a CGA", Adapter::kCga, {0xB800, 0x0000}, true},
      {"B800:0000 for B000:8000 on a VGA", Adapter::kVgaColor, {0xB800, 0x0000}, true},
      {"same segment, another offset", Adapter::kVgaColor, {0xB000, 0x9000}, true},
      {"B000:0000 back in mode 7", Adapter::kMda, {0xB000, 0x0000}, false},
      {"B000:8000 back in a colour mode", Adapter::kCga, {0xB000, 0x8000}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::Profile profile = ProfileOf(c.adapter, /*multitasker=*/true);
    profile.shadow_buffer = c.reply;
    Pc pc(profile);
    const ToolkitSettings& s = pc.video.settings;
    EXPECT_EQ(s.ShadowBuffer, c.shadow);
    if (c.shadow) {
      // With a shadow buffer, the reply becomes the base and snow checking is off, even on a CGA.
      EXPECT_EQ(s.VideoBase, c.reply);
      EXPECT_FALSE(s.SnowCheck);
    } else {
      // Without one, the base is the adapter's usual one, and only the CGA checks for snow.
      EXPECT_EQ(s.VideoBase, c.adapter == Adapter::kMda ? kMonoBase : kColorBase);
      EXPECT_EQ(s.SnowCheck, c.adapter == Adapter::kCga);
    }
  }
}

TEST(Startup, TakesTheCursorShapeAndKeyboardTypeFromTheBiosDataArea) {
  for (const bool enhanced : {true, false}) {
    pc::Profile profile = ProfileOf(Adapter::kVgaColor);
    profile.keyboard =
        enhanced ? pc::KeyboardKind::kEnhanced101 : pc::KeyboardKind::kStandard84;
    Pc pc(profile, /*startup=*/false);
    // The cursor word is written before Startup, which copies it unchanged into StartCursor.
    pc.machine.PokeWord(pc::bda::At(pc::bda::kCursorShape), 0x0B0C);
    pc.video.Startup();
    EXPECT_EQ(pc.video.settings.StartCursor, 0x0B0C);
    EXPECT_EQ(pc.video.settings.EnhancedKbd, enhanced);
  }
}

// --- The cell primitives -------------------------------------------------

TEST(MoveCells, CopiesWordsBothWaysAndZeroCopiesNothing) {
  Pc pc(Adapter::kVgaColor);
  pc.Paint(1);
  const pc::FarPtr buffer{0x2000, 0};
  // The source comes first: 80 cells (160 bytes) from column 1, row 2 are copied to the buffer.
  pc.video.MoveCells(pc.video.CellAddress(1, 2), buffer, 80);
  EXPECT_EQ(pc.Bytes(buffer, 160), pc.Bytes(pc.video.CellAddress(1, 2), 160));

  const auto before = pc.Bytes(kColorScreen, 4000);
  // A count of 0 for either primitive leaves the screen unchanged.
  pc.video.MoveCells(buffer, pc.video.CellAddress(1, 1), 0);
  pc.video.PutCells(buffer, pc.video.CellAddress(1, 1), 0);
  EXPECT_EQ(pc.Bytes(kColorScreen, 4000), before);

  pc.video.PutCells(buffer, pc.video.CellAddress(1, 5), 3);
  EXPECT_EQ(pc.Bytes(pc.video.CellAddress(1, 5), 6), pc.Bytes(buffer, 6));
  // Cell (4, 5) lies at (5 - 1) * 160 + (4 - 1) * 2 = 646, just past the three cells copied to
  // (1..3, 5).
  const size_t after_run = 4 * 160 + 3 * 2;  // cell (4, 5) stays
  EXPECT_EQ(pc.Bytes(pc.video.CellAddress(4, 5), 2),
            std::vector<uint8_t>(before.begin() + after_run, before.begin() + after_run + 2));
}

// Counts retrace waits on the CGA status port around `run`.
template <typename F>
uint64_t RetraceWaits(Pc& pc, F run) {
  // The counter is read before and after `run`, so only the waits made by `run` are counted.
  const uint64_t before = pc.machine.RetraceReads();
  run();
  return pc.machine.RetraceReads() - before;
}

TEST(SnowCheck, OneRetraceWaitPerWordOrAttributeOnCga) {
  Pc pc(Adapter::kCga);
  ASSERT_TRUE(pc.video.settings.SnowCheck);
  const pc::FarPtr buffer{0x2000, 0};
  const std::vector<uint16_t> cells(37, 0x1741);
  // One wait per word copied: 120 cells give 120 waits, and 55 give 55.
  EXPECT_EQ(RetraceWaits(pc, [&] { pc.video.MoveCells(kColorScreen, buffer, 120); }), 120u);
  EXPECT_EQ(RetraceWaits(pc, [&] { pc.video.PutCells(buffer, kColorScreen, 55); }), 55u);
  EXPECT_EQ(RetraceWaits(pc, [&] { pc.video.PutCells(cells, kColorScreen); }), 37u);
  // FillAttr waits once per attribute: 90 cells from row 3, column 1 fill all 80 cells of row 3
  // and 10 of row 4, ending at (10, 4), which the last line checks.
  EXPECT_EQ(RetraceWaits(pc, [&] { pc.video.FillAttr(90, 3, 1, 0x1E); }), 90u);
  // Interrupts must be enabled again after the waits.
  EXPECT_TRUE(pc.machine.InterruptsEnabled());
  EXPECT_EQ(pc.machine.Peek(pc.video.CellAddress(10, 4) + 1), 0x1E);
}

// The retrace wait reads the CGA status port: a vertical retrace (bit 3)
// lets the access through; a horizontal retrace already under way (bit 0
// alone) may be about to end, so the port is looked at again from the start;
// with neither, the wait reads on until bit 0 comes.
TEST(SnowCheck, RetraceWaitFollowsTheStatusBits) {
  struct Case {
    const char* what;
    std::vector<uint8_t> cycle;  // what 3DAh reads, over and over
    uint64_t reads_per_word;
  };
  // Reads per word worked through: {01h, 08h} reads 01h, starts again, then passes on 08h, so 2
  // reads. {01h, 00h, 00h, 01h} reads 01h, starts again, reads on through two 00h and passes on
  // 01h, so 4 reads.
  const Case cases[] = {
      {"horizontal retrace under way, then vertical", {0x01, 0x08}, 2},
      {"horizontal retrace under way, display, then horizontal", {0x01, 0x00, 0x00, 0x01}, 4},
      {"display active until a horizontal retrace", {0x00, 0x00, 0x00, 0x01}, 4},
      {"vertical retrace at once", {0x08}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::Profile profile = ProfileOf(Adapter::kCga);
    profile.cga_status_cycle = c.cycle;
    Pc pc(profile, /*startup=*/false);
    pc.video.Startup();
    ASSERT_TRUE(pc.video.settings.SnowCheck);
    // Start every primitive at the beginning of the cycle.
    auto align = [&] {
      // Each primitive starts at the beginning of the cycle. In every case the reads per word
      // equal the cycle length, so each following word also starts aligned.
      while (pc.machine.StatusReads(pc::port::kColorStatus) % c.cycle.size() != 0) {
        pc.machine.In(pc::port::kColorStatus);
      }
    };
    auto reads = [&](auto run) {
      align();
      const uint64_t before = pc.machine.StatusReads(pc::port::kColorStatus);
      run();
      return pc.machine.StatusReads(pc::port::kColorStatus) - before;
    };
    const pc::FarPtr buffer{0x2000, 0};
    const std::vector<uint16_t> cells(3, 0x1741);
    EXPECT_EQ(reads([&] { pc.video.MoveCells(kColorScreen, buffer, 3); }), 3 * c.reads_per_word);
    EXPECT_EQ(reads([&] { pc.video.PutCells(buffer, kColorScreen, 3); }), 3 * c.reads_per_word);
    EXPECT_EQ(reads([&] { pc.video.PutCells(cells, kColorScreen); }), 3 * c.reads_per_word);
    EXPECT_EQ(reads([&] { pc.video.FillAttr(3, 1, 1, 0x1E); }), 3 * c.reads_per_word);
  }
}

// A VGA does not check for snow, so 2000-cell runs must not read the status port at all.
TEST(SnowCheck, NoStatusReadsWhenOff) {
  Pc pc(Adapter::kVgaColor);
  const pc::FarPtr buffer{0x2000, 0};
  const uint64_t reads = pc.machine.StatusReads(pc::port::kColorStatus);
  pc.video.MoveCells(kColorScreen, buffer, 2000);
  pc.video.PutCells(buffer, kColorScreen, 2000);
  pc.video.FillAttr(2000, 1, 1, 0x70);
  EXPECT_EQ(pc.machine.StatusReads(pc::port::kColorStatus), reads);
}

// One FillAttr run: the count and the starting row and column.
struct FillCase {
  std::string name;
  uint16_t count;
  uint8_t row;
  uint16_t col;
  // The cells, as (col, row), whose attribute becomes 5Ah; every other
  // attribute and every character stays.
  std::vector<std::pair<int, int>> recoloured;
};

class FillAttrTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillAttrTest, RecoloursExactlyTheRun) {
  const FillCase& c = GetParam();
  // Run on a VGA and on a snow-checking CGA, the same attributes must change.
  for (Adapter a : {Adapter::kVgaColor, Adapter::kCga}) {
    Pc pc(a);
    pc.Paint(3);
    std::vector<uint8_t> expect = pc.Bytes(kColorScreen, 4000);
    // The attribute byte of 1-based cell (col, row) is at (row - 1) * 160 + (col - 1) * 2 + 1.
    for (auto [col, row] : c.recoloured) expect[(row - 1) * 160 + (col - 1) * 2 + 1] = 0x5A;
    pc.video.FillAttr(c.count, c.row, c.col, 0x5A);
    EXPECT_EQ(pc.Bytes(kColorScreen, 4000), expect);
  }
}

// PastRowEnd wraps from columns 79 and 80 of row 7 to columns 1 and 2 of row 8. LastCell is cell
// 1999, the screen's last.
INSTANTIATE_TEST_SUITE_P(
    Runs, FillAttrTest,
    ::testing::Values(FillCase{"CountZero", 0, 5, 10, {}},
                      FillCase{"WithinRow", 3, 2, 4, {{4, 2}, {5, 2}, {6, 2}}},
                      FillCase{"PastRowEnd", 4, 7, 79, {{79, 7}, {80, 7}, {1, 8}, {2, 8}}},
                      FillCase{"LastCell", 1, 25, 80, {{80, 25}}}),
    [](const auto& info) { return info.param.name; });

TEST(FillAttr, NeverWritesPastTheTextAreaOfVideoMemory) {
  Pc pc(Adapter::kVgaColor);
  // Mark the bytes just around the colour text area (B800:0000-7FFF).
  const pc::FarPtr below{0xB000, 0x7FFE};
  const pc::FarPtr above{0xC000, 0x0000};
  pc.machine.PokeWord(below, 0x1234);
  pc.machine.PokeWord(above, 0x5678);
  // 65535 cells from (1, 1) would reach far past C000:0000, so the writes must stop at B800:7FFF.
  pc.video.FillAttr(0xFFFF, 1, 1, 0x4F);        // 64 KiB worth of attributes
  pc.video.FillAttr(0xFFFF, 255, 0xFFFF, 0x4F); // starts far beyond the area
  pc.video.FillAttr(3, 0, 0, 0x4F);             // row and column 0: before the screen
  EXPECT_EQ(pc.machine.PeekWord(below), 0x1234);
  EXPECT_EQ(pc.machine.PeekWord(above), 0x5678);
  // The first fill reaches the area's very last byte.
  EXPECT_EQ(pc.machine.Peek(pc::FarPtr{0xB800, 0x7FFF}), 0x4F);  // the area's last cell
}

TEST(PutCells, NeverWritesPastTheScreenMemory) {
  Pc pc(Adapter::kVgaColor);
  const pc::FarPtr above{0xC000, 0x0000};
  pc.machine.PokeWord(above, 0x5678);
  // From B800:7FF0 only 8 cells remain before C000:0000, so the run of 65535 cells and the run of
  // 100 cells must both stop there.
  pc.video.PutCells(pc::FarPtr{0x2000, 0}, pc::FarPtr{0xB800, 0x7FF0}, 0xFFFF);
  pc.video.MoveCells(pc::FarPtr{0x2000, 0}, pc::FarPtr{0xB800, 0x7FF0}, 100);
  EXPECT_EQ(pc.machine.PeekWord(above), 0x5678);
}

}  // namespace
}  // namespace rore::video::test
