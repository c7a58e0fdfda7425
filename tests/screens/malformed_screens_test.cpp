// Malformed screens and libraries are drawn clipped or not at all. This test
// is built with AddressSanitizer and UndefinedBehaviorSanitizer (with the
// renderer, decoder and library code compiled into it), and every piece of
// data lies in a heap block of exactly its size, so that a read past its end
// fails the run.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "screens/lib_format.h"
#include "screens/linked_library.h"
#include "screens/screen_library.h"
#include "tests/screens/screens_fixture.h"

namespace rore::screens::test {
namespace {

// A copy of `bytes` in a heap block of exactly their size.
struct Exact {
  explicit Exact(std::span<const uint8_t> bytes)
      : size(bytes.size()), data(std::make_unique<uint8_t[]>(bytes.size())) {
    std::copy(bytes.begin(), bytes.end(), data.get());
  }
  std::span<const uint8_t> span() const { return {data.get(), size}; }
  size_t size;
  std::unique_ptr<uint8_t[]> data;
};

void Show(Toolkit& tk, std::span<const uint8_t> screen) {
  tk.renderer.ShowSqzScreen(Exact(screen).span());
}

// Every cell outside the rectangle (cols, rows inclusive) is as it was.
void ExpectOnlyInside(const Toolkit& tk, const std::vector<Cell>& before, int left, int top,
                      int right, int bottom) {
  for (int row = 1; row <= 66; ++row) {
    for (int col = 1; col <= 80; ++col) {
      if (col >= left && col <= right && row >= top && row <= bottom) continue;
      ASSERT_EQ(tk.At(col, row), before[static_cast<size_t>((row - 1) * 80 + col - 1)])
          << "cell (" << col << ", " << row << ") outside the screen's rectangle changed";
    }
  }
}

TEST(MalformedScreens, ARunPastTheRowsEndIsClippedAndTheNextRowGoesOn) {
  Toolkit tk;
  tk.Paint();
  const std::vector<Cell> before = tk.Snapshot();
  // Rows 3-4, columns 10-14: a run of 10 on the first row, then a block of
  // 7 whose last 2 words fall past the second row's end.
  Stream s;
  s.Run(10, 0x1F41).Block({0x2E31, 0x2E32, 0x2E33, 0x2E34, 0x2E35, 0x2E36, 0x2E37});
  Show(tk, Type4(kind::kWindow, 3, 10, 4, 14, s));
  for (int col = 10; col <= 14; ++col) EXPECT_EQ(tk.At(col, 3), 0x1F41);
  for (int col = 10; col <= 14; ++col) EXPECT_EQ(tk.At(col, 4), 0x2E31 + (col - 10));
  ExpectOnlyInside(tk, before, 10, 3, 14, 4);
}

TEST(MalformedScreens, DecodingStopsAtTheEndOfTheData) {
  struct Case {
    const char* what;
    Stream stream;
    int cells_drawn;  // cells of row 5 from column 20
  };
  const Case cases[] = {
      {"no stream at all", Stream(), 0},
      {"an odd byte", Stream().Raw({0x41}), 0},
      {"a run without its cell", Stream().Single(0x1F41).Word(0xFF05), 1},
      {"a run's cell cut in half", Stream().Word(0xFF05).Raw({0x41}), 0},
      {"a block cut short", Stream().Word(0x0006).Word(0x1F41).Word(0x1F42).Raw({0x43}), 2},
      {"singles ending early", Stream().Single(0x1F41).Single(0x1F42).Single(0x1F43), 3},
  };
  for (const Case& c : cases) {
    Toolkit tk;
    tk.Paint();
    const std::vector<Cell> before = tk.Snapshot();
    Show(tk, Type4(kind::kWindow, 5, 20, 7, 29, c.stream));
    for (int col = 20; col <= 29; ++col) {
      const Cell old = before[static_cast<size_t>(4 * 80 + col - 1)];
      EXPECT_EQ(tk.At(col, 5) != old, col < 20 + c.cells_drawn) << c.what << ", column " << col;
    }
    ExpectOnlyInside(tk, before, 20, 5, 29, 5);
  }
}

TEST(MalformedScreens, FullScreensStopAtTheirCellCount) {
  Toolkit tk;
  tk.Paint();
  const std::vector<Cell> before = tk.Snapshot();
  Stream s;
  for (int i = 0; i < 8; ++i) s.Run(255, 0x1F41);  // 2040 cells for 2000
  s.Run(255, 0x2F42);                               // never read
  Show(tk, Type4(kind::kFull25, 1, 1, 25, 80, s));
  EXPECT_EQ(tk.At(80, 25), 0x1F41);
  ExpectOnlyInside(tk, before, 1, 1, 80, 25);
}

TEST(MalformedScreens, WindowsOffTheScreenAreClippedToIt) {
  struct Case {
    const char* what;
    uint8_t y1, x1, y2, x2;
    int left, top, right, bottom;  // where cells may land
  };
  const Case cases[] = {
      {"right edge past column 80", 2, 70, 3, 200, 70, 2, 80, 3},
      {"left edge in column 0", 2, 0, 3, 5, 1, 2, 5, 3},
      {"top in row 0", 0, 5, 2, 9, 5, 1, 9, 2},
      {"reversed columns", 2, 9, 3, 5, 0, 0, -1, -1},
      {"reversed rows", 9, 2, 3, 5, 0, 0, -1, -1},
      {"bottom below the tallest screen", 60, 1, 255, 3, 1, 60, 3, 66},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Toolkit tk;
    tk.Paint();
    const std::vector<Cell> before = tk.Snapshot();
    Stream s;
    for (int i = 0; i < 300; ++i) s.Run(255, 0x1F41);
    Show(tk, Type4(kind::kWindow, c.y1, c.x1, c.y2, c.x2, s));
    ExpectOnlyInside(tk, before, c.left, c.top, c.right, c.bottom);
    if (c.left <= c.right) {
      EXPECT_EQ(tk.At(c.right, c.top), 0x1F41);
    }
  }
}

TEST(MalformedScreens, HeadersCutShortDrawNothing) {
  const std::vector<uint8_t> full =
      Type4(kind::kWindow, 2, 2, 3, 3, Stream().Run(4, 0x1F41));
  for (size_t n = 0; n < kType4HeaderSize; ++n) {
    Toolkit tk;
    tk.Paint();
    const std::vector<Cell> before = tk.Snapshot();
    Show(tk, std::span(full).first(n));
    EXPECT_EQ(tk.Snapshot(), before) << n << " bytes";
  }
  // A stream offset past the end: no cells, the other steps still run.
  std::vector<uint8_t> far = full;
  far[type4::kStreamOffset + 1] = 0x7F;
  Toolkit tk;
  tk.Paint();
  const std::vector<Cell> before = tk.Snapshot();
  Show(tk, far);
  EXPECT_EQ(tk.Snapshot(), before);
}

TEST(MalformedScreens, Type3MenuRectangleMissingRunsNoMenu) {
  Toolkit tk;
  int calls = 0;
  tk.renderer.RunScreenMenu = [&](uint8_t, uint8_t, uint8_t, uint8_t) { ++calls; };
  Stream s;
  s.Run(2, 0x1F41).Run(2, 0x1F41).Raw({1, 2});  // two of the rectangle's four bytes
  Show(tk, Type3(2, 2, 3, 3, s, 0, 0x70, kModeBlink, 0x01));
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(tk.menu_vars.MenuPending);
  EXPECT_EQ(tk.At(3, 3), 0x1F41);
}

TEST(MalformedLibraries, FindNothingOrDrawClipped) {
  const std::vector<uint8_t> lib(LinkedLibrary().begin(), LinkedLibrary().end());
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  auto cut = [&](size_t n) { return std::vector<uint8_t>(lib.begin(), lib.begin() + static_cast<std::ptrdiff_t>(n)); };
  std::vector<uint8_t> huge_n = cut(60);
  huge_n[22] = 0xFF;
  huge_n[23] = 0xFF;
  std::vector<uint8_t> offsets_past_end = lib;
  for (size_t slot = 0; slot < 5; ++slot) offsets_past_end[46 + slot * 15 + 8] = 0x99;
  const Case cases[] = {
      {"empty", {}},
      {"header only", cut(30)},
      {"directory cut", cut(100)},
      {"N beyond the data", huge_n},
      {"offsets past the end", offsets_past_end},
      {"bodies cut", cut(lib.size() - 700)},
      {"first body's header cut", cut(1546 + 20)},
  };
  for (const Case& c : cases) {
    for (const char* name : {"atrcht", "cfgmain", "display", "HlpScrn", "savcfg", "zzz"}) {
      Toolkit tk;
      PopLibMem(tk.renderer, Exact(c.data).span(), name);
    }
  }
  // A library cut inside CFGMAIN, the last body: drawn up to the cut.
  Toolkit tk;
  tk.Paint();
  const std::vector<Cell> before = tk.Snapshot();
  PopLibMem(tk.renderer, Exact(cut(lib.size() - 700)).span(), "cfgmain");
  EXPECT_EQ(tk.At(1, 1), 0x0BDA);
  EXPECT_EQ(tk.At(80, 25), before[24 * 80 + 79]);
}

TEST(MalformedScreens, RandomDataNeverWritesOutsideItsRectangleOrScreen) {
  std::mt19937 rng(1993);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 400);
  for (int trial = 0; trial < 300; ++trial) {
    SqzHeader h;
    h.kind = static_cast<uint8_t>(trial % 3 == 0 ? byte(rng) % 8 : 0);
    h.y1 = static_cast<uint8_t>(byte(rng) % 30);
    h.x1 = static_cast<uint8_t>(byte(rng) % 90);
    h.y2 = static_cast<uint8_t>(h.y1 + byte(rng) % 8);
    h.x2 = static_cast<uint8_t>(h.x1 + byte(rng) % 30);
    Stream s;
    for (int n = length(rng); n > 0; --n) s.Raw({static_cast<uint8_t>(byte(rng))});
    std::vector<uint8_t> screen = MakeType4Screen(h, s.bytes);
    if (trial % 2) screen[1] = kSqzType3;  // the same bytes read as a type-3 screen

    Toolkit tk;
    tk.Paint();
    const std::vector<Cell> before = tk.Snapshot();
    Show(tk, screen);
    const std::optional<SqzHeader> read = ReadSqzHeader(screen);
    ASSERT_TRUE(read);
    if (read->IsWindow()) {
      ExpectOnlyInside(tk, before, read->x1, read->y1, read->x2, read->y2);
    } else if (const auto cells = KindCellCount(read->kind)) {
      // A 24-row screen fills rows 2-25, and its border fill row 1.
      ExpectOnlyInside(tk, before, 1, 1, 80, read->kind == kind::kFull24 ? 25 : *cells / 80);
    } else {
      ExpectOnlyInside(tk, before, 0, 0, -1, -1);
    }
  }
}

}  // namespace
}  // namespace rore::screens::test
