/*
 * Tests the screen renderer on a fresh virtual PC: drawing the linked library's screens by name,
 * and drawing screens built by hand from raw header and stream bytes. Each drawing test first
 * paints every cell with distinct values and takes a snapshot, so any change outside the expected
 * cells, or any missing one, is caught. Further cases cover the side effects of a screen: border
 * colour, blinking, 25-row text mode, retrace waits on a CGA, the multitasker's shadow buffer, the
 * screen-kind state and the menu variables and callback. The last test checks the shadow bands
 * DrawShadow casts on their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/bios_services.h"
#include "pc/registers.h"
#include "screens/linked_library.h"
#include "screens/screen_library.h"
#include "tests/screens/screens_fixture.h"

namespace rore::screens::test {
namespace {

using pc::Adapter;

// An inclusive rectangle of one-based columns and rows.
struct Rect {
  int left, top, right, bottom;
  bool Holds(int col, int row) const {
    return col >= left && col <= right && row >= top && row <= bottom;
  }
};

// Checks the screen after drawing `img` over a painted screen: the
// rectangle shows the image's cells, the shadow cells keep their character
// with attribute 08h, and every other cell of 66 rows is as it was.
void ExpectDrawn(const Toolkit& tk, const std::vector<Cell>& before, const ScreenImage& img,
                 const std::vector<Rect>& shadow) {
  // All 66 rows are checked, not just the 25 shown, so a write past the visible screen fails too.
  for (int row = 1; row <= 66; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const Cell old = before[static_cast<size_t>((row - 1) * 80 + col - 1)];
      const Cell now = tk.At(col, row);
      const Rect image{img.Left(), img.Top(), img.Right(), img.Bottom()};
      bool in_shadow = false;
      for (const Rect& r : shadow) in_shadow |= r.Holds(col, row);
      // The image rectangle takes precedence over a shadow band; a shadow cell keeps its old
      // character with attribute 08h.
      const Cell want = image.Holds(col, row)
                            ? img.At(static_cast<uint8_t>(col), static_cast<uint8_t>(row))
                        : in_shadow ? MakeCell(CellChar(old), 0x08)
                                    : old;
      ASSERT_EQ(now, want) << "cell (" << col << ", " << row << ")";
    }
  }
}

struct ScreenCase {
  const char* name;
  // The bands lie two columns right of a window and one row below it. SAVCFG spans columns 26-48
  // and rows 6-9, so its right band is columns 49-50 on rows 7-9 and its bottom band is columns
  // 28-50 on row 10. DISPLAY ends in column 80, so it has only a bottom band. Full screens have
  // none.
  std::vector<Rect> shadow;  // with shadows on
};

const ScreenCase kLibraryScreens[] = {
    {"atrcht", {{73, 4, 74, 12}, {10, 13, 74, 13}}},
    {"cfgmain", {}},
    {"display", {{3, 14, 80, 14}}},
    {"HlpScrn", {}},
    {"savcfg", {{49, 7, 50, 9}, {28, 10, 50, 10}}},
};

// With shadows left off, even windows must change nothing beyond their own rectangle.
TEST(PopLibMem, DrawsEachScreenWithoutShadows) {
  for (const ScreenCase& c : kLibraryScreens) {
    SCOPED_TRACE(c.name);
    Toolkit tk;
    tk.Paint();
    const std::vector<Cell> before = tk.Snapshot();
    PopLibMem(tk.renderer, LinkedLibrary(), c.name);
    ExpectDrawn(tk, before, LibraryImage(c.name), {});
  }
}

TEST(PopLibMem, WindowsCastTheirShadowsWithShadowsOn) {
  for (const ScreenCase& c : kLibraryScreens) {
    SCOPED_TRACE(c.name);
    Toolkit tk;
    tk.renderer.ShadowOn();
    tk.Paint();
    const std::vector<Cell> before = tk.Snapshot();
    PopLibMem(tk.renderer, LinkedLibrary(), c.name);
    ExpectDrawn(tk, before, LibraryImage(c.name), c.shadow);
  }
}

// "displayed" begins with an existing name yet must find nothing, and a failed lookup leaves both
// the screen and MenuAttr untouched.
TEST(PopLibMem, MissingNamesLeaveTheScreenAsItWas) {
  Toolkit tk;
  tk.Paint();
  tk.menu_vars.MenuAttr = 0x5A;
  const std::vector<Cell> before = tk.Snapshot();
  for (const char* name : {"displayed", "", "ZZZ", "HELP"}) {
    PopLibMem(tk.renderer, LinkedLibrary(), name);
    EXPECT_EQ(tk.Snapshot(), before) << name;
  }
  EXPECT_EQ(tk.menu_vars.MenuAttr, 0x5A);
}

TEST(PopLibMem, SetsScreenKindAndTheMenuVariables) {
  Toolkit tk;
  PopLibMem(tk.renderer, LinkedLibrary(), "atrcht");
  // The values come from each screen's header: ATRCHT is a window with menu attribute 00h, CFGMAIN
  // a 25-row full screen with 70h and no row offset.
  EXPECT_EQ(tk.renderer.State().ScreenKind, kind::kWindow);
  EXPECT_EQ(tk.menu_vars.MenuAttr, 0x00);
  EXPECT_FALSE(tk.menu_vars.MenuPending);
  PopLibMem(tk.renderer, LinkedLibrary(), "cfgmain");
  EXPECT_EQ(tk.renderer.State().ScreenKind, kind::kFull25);
  EXPECT_EQ(tk.renderer.State().RowOffset, 0);
  EXPECT_EQ(tk.menu_vars.MenuAttr, 0x70);
}

// Full screens set a black border on CGA, VGA and MCGA and select blinking
// on every adapter but the VGA; windows touch neither.
TEST(PopLibMem, FullScreensSetBorderAndBlinkByAdapter) {
  struct Case {
    Adapter adapter;
    uint8_t border_after;
    bool blink_after;
  };
  // The EGA keeps the red border 4 set below. Only the VGA ends without blinking.
  const Case cases[] = {
      {Adapter::kCga, 0, true},       {Adapter::kVgaColor, 0, false},
      {Adapter::kMcgaColor, 0, true}, {Adapter::kEgaColor, 4, true},
      {Adapter::kMda, 0, true},       {Adapter::kHercules, 0, true},
  };
  for (const Case& c : cases) {
    for (const char* name : {"cfgmain", "HlpScrn", "savcfg"}) {
      SCOPED_TRACE(std::string(name) + " on adapter " + std::to_string(static_cast<int>(c.adapter)));
      Toolkit tk(c.adapter);
      // Sets border colour 4 through the BIOS video interrupt, so a black border afterwards shows
      // that the renderer set it.
      pc::Registers border;  // a red border and bright backgrounds to start from
      border.set_ah(pc::bios::video::kSetPalette);
      border.set_bl(4);
      tk.machine.Intr(pc::bios::kVideoInt, border);
      // On the CGA and the monochrome cards, blinking is turned off through their mode control
      // ports.
      if (c.adapter == Adapter::kCga) tk.machine.Out(pc::port::kColorModeControl, kModeBrightBackgrounds);
      if (c.adapter == Adapter::kMda || c.adapter == Adapter::kHercules) {
        tk.machine.Out(pc::port::kMonoModeControl, kModeBrightBackgrounds);
      }
      if (c.adapter == Adapter::kEgaColor || c.adapter == Adapter::kMcgaColor ||
          c.adapter == Adapter::kVgaColor) {
        // On the EGA, MCGA and VGA, blinking is turned off through the BIOS palette service with
        // BL 0.
        pc::Registers blink;
        blink.ax = pc::bios::video::Ax(pc::bios::video::kPaletteRegisters, pc::bios::video::kToggleBlink);
        blink.set_bl(0);
        tk.machine.Intr(pc::bios::kVideoInt, blink);
      }
      const pc::TextScreen start = tk.machine.ActiveScreen();
      // Every case starts without blinking, so blinking afterwards can only come from the screen.
      ASSERT_FALSE(start.blink);
      PopLibMem(tk.renderer, LinkedLibrary(), name);
      const pc::TextScreen end = tk.machine.ActiveScreen();
      // SAVCFG is the window, which must leave the border and blinking as they were.
      const bool window = std::string(name) == "savcfg";
      EXPECT_EQ(end.border, window ? start.border : c.border_after);
      EXPECT_EQ(end.blink, window ? false : c.blink_after);
    }
  }
}

TEST(PopLibMem, SwitchesAnExtendedDisplayBackTo25Rows) {
  for (Adapter adapter : {Adapter::kVgaColor, Adapter::kEgaColor}) {
    for (const ScreenCase& c : kLibraryScreens) {
      SCOPED_TRACE(c.name);
      Toolkit tk(adapter);
      // With the 8x8 font the VGA shows 50 rows and the EGA 43; drawing any library screen must
      // bring back 25.
      tk.console.TextMode(pc::Console::kColor80 | pc::Console::kFont8x8);
      ASSERT_EQ(tk.machine.ActiveScreen().rows, adapter == Adapter::kVgaColor ? 50 : 43);
      PopLibMem(tk.renderer, LinkedLibrary(), c.name);
      EXPECT_EQ(tk.machine.ActiveScreen().rows, 25);
      const ScreenImage img = LibraryImage(c.name);
      // The first cell must also be drawn after the switch.
      EXPECT_EQ(tk.At(img.Left(), img.Top()), img.At(img.Left(), img.Top()));
    }
  }
}

TEST(PopLibMem, OnACgaEveryCellWaitsForTheRetrace) {
  // Each cell waits for one retrace read: 92 for the 23 x 4 SAVCFG window, 2000 for the full
  // CFGMAIN.
  const std::pair<const char*, uint64_t> cases[] = {{"savcfg", 92}, {"cfgmain", 2000}};
  for (auto [name, cells] : cases) {
    Toolkit tk(Adapter::kCga);
    ASSERT_TRUE(tk.video.settings.SnowCheck);
    const uint64_t waits = tk.machine.RetraceReads();
    PopLibMem(tk.renderer, LinkedLibrary(), name);
    EXPECT_EQ(tk.machine.RetraceReads() - waits, cells) << name;
  }
}

TEST(PopLibMem, AMultitaskerRefreshesTheRealScreenFromItsShadowBuffer) {
  Toolkit tk(Adapter::kVgaColor, /*multitasker=*/true);
  // A multitasker profile makes the video layer draw into a shadow buffer at VideoBase.
  ASSERT_TRUE(tk.video.settings.ShadowBuffer);
  PopLibMem(tk.renderer, LinkedLibrary(), "savcfg");
  const pc::FarPtr real = tk.machine.ActiveScreen().base;
  const ScreenImage img = LibraryImage("savcfg");
  EXPECT_EQ(tk.At(31, 8), img.At(31, 8));  // in the shadow buffer
  // Offset 7 * 160 + 30 * 2 is column 31 of row 8 on the real screen, which must have been
  // refreshed from the buffer.
  EXPECT_EQ(tk.machine.PeekWord(real + (7 * 160 + 30 * 2)), img.At(31, 8));  // and on the screen
}

