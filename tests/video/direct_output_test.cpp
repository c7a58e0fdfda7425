#include <gtest/gtest.h>

#include <string>

#include "tests/video/video_fixture.h"
#include "video/direct_output.h"

namespace rore::video::test {
namespace {

using pc::Adapter;

TEST(DirectOutput, ScreenAddressFollowsTheStartupModeExactly) {
  Pc mda(Adapter::kMda);
  EXPECT_EQ(DirectOutput(mda.machine, mda.console).ScreenAddress(), kMonoScreen);
  Pc vga(Adapter::kVgaColor);
  EXPECT_EQ(DirectOutput(vga.machine, vga.console).ScreenAddress(), kColorScreen);

  // Mode 7 with more rows is recorded with the 8x8-font flag: not mode 7.
  Pc tall(Adapter::kVgaMono);
  tall.console.TextMode(pc::Console::kMono | pc::Console::kFont8x8);
  const pc::Console console(tall.machine);
  ASSERT_EQ(console.StartupMode(), pc::Console::kMono | pc::Console::kFont8x8);
  EXPECT_EQ(DirectOutput(tall.machine, console).ScreenAddress(), kColorScreen);
}

TEST(WriteAt, WritesCellsInTheAttributeAndContinuesOnTheNextRow) {
  Pc pc(Adapter::kVgaColor);
  DirectOutput out(pc.machine, pc.console);
  pc.Paint(9);
  std::vector<uint8_t> expect = pc.Bytes(kColorScreen, 4000);
  const std::string text = "Hello";
  // Column 78 of row 3: "Hel" ends row 3, "lo" starts row 4.
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t at = (2 * 80 + 77 + i) * 2;
    expect[at] = static_cast<uint8_t>(text[i]);
    expect[at + 1] = 0x1F;
  }
  out.WriteAt(text, 78, 3, 0x1F);
  out.WriteAt("", 1, 1, 0x4E);
  EXPECT_EQ(pc.Bytes(kColorScreen, 4000), expect);
}

TEST(WriteAt, UsesItsOwnColumnCountAndIgnoresSnowAndShadow) {
  Pc pc(ProfileOf(Adapter::kCga, /*multitasker=*/true));
  pc.machine.PokeWord(pc::bda::At(pc::bda::kColumns), 40);
  DirectOutput out(pc.machine, pc.console);
  EXPECT_EQ(out.Columns(), 40);
  const uint64_t reads = pc.machine.StatusReads(pc::port::kColorStatus);
  out.WriteAt("AB", 40, 2, 0x07);
  EXPECT_EQ(pc.machine.StatusReads(pc::port::kColorStatus), reads);
  // Cell 2 * 40 - 1 = 79 and cell 80: the last cell of screen row 1, the first of row 2.
  EXPECT_EQ(pc.machine.PeekWord(kColorScreen + 79 * 2), 0x0741);
  EXPECT_EQ(pc.machine.PeekWord(kColorScreen + 80 * 2), 0x0742);
}

TEST(WriteAt, NeverWritesOutsideTheTextArea) {
  Pc pc(Adapter::kMda);
  DirectOutput out(pc.machine, pc.console);
  const pc::FarPtr above{0xB800, 0x0000};
  const pc::FarPtr below{0xAFFF, 0x000E};
  pc.machine.PokeWord(above, 0x5678);
  pc.machine.PokeWord(below, 0x1234);
  const std::string long_text(300, 'x');
  out.WriteAt(long_text, 80, 204, 0x70);  // runs over the end of B000:0000-7FFF
  out.WriteAt(long_text, 0, 0, 0x70);     // starts before the screen
  out.WriteAt(long_text, 255, 255, 0x70); // starts past the text area
  EXPECT_EQ(pc.machine.PeekWord(above), 0x5678);
  EXPECT_EQ(pc.machine.PeekWord(below), 0x1234);
  EXPECT_EQ(pc.machine.PeekWord(pc::FarPtr{0xB000, 0x7FFE}), 0x7078);
  // From (0, 0) the first 81 characters lie before the screen; the rest
  // (of at most 255) start at cell 0.
  EXPECT_EQ(pc.machine.PeekWord(kMonoScreen + 2 * (255 - 82)), 0x7078);
  EXPECT_NE(pc.machine.PeekWord(kMonoScreen + 2 * (255 - 81)), 0x7078);
}

}  // namespace
}  // namespace rore::video::test
