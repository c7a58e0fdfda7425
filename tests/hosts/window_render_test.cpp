#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

#include "program/program.h"
#include "hosts/window/console_font.h"
#include "hosts/scripted/scripted_host.h"
#include "hosts/window/window_render.h"
#include "pc/adapter_traits.h"
#include "pc/bios_services.h"
#include "pc/cp437.h"
#include "pc/key_codes.h"
#include "pc/machine.h"

namespace rore::host {
namespace {

constexpr BlinkPhase kBothOn{true, true};
constexpr uint32_t kBlack = 0x000000;

// Loads the system's console fonts once; tests skip without them.
const FontSet* Fonts() {
  static const std::optional<FontSet> fonts = [] {
    std::string error;
    return LoadConsoleFonts(kConsoleFontDir, error);
  }();
  return fonts ? &*fonts : nullptr;
}

// One font file as the system has it, for the glyphs a test expects.
std::optional<PsfFont> FontFile(const std::string& name) {
  std::string error;
  return LoadPsf(std::string(kConsoleFontDir) + "/" + name, error);
}

void Int10(pc::Machine& pc, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  pc::Registers r;
  r.ax = ax, r.bx = bx, r.cx = cx, r.dx = dx;
  pc.Intr(pc::bios::kVideoInt, r);
}

pc::Profile ProfileOf(pc::Adapter adapter) {
  pc::Profile p;
  p.adapter = adapter;
  return p;
}

class WindowRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fonts_ = Fonts();
    if (fonts_ == nullptr) GTEST_SKIP() << "no console fonts in " << kConsoleFontDir << " (console-setup-linux)";
  }

  // Puts a character and attribute at a 0-based cell of the active screen.
  static void Put(pc::Machine& pc, int col, int row, uint8_t ch, uint8_t attr) {
    const pc::TextScreen s = pc.ActiveScreen();
    pc.PokeWord(s.base + static_cast<uint16_t>(2 * (row * s.columns + col)), static_cast<uint16_t>(attr << 8 | ch));
  }