// The decoder's codes, on a full screen of 25 rows.
TEST(ShowSqzScreen, RunsBlocksAndSingleCells) {
  Toolkit tk;
  tk.Paint();
  // Cell i lands at column i % 80 + 1, row i / 80 + 1; for example cell 258 is column 19 of row 4.
  Stream s;
  s.Run(255, 0x1E41)                          // cells 0-254
      .Run(0, 0x4F42)                         // nothing
      .Block({})                              // nothing
      .Block({0x0020, 0x0743, 0xFF44})        // 255-257, attributes 00h and FFh
      .Single(0x3045)                         // 258
      .Run(2, 0x0000);                        // 259-260 black on black
  // Fills the remaining 2000 - 261 = 1739 cells with six runs of 255 and one of 209.
  for (int left = 2000 - 261; left > 0; left -= 255) s.Run(static_cast<uint8_t>(std::min(left, 255)), 0x0720);
  tk.renderer.ShowSqzScreen(Type4(kind::kFull25, 1, 1, 25, 80, s));
  auto cell = [&](int i) { return tk.At(i % 80 + 1, i / 80 + 1); };
  EXPECT_EQ(cell(0), 0x1E41);
  EXPECT_EQ(cell(254), 0x1E41);
  EXPECT_EQ(cell(255), 0x0020);
  EXPECT_EQ(cell(256), 0x0743);
  EXPECT_EQ(cell(257), 0xFF44);
  EXPECT_EQ(cell(258), 0x3045);
  EXPECT_EQ(cell(259), 0x0000);
  EXPECT_EQ(cell(260), 0x0000);
  EXPECT_EQ(cell(261), 0x0720);
  EXPECT_EQ(cell(1999), 0x0720);
}

