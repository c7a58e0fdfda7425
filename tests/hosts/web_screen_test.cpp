#include "hosts/web/web_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/scripted/scripted_host.h"
#include "pc/machine.h"

namespace rore::host {
namespace {

void Put(pc::Machine& pc, int col, int row, uint8_t ch, uint8_t attr = 0x07) {
  const pc::TextScreen s = pc.ActiveScreen();
  pc.PokeWord(s.base + static_cast<uint16_t>(2 * (row * s.columns + col)), static_cast<uint16_t>(attr << 8 | ch));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The live region reads the screen's glyphs as Unicode, line by line.
TEST(WebScreenTest, TheTextIsTheScreensGlyphsWithoutTrailingBlanks) {
  ScriptedHost host;
  pc::Machine pc(pc::Profile{}, host);
  for (int col = 0; col < 80; ++col) Put(pc, col, 0, ' ');
  Put(pc, 0, 0, 0xDA);  // ┌
  Put(pc, 1, 0, 0xC4);  // ─
  Put(pc, 3, 0, 'A');
  Put(pc, 79, 24, 0x1E);  // ▲ in the last cell
  Put(pc, 5, 2, 0x00);    // a NUL cell shows as a blank
  const std::vector<std::string> lines = Lines(ScreenText(pc));
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "┌─ A");
  EXPECT_EQ(lines[24], std::string(79, ' ') + "▲");
  EXPECT_EQ(lines[2].find('\0'), std::string::npos);
}

TEST(WebScreenTest, APointOfThePictureIsInTheCellItShows) {
  struct Case {
    pc::Adapter adapter;
    int x, y;
    std::optional<Cell> cell;  // none over the border and outside the picture
  };
  // VGA: 9x16 cells, a frame of 736x416 dots shown 736x552; CGA: 8x8 cells,
  // 656x216 dots shown 656x492.
  const Case cases[] = {
      {pc::Adapter::kVgaColor, 8, 11, Cell{0, 0}},       // the first cell's first dot
      {pc::Adapter::kVgaColor, 0, 0, std::nullopt},  // the border
      {pc::Adapter::kVgaColor, 102, 85, Cell{10, 3}},    // inside cell (10, 3)
      {pc::Adapter::kVgaColor, 106, 74, Cell{10, 2}},    // the scan line above it
      {pc::Adapter::kVgaColor, 726, 536, Cell{79, 24}},  // the last cell
      {pc::Adapter::kVgaColor, 735, 551, std::nullopt},  // the border: no cell
      {pc::Adapter::kVgaColor, 3, 300, std::nullopt},
      {pc::Adapter::kVgaColor, 5000, -20, std::nullopt},  // outside the picture
      {pc::Adapter::kCga, 8 + 8 * 40, 20, Cell{40, 0}},
      {pc::Adapter::kCga, 8 + 8 * 40 - 1, 465, Cell{39, 24}},
      {pc::Adapter::kCga, 8 + 8 * 40, 480, std::nullopt},  // the border under the last row
  };
  for (const Case& c : cases) {
    const CellSize size = CellFor(c.adapter, 25);
    const PictureSize picture = PictureFor(80 * size.width + 2 * kBorderDots, 25 * size.height + 2 * kBorderDots,
                                           c.adapter, false);
    EXPECT_EQ(CellAt(picture, c.adapter, 25, c.x, c.y), c.cell) << c.x << "," << c.y;
  }
  EXPECT_EQ(CellAt(PictureSize{}, pc::Adapter::kVgaColor, 25, 1, 1), std::nullopt);
}

TEST(WebScreenTest, TheCanvasGetsThePicturesPixelsAsOpaqueRgba) {
  Frame frame{2, 1, {0x123456, 0xABCDEF}};
  const std::vector<uint8_t> rgba = RgbaPicture(frame, {4, 2});
  const std::vector<uint8_t> row{0x12, 0x34, 0x56, 0xFF, 0x12, 0x34, 0x56, 0xFF,
                                 0xAB, 0xCD, 0xEF, 0xFF, 0xAB, 0xCD, 0xEF, 0xFF};
  ASSERT_EQ(rgba.size(), 32u);
  EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 16), row);
  EXPECT_EQ(std::vector<uint8_t>(rgba.begin() + 16, rgba.end()), row);
}

}  // namespace
}  // namespace rore::host