  // Checks a cell's pixels against `glyph` (rows of 8 dots) drawn in fg on bg;
  // the ninth dot, where there is one, repeats the eighth only for C0h-DFh.
  static void ExpectCell(const Frame& f, CellSize cell, int col, int row, std::span<const uint8_t> glyph,
                         uint8_t ch, uint32_t fg, uint32_t bg, const std::string& what) {
    const int x0 = kBorderDots + col * cell.width, y0 = kBorderDots + row * cell.height;
    int wrong = 0;
    for (int line = 0; line < cell.height; ++line) {
      const uint8_t bits = line < static_cast<int>(glyph.size()) ? glyph[static_cast<size_t>(line)] : 0;
      for (int dot = 0; dot < cell.width; ++dot) {
        const bool on = dot < 8 ? ((bits >> (7 - dot)) & 1) != 0 : (ch >= 0xC0 && ch <= 0xDF && (bits & 1));
        if (f.At(x0 + dot, y0 + line) != (on ? fg : bg)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << what << ": cell (" << col << ", " << row << ") code " << int(ch);
  }

  const FontSet* fonts_ = nullptr;
  ScriptedHost host_;
};

TEST_F(WindowRenderTest, TheFormsFirstRowShowsTheFontsGlyphsInItsColours) {
  const std::optional<PsfFont> file = FontFile("FullGreek-VGA16.psf.gz");
  ASSERT_TRUE(file);
  // The program in a fresh directory, pictured at its first key read; then End.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("rore-window-render-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  pc::Machine pc(pc::Profile{}, host_);
  Frame frame;
  std::vector<std::pair<uint8_t, uint8_t>> first_row;  // character, attribute
  host_.on_wait = [&](pc::Machine& m, pc::WaitKind kind) {
    if (kind != pc::WaitKind::kKeyRead || !frame.pixels.empty()) return;
    frame = RenderScreen(m, *fonts_, kBothOn, Phosphor::kGreen);
    for (int col = 1; col <= 80; ++col) first_row.emplace_back(CharAt(m, col, 1), AttrAt(m, col, 1));
  };
  host_.Type(pc::key::kGreyEnd);
  program::RunProgram(pc);
  std::filesystem::current_path(before);
  std::filesystem::remove_all(dir);
  ASSERT_FALSE(frame.pixels.empty());

  // VGA: 9x16 cells inside the border.
  ASSERT_EQ(frame.width, 80 * 9 + 2 * kBorderDots);
  ASSERT_EQ(frame.height, 25 * 16 + 2 * kBorderDots);
  const CellSize cell{9, 16};
  std::string text;
  for (int col = 0; col < 80; ++col) {
    const auto [ch, attr] = first_row[static_cast<size_t>(col)];
    text += static_cast<char>(ch);
    const auto glyph = file->GlyphOf(pc::kCp437[ch]);
    ASSERT_TRUE(glyph) << "code " << int(ch);
    ExpectCell(frame, cell, col, 0, *glyph, ch, PaletteColour(attr & 0x0F), PaletteColour((attr >> 4) & 0x07),
               "first row");
  }
  // The frame's corner and the title: line drawing joins across the ninth dot.
  EXPECT_EQ(static_cast<uint8_t>(text[0]), 0xDA) << text;
  EXPECT_NE(text.find("RORERO"), std::string::npos) << text;
  const int line_y = kBorderDots + 7;  // the horizontal line's scan line in 0C4h
  EXPECT_EQ(frame.At(kBorderDots + 9 + 8, line_y), frame.At(kBorderDots + 9 + 7, line_y));
}

// The driver's text pointer inverts its cell's attribute (XOR 77h) while it
// is shown, and leaves the screen's memory as it is.
TEST_F(WindowRenderTest, TheShownMousePointerInvertsItsCell) {
  pc::Machine pc(pc::Profile{}, host_);
  Put(pc, 10, 3, 'A', 0x1E);  // yellow on blue
  pc.mouse().MoveToCell(10, 3);
  const Frame hidden = RenderScreen(pc, *fonts_, kBothOn, Phosphor::kGreen);
  pc::Registers r;
  r.ax = 0x0001;  // show the pointer
  pc.Intr(pc::bios::kMouseInt, r);
  ASSERT_TRUE(pc.mouse().PointerShown());
  const Frame shown = RenderScreen(pc, *fonts_, kBothOn, Phosphor::kGreen);
  const CellSize cell{9, 16};
  const auto glyph = fonts_->font16.Glyph('A');
  ExpectCell(hidden, cell, 10, 3, glyph, 'A', PaletteColour(0x0E), PaletteColour(0x01), "pointer hidden");
  ExpectCell(shown, cell, 10, 3, glyph, 'A', PaletteColour(0x0E ^ 0x07), PaletteColour(0x01 ^ 0x07), "pointer");
  EXPECT_EQ(AttrAt(pc, 11, 4), 0x1E);
  // Only that cell differs.
  int differing = 0;
  for (size_t i = 0; i < shown.pixels.size(); ++i) differing += shown.pixels[i] != hidden.pixels[i];
  EXPECT_GT(differing, 0);
  EXPECT_LE(differing, cell.width * cell.height);
}

TEST_F(WindowRenderTest, BitSevenBlinksInBothPhasesOrGivesABrightBackground) {
  struct Case {
    pc::Adapter adapter;
    bool blink_mode;
    bool text_on;
    uint32_t fg, bg;
  };
  // 9Eh: yellow on blue with bit 7; with blink off, yellow on light blue.
  const uint32_t yellow = 0xFFFF55, blue = 0x0000AA, light_blue = 0x5555FF;
  const Case cases[] = {
      {pc::Adapter::kVgaColor, true, true, yellow, blue},
      {pc::Adapter::kVgaColor, true, false, blue, blue},
      {pc::Adapter::kVgaColor, false, true, yellow, light_blue},
      {pc::Adapter::kVgaColor, false, false, yellow, light_blue},
      {pc::Adapter::kCga, true, false, blue, blue},
      {pc::Adapter::kCga, false, false, yellow, light_blue},
  };
  for (const Case& c : cases) {
    pc::Machine pc(ProfileOf(c.adapter), host_);
    if (!c.blink_mode) {
      if (c.adapter == pc::Adapter::kCga) pc.Out(pc::port::kColorModeControl, 0x09);  // blink bit clear
      else Int10(pc, 0x1003, 0x0000);
    }
    Int10(pc, 0x0100, 0, 0x2000);  // no cursor
    Put(pc, 5, 3, 'A', 0x9E);
    const Frame f = RenderScreen(pc, *fonts_, BlinkPhase{c.text_on, true}, Phosphor::kGreen);
    const CellSize cell = CellFor(c.adapter, 25);
    ExpectCell(f, cell, 5, 3, fonts_->ForHeight(cell.height).Glyph('A'), 'A', c.fg, c.bg,
               "blink " + std::to_string(c.blink_mode) + " phase " + std::to_string(c.text_on));
  }
}

TEST_F(WindowRenderTest, TheBorderShowsTheOverscanColourWhereTheCardHasOne) {
  struct Case {
    pc::Adapter adapter;
    uint32_t border;
  };
  const Case cases[] = {
      {pc::Adapter::kVgaColor, 0xAA5500},  // colour 6: the CGA's brown, not dark yellow
      {pc::Adapter::kMcgaColor, 0xAA5500},
      {pc::Adapter::kCga, 0xAA5500},
      {pc::Adapter::kEgaColor, kBlack},
      {pc::Adapter::kMda, kBlack},
  };
  for (const Case& c : cases) {
    pc::Machine pc(ProfileOf(c.adapter), host_);
    Int10(pc, 0x0B00, 0x0006);
    const Frame f = RenderScreen(pc, *fonts_, kBothOn, Phosphor::kGreen);
    for (const auto& [x, y] : {std::pair{0, 0}, {f.width - 1, f.height - 1}, {kBorderDots - 1, f.height / 2},
                              {f.width / 2, kBorderDots - 1}}) {
      EXPECT_EQ(f.At(x, y), c.border) << "adapter " << int(c.adapter) << " at " << x << "," << y;
    }
    if (c.border != kBlack) {
      EXPECT_EQ(f.At(kBorderDots, kBorderDots), kBlack) << "the text area starts inside the border";
    }
  }
}

TEST_F(WindowRenderTest, CursorScanLinesFollowTheCardsRules) {
  struct Case {
    pc::Adapter adapter;
    uint16_t shape;
    int height;
    uint32_t lines;
  };
  const auto span = [](int from, int to) {
    uint32_t bits = 0;
    for (int i = from; i <= to; ++i) bits |= 1u << i;
    return bits;
  };
  const Case cases[] = {
      {pc::Adapter::kVgaColor, 0x0607, 16, span(13, 14)},  // overwrite: the underline, scaled
      {pc::Adapter::kVgaColor, 0x0207, 16, span(4, 15)},   // insert: the tall block
      {pc::Adapter::kVgaColor, 0x0007, 16, span(0, 15)},
      {pc::Adapter::kVgaColor, 0x0C0D, 16, span(12, 13)},  // already in the cell's own lines
      {pc::Adapter::kVgaColor, 0x0607, 8, span(6, 7)},     // 50 rows: 8-line cells
      {pc::Adapter::kEgaColor, 0x0607, 14, span(11, 12)},
      {pc::Adapter::kCga, 0x0607, 8, span(6, 7)},
      {pc::Adapter::kMda, 0x0B0C, 14, span(11, 12)},
      {pc::Adapter::kMda, 0x020C, 14, span(2, 12)},
      {pc::Adapter::kCga, 0x0601, 8, span(6, 7) | span(0, 1)},  // the 6845 wraps round
      {pc::Adapter::kVgaColor, 0x0601, 16, 0},                  // the VGA shows none
      {pc::Adapter::kVgaColor, 0x2607, 16, 0},                  // bit 5: hidden
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CursorLines(c.adapter, c.shape, c.height), c.lines)
        << "adapter " << int(c.adapter) << " shape " << std::hex << c.shape;
  }
}

TEST_F(WindowRenderTest, TheCursorIsDrawnInOverwriteAndInsertShapeAndBlinks) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("rore-window-cursor-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  pc::Machine pc(pc::Profile{}, host_);
  // The Editor Name field (row 12) is edited with the line editor: first in
  // overwrite mode, then Ins switches to insert.
  std::vector<std::pair<Frame, pc::TextScreen>> shots;
  host_.on_wait = [&](pc::Machine& m, pc::WaitKind kind) {
    if (kind == pc::WaitKind::kKeyRead) shots.emplace_back(RenderScreen(m, *fonts_, kBothOn, Phosphor::kGreen), m.ActiveScreen());
  };
  for (int i = 0; i < 8; ++i) host_.Type(pc::key::kGreyDown);
  host_.Type(pc::key::kEnter);
  host_.Type(pc::key::kGreyIns);
  host_.Type(pc::key::kEsc);
  host_.Type(pc::key::kGreyEnd);
  program::RunProgram(pc);
  std::filesystem::current_path(before);
  std::filesystem::remove_all(dir);

  // The lines of the cursor's cell drawn in its colour, at the ninth dot
  // (blank in a letter cell); line 0 lies outside both shapes.
  const auto lit_lines = [](const Frame& f, const pc::TextScreen& s) {
    const int x = kBorderDots + (s.cursor & 0xFF) * 9 + 8, y0 = kBorderDots + (s.cursor >> 8) * 16;
    uint32_t lines = 0;
    for (int line = 0; line < 16; ++line) {
      if (f.At(x, y0 + line) != f.At(x, y0)) lines |= 1u << line;
    }
    return lines;
  };
  constexpr uint16_t kOverwrite = 0x0607, kInsert = 0x0207;
  constexpr uint32_t kUnderline = 0x6000, kBlock = 0xFFF0;  // lines 13-14, lines 4-15
  // Ins turns one shape into the other between two key reads in the editor.
  size_t at = 0;
  while (at + 1 < shots.size() &&
         !((shots[at].second.cursor_shape == kOverwrite && shots[at + 1].second.cursor_shape == kInsert) ||
           (shots[at].second.cursor_shape == kInsert && shots[at + 1].second.cursor_shape == kOverwrite))) {
    ++at;
  }
  ASSERT_LT(at + 1, shots.size()) << "Ins never changed the cursor";
  for (const auto& [frame, screen] : {shots[at], shots[at + 1]}) {
    EXPECT_EQ(screen.cursor >> 8, 11) << "the Editor Name field";
    EXPECT_EQ(lit_lines(frame, screen), screen.cursor_shape == kOverwrite ? kUnderline : kBlock);
  }

  // The cursor's off phase draws the plain cell.
  pc::Machine still(pc::Profile{}, host_);
  Int10(still, 0x0200, 0, 0, 0x0305);
  Int10(still, 0x0100, 0, 0x0607);
  const Frame on = RenderScreen(still, *fonts_, BlinkPhase{true, true}, Phosphor::kGreen);
  const Frame off = RenderScreen(still, *fonts_, BlinkPhase{true, false}, Phosphor::kGreen);
  EXPECT_EQ(lit_lines(on, still.ActiveScreen()), kUnderline);
  EXPECT_EQ(lit_lines(off, still.ActiveScreen()), 0u);
}

TEST_F(WindowRenderTest, FiftyAndFortyThreeRowsUseTheEightLineFont) {
  const std::optional<PsfFont> file = FontFile("Uni2-VGA8.psf.gz");
  ASSERT_TRUE(file);
  struct Case {
    pc::Adapter adapter;
    int rows;
    int cell_width;
  };
  // (The MCGA loads the 8x8 font without leaving its 25 rows.)
  for (const Case& c : {Case{pc::Adapter::kVgaColor, 50, 9}, Case{pc::Adapter::kEgaColor, 43, 8}}) {
    pc::Machine pc(ProfileOf(c.adapter), host_);
    Int10(pc, 0x0003);
    Int10(pc, 0x1112);  // the 8x8 font
    ASSERT_EQ(pc.ActiveScreen().rows, c.rows);
    Int10(pc, 0x0100, 0, 0x2000);
    const std::string text = "Row\x9A\xC4\xCD";
    for (size_t i = 0; i < text.size(); ++i) Put(pc, 70 + static_cast<int>(i), c.rows - 1, static_cast<uint8_t>(text[i]), 0x1F);
    const Frame f = RenderScreen(pc, *fonts_, kBothOn, Phosphor::kGreen);
    EXPECT_EQ(f.width, 80 * c.cell_width + 2 * kBorderDots);
    EXPECT_EQ(f.height, c.rows * 8 + 2 * kBorderDots);
    for (size_t i = 0; i < text.size(); ++i) {
      const uint8_t ch = static_cast<uint8_t>(text[i]);
      const auto glyph = file->GlyphOf(pc::kCp437[ch]);
      ASSERT_TRUE(glyph);
      ExpectCell(f, CellSize{c.cell_width, 8}, 70 + static_cast<int>(i), c.rows - 1, *glyph, ch, 0xFFFFFF, 0x0000AA,
                 "last row of " + std::to_string(c.rows));
    }
  }
}

TEST_F(WindowRenderTest, MonochromeAttributesGlowInThePhosphorsColour) {
  struct Case {
    uint8_t attr;
    Phosphor phosphor;
    uint32_t fg, bg;
    bool underline;
  };
  const uint32_t green = 0x1AAA3A, bright_green = 0x5CFF7A, amber = 0xC07800;
  const Case cases[] = {
      {0x07, Phosphor::kGreen, green, kBlack, false},
      {0x0F, Phosphor::kGreen, bright_green, kBlack, false},
      {0x70, Phosphor::kGreen, kBlack, green, false},
      {0x01, Phosphor::kGreen, green, kBlack, true},
      {0x00, Phosphor::kGreen, kBlack, kBlack, false},
      {0x07, Phosphor::kAmber, amber, kBlack, false},
  };
  for (const Case& c : cases) {
    pc::Machine pc(ProfileOf(pc::Adapter::kMda), host_);
    Int10(pc, 0x0100, 0, 0x2000);
    Put(pc, 0, 0, 'M', c.attr);
    const Frame f = RenderScreen(pc, *fonts_, kBothOn, c.phosphor);
    // The glyph from the 14-line font; the underline is scan line 12.
    std::vector<uint8_t> glyph(fonts_->font14.Glyph('M').begin(), fonts_->font14.Glyph('M').end());
    if (c.underline) glyph[12] = 0xFF;
    for (int line = 0; line < 14; ++line) {
      for (int dot = 0; dot < 9; ++dot) {
        const bool on = dot < 8 ? ((glyph[static_cast<size_t>(line)] >> (7 - dot)) & 1) != 0 : c.underline && line == 12;
        ASSERT_EQ(f.At(kBorderDots + dot, kBorderDots + line), on ? c.fg : c.bg)
            << "attribute " << std::hex << int(c.attr) << std::dec << " line " << line << " dot " << dot;
      }
    }
  }
}

TEST(WindowBlinkTest, TheCardsFrameRateSetsTheBlinkPeriods) {
  // VGA: 70 frames a second; the cursor turns every 8 frames, text every 16.
  EXPECT_TRUE(PhaseAt(pc::Adapter::kVgaColor, 0).text_on);
  EXPECT_TRUE(PhaseAt(pc::Adapter::kVgaColor, 0).cursor_on);
  EXPECT_FALSE(PhaseAt(pc::Adapter::kVgaColor, 8 * 1000 / 70 + 1).cursor_on);
  EXPECT_TRUE(PhaseAt(pc::Adapter::kVgaColor, 8 * 1000 / 70 + 1).text_on);
  EXPECT_FALSE(PhaseAt(pc::Adapter::kVgaColor, 16 * 1000 / 70 + 1).text_on);
  // MDA: 50 frames a second, so text turns at 320 ms, not before.
  EXPECT_TRUE(PhaseAt(pc::Adapter::kMda, 319).text_on);
  EXPECT_FALSE(PhaseAt(pc::Adapter::kMda, 320).text_on);
}

// The picture at 1x: the frame's dots across, and lines down for the
// monitor's 4:3 (or the frame's own with square pixels).
TEST(WindowPictureTest, PicturesTakeTheMonitorsShape) {
  struct Case {
    pc::Adapter adapter;
    bool square;
    PictureSize want;
  };
  const Case cases[] = {
      {pc::Adapter::kCga, false, {656, 492}},       {pc::Adapter::kVgaColor, false, {736, 552}},
      {pc::Adapter::kMda, false, {736, 552}},       {pc::Adapter::kEgaMono, false, {736, 552}},
      {pc::Adapter::kEgaColor, false, {656, 492}},  {pc::Adapter::kVgaColor, true, {736, 416}},
  };
  for (const Case& c : cases) {
    const CellSize cell = CellFor(c.adapter, 25);
    const PictureSize got = PictureFor(80 * cell.width + 2 * kBorderDots, 25 * cell.height + 2 * kBorderDots,
                                       c.adapter, c.square);
    EXPECT_EQ(got, c.want) << pc::TraitsOf(c.adapter).name << (c.square ? " square" : "") << ": " << got.width
                           << "x" << got.height;
  }
}

TEST(WindowPictureTest, ThePictureGrowsByWholeFactorsAndShrinksRatherThanCrop) {
  struct Case {
    PictureSize window;
    Placement want;
  };
  const PictureSize picture{656, 492};
  const Case cases[] = {
      {{656, 492}, {0, 0, {656, 492}}},
      {{1400, 1000}, {44, 8, {1312, 984}}},    // twice, centred
      {{2000, 600}, {672, 54, {656, 492}}},    // the height allows once
      {{328, 492}, {0, 123, {328, 246}}},      // too narrow: half, whole
      {{656, 100}, {261, 0, {133, 100}}},      // too low
  };
  for (const Case& c : cases) {
    const Placement got = PlaceIn(picture, c.window);
    EXPECT_EQ(got.size, c.want.size) << c.window.width << "x" << c.window.height;
    EXPECT_EQ(got.x, c.want.x) << c.window.width << "x" << c.window.height;
    EXPECT_EQ(got.y, c.want.y) << c.window.width << "x" << c.window.height;
  }
}

TEST(WindowPictureTest, ScalingTakesEachPixelFromTheNearestDot) {
  Frame frame;
  frame.width = 2;
  frame.height = 3;
  frame.pixels = {1, 2, 3, 4, 5, 6};
  const Frame out = Scaled(frame, {4, 4});
  const std::vector<uint32_t> want = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};  // rows 0, 0, 1, 2
  EXPECT_EQ(out.pixels, want);
}

}  // namespace
}  // namespace rore::host