TEST(ShowSqzScreen, A24RowFullScreenFillsRows2To25) {
  Toolkit tk;
  tk.Paint();
  Stream s;
  s.Single(0x1F31);
  // One single cell plus 1919 more makes the 1920 cells of 24 rows: seven runs of 255 and one of
  // 134.
  for (int left = 1919; left > 0; left -= 255) s.Run(static_cast<uint8_t>(std::min(left, 255)), 0x1F20);
  SqzHeader h;
  h.border = 4;
  tk.renderer.ShowSqzScreen(Type4(kind::kFull24, 1, 1, 24, 80, s, h));
  // A row offset of 160 bytes is one row of 80 two-byte cells, which moves the drawing down to row
  // 2.
  EXPECT_EQ(tk.renderer.State().RowOffset, 160);
  EXPECT_EQ(tk.At(1, 2), 0x1F31);
  EXPECT_EQ(tk.At(80, 25), 0x1F20);
  // Row 1 is filled with blanks in attribute 40h, background colour 4 as the header's border.
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(tk.At(col, 1), 0x4020);  // the border's colour
  EXPECT_EQ(tk.machine.ActiveScreen().border, 4);
}

TEST(ShowSqzScreen, AnUnknownKindDecodesNothingButSetsBorderBlinkAndMenu) {
  Toolkit tk(Adapter::kEgaColor);
  tk.Paint();
  const std::vector<Cell> before = tk.Snapshot();
  std::vector<uint8_t> got;
  tk.renderer.RunScreenMenu = [&](uint8_t l, uint8_t t, uint8_t r, uint8_t b) { got = {l, t, r, b}; };
  SqzHeader h;
  h.menu_flag = true;
  h.menu_attr = 0x1E;
  h.menu_y1 = 3, h.menu_x1 = 4, h.menu_y2 = 5, h.menu_x2 = 6;
  h.blink_mode = kModeBrightBackgrounds;
  h.border = 2;
  // Kind 5 is not a known kind, so the 200-cell run must not be drawn.
  tk.renderer.ShowSqzScreen(Type4(5, 1, 1, 25, 80, Stream().Run(200, 0x1F41), h));
  EXPECT_EQ(tk.Snapshot(), before);
  EXPECT_EQ(tk.renderer.State().ScreenKind, 5);
  EXPECT_FALSE(tk.machine.ActiveScreen().blink);  // bright backgrounds asked for on the EGA
  EXPECT_EQ(tk.menu_vars.MenuAttr, 0x1E);
  // The callback gets left, top, right, bottom, so y1 3, x1 4, y2 5, x2 6 arrive as 4, 3, 6, 5.
  EXPECT_EQ(got, (std::vector<uint8_t>{4, 3, 6, 5}));
}

TEST(ShowSqzScreen, Type3WindowHandsTheRectangleAfterItsStreamToTheMenu) {
  Toolkit tk;
  std::vector<std::vector<uint8_t>> calls;
  tk.renderer.RunScreenMenu = [&](uint8_t l, uint8_t t, uint8_t r, uint8_t b) {
    calls.push_back({l, t, r, b});
  };
  // Rows 5-6, columns 10-12; the stream's last code is a block whose words
  // are followed by the menu rectangle top 5, left 10, bottom 6, right 12.
  Stream s;
  // The window holds 3 x 2 = 6 cells: the run fills row 5, the single column 10 of row 6, and the
  // block columns 11-12.
  s.Run(3, 0x1F41).Single(0x1F42).Block({0x0043, 0x1F44});
  s.Raw({5, 10, 6, 12});
  // Flags 01h set the menu flag.
  tk.renderer.ShowSqzScreen(Type3(5, 10, 6, 12, s, 0, 0x4E, kModeBlink, 0x01));
  EXPECT_EQ(tk.At(10, 5), 0x1F41);
  EXPECT_EQ(tk.At(12, 5), 0x1F41);
  EXPECT_EQ(tk.At(10, 6), 0x1F42);
  EXPECT_EQ(tk.At(11, 6), 0x0043);
  EXPECT_EQ(tk.At(12, 6), 0x1F44);
  EXPECT_EQ(tk.menu_vars.MenuAttr, 0x4E);
  EXPECT_TRUE(tk.menu_vars.MenuPending);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::vector<uint8_t>{10, 5, 12, 6}));

  // Menus disabled: pending, not run. Flag clear: neither.
  tk.menu_vars.MenusEnabled = false;
  tk.renderer.ShowSqzScreen(Type3(5, 10, 6, 12, s, 0, 0x4E, kModeBlink, 0x01));
  EXPECT_TRUE(tk.menu_vars.MenuPending);
  tk.menu_vars.MenusEnabled = true;
  // Flags 02h leave bit 0, the menu flag, clear: nothing pending and no call.
  tk.renderer.ShowSqzScreen(Type3(5, 10, 6, 12, s, 0, 0x4E, kModeBlink, 0x02));
  EXPECT_FALSE(tk.menu_vars.MenuPending);
  EXPECT_EQ(calls.size(), 1u);
}

TEST(ShowSqzScreen, Type3KindFollowsTheCellCount) {
  // 25 rows of 80: a full screen with the mode value handed to SetBlink as is.
  Toolkit tk(Adapter::kCga);
  Stream s;
  // 2000 cells in seven runs of 255 and one of 215.
  for (int left = 2000; left > 0; left -= 255) s.Run(static_cast<uint8_t>(std::min(left, 255)), 0x1720);
  tk.renderer.ShowSqzScreen(Type3(1, 1, 25, 80, s, 1, 0, kModeBrightBackgrounds));
  EXPECT_EQ(tk.renderer.State().ScreenKind, kind::kFull25);
  // The CGA is given the bright-backgrounds mode value unchanged, so blinking ends off, and the
  // border follows the header's 1.
  EXPECT_FALSE(tk.machine.ActiveScreen().blink);
  EXPECT_EQ(tk.machine.ActiveScreen().border, 1);
  EXPECT_EQ(tk.At(80, 25), 0x1720);
}

// A type-3 screen is a full screen by its cell count alone, whatever the
// shape of its rectangle: 1920 cells draw from row 2 on, 2000 from row 1,
// anything else is a window at its rectangle.
TEST(ShowSqzScreen, Type3KindByCellCountNotByShape) {
  struct Case {
    const char* what;
    uint8_t top, left, bottom, right;
    uint8_t kind;
    int first_col, first_row;  // where the first cell lands
    // The 41st cell shows whether the rows are 80 wide from the screen's top left or as wide as a
    // window.
    int col_41, row_41;        // where the 41st cell lands
  };
  const Case cases[] = {
      {"80 x 24", 1, 1, 24, 80, kind::kFull24, 1, 2, 41, 2},
      {"40 x 48, also 1920 cells", 1, 1, 48, 40, kind::kFull24, 1, 2, 41, 2},
      {"80 x 24 from row 2", 2, 1, 25, 80, kind::kFull24, 1, 2, 41, 2},
      {"80 x 25 elsewhere", 3, 5, 27, 84, kind::kFull25, 1, 1, 41, 1},
      {"40 x 50, also 2000 cells", 1, 1, 50, 40, kind::kFull25, 1, 1, 41, 1},
      {"40 x 3: a window", 4, 11, 6, 50, kind::kWindow, 11, 4, 11, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Toolkit tk;
    tk.Paint();
    // 48 rows of 40 make 1920 cells, a 24-row full screen, while the rectangle at 3, 5 to 27, 84
    // holds 2000, a 25-row one drawn from row 1.
    const uint16_t cells = static_cast<uint16_t>((c.bottom - c.top + 1) * (c.right - c.left + 1));
    Stream s;
    s.Single(0x1F31);
    // Forty cells, the first marked, then a marked 41st; a 40-wide window wraps it to the next
    // row.
    for (int i = 1; i < 40; ++i) s.Single(0x1F20);
    s.Single(0x1F32);
    // The rest of the cells in runs of at most 255.
    for (int left = cells - 41; left > 0; left -= 255) {
      s.Run(static_cast<uint8_t>(std::min(left, 255)), 0x1F20);
    }
    tk.renderer.ShowSqzScreen(Type3(c.top, c.left, c.bottom, c.right, s, 4));
    EXPECT_EQ(tk.renderer.State().ScreenKind, c.kind);
    EXPECT_EQ(tk.renderer.State().RowOffset, c.kind == kind::kFull24 ? 160 : 0);
    EXPECT_EQ(tk.At(c.first_col, c.first_row), 0x1F31);
    EXPECT_EQ(tk.At(c.col_41, c.row_41), 0x1F32);
    // Border 4 on the VGA: a 24-row screen's free row 1 in 40h.
    if (c.kind == kind::kFull24) {
      EXPECT_EQ(tk.At(80, 1), 0x4020);
    }
    // A window leaves the border at 0, while full screens take the 4 given to Type3.
    EXPECT_EQ(tk.machine.ActiveScreen().border, c.kind == kind::kWindow ? 0 : 4);
  }
}

TEST(ShowSqzScreen, WhatIsNotAnSqzScreenChangesNothing) {
  Toolkit tk;
  tk.Paint();
  // Drawing a real screen first gives the renderer a state that the two rejected screens below
  // must not change.
  PopLibMem(tk.renderer, LinkedLibrary(), "savcfg");
  const std::vector<Cell> before = tk.Snapshot();
  const SqzState state = tk.renderer.State();
  tk.menu_vars.MenuAttr = 0x33;
  std::vector<uint8_t> screen = Type4(kind::kFull25, 1, 1, 25, 80, Stream().Run(200, 0x1F41));
  // A lowercase signature, then a type byte of 5: neither is a screen, so no cell, no state and no
  // menu attribute may change.
  screen[0] = 's';
  tk.renderer.ShowSqzScreen(screen);
  screen[0] = 'S';
  screen[1] = 5;
  tk.renderer.ShowSqzScreen(screen);
  EXPECT_EQ(tk.Snapshot(), before);
  EXPECT_EQ(tk.renderer.State().ScreenKind, state.ScreenKind);
  EXPECT_EQ(tk.menu_vars.MenuAttr, 0x33);
}

TEST(DrawShadow, BandsByTheWindowsEdges) {
  struct Case {
    const char* what;
    uint8_t x1, y1, x2, y2;
    std::vector<Rect> shadow;
  };
  // DrawShadow takes x1, y1, x2, y2. For the window at columns 10-20, rows 5-8, the right band is
  // columns 21-22 on rows 6-8 and the bottom band columns 12-22 on row 9. Bands are clipped at
  // column 80 and row 25.
  const Case cases[] = {
      {"inside the screen", 10, 5, 20, 8, {{21, 6, 22, 8}, {12, 9, 22, 9}}},
      {"ending in column 79: right band one column", 60, 5, 79, 8, {{80, 6, 80, 8}, {62, 9, 80, 9}}},
      {"ending in column 80: no right band", 60, 5, 80, 8, {{62, 9, 80, 9}}},
      {"ending in row 25: no bottom band", 10, 20, 20, 25, {{21, 21, 22, 25}}},
      {"past column 80: clipped to the screen", 70, 5, 120, 6, {{72, 7, 80, 7}}},
  };
  for (const Case& c : cases) {
    Toolkit tk;
    tk.Paint();
    const std::vector<Cell> before = tk.Snapshot();
    tk.renderer.DrawShadow(c.x1, c.y1, c.x2, c.y2);
    for (int row = 1; row <= 66; ++row) {
      for (int col = 1; col <= 80; ++col) {
        const Cell old = before[static_cast<size_t>((row - 1) * 80 + col - 1)];
        bool in = false;
        for (const Rect& r : c.shadow) in |= r.Holds(col, row);
        // Shadow cells keep their character and take attribute 08h; every other cell of 66 rows
        // must be unchanged.
        ASSERT_EQ(tk.At(col, row), in ? MakeCell(CellChar(old), 0x08) : old)
            << c.what << ": (" << col << ", " << row << ")";
      }
    }
  }
}

}  // namespace
}  // namespace rore::screens::test
