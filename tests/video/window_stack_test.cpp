/*
 * Tests the window stack on a simulated PC: each test builds a Stack, paints the screen, pushes
 * and pops rectangles, and compares the screen bytes and the heap's free counters with their
 * values before the push. Node contents are read back from the PC's memory through
 * WindowStack::ReadNode, so the tests check how a node lies on the heap as well as what it does to
 * the screen. Two parameterised suites cover heap sizes at the edges of what a push needs and
 * rectangles outside the contract. The second suite uses Surroundings, which fills the whole B000
 * segment to catch any write beside the visible screen.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/video/video_fixture.h"
#include "video/window_stack.h"

namespace rore::video::test {
namespace {

using pc::Adapter;

// A started PC with a window stack.
struct Stack : Pc {
  // The Pc base is constructed before the stack member, so the video and console the stack is
  // built from already exist.
  explicit Stack(const pc::Profile& profile) : Pc(profile), stack(video, console) {}
  explicit Stack(Adapter adapter = Adapter::kVgaColor) : Stack(ProfileOf(adapter)) {}

  // 80 columns by 25 rows at two bytes a cell (character, attribute), read from the current video
  // base.
  std::vector<uint8_t> Screen() const { return Bytes(video.settings.VideoBase, 4000); }
  // The top node's fields as they lie in the PC's memory.
  SavedRegion TopNode(pc::FarPtr* next = nullptr) const {
    // When next is given it receives the node's link, which is nil for the bottom node.
    return WindowStack::ReadNode(machine, stack.Top(), next);
  }
  uint32_t MaxAvail() { return machine.heap().MaxAvail(); }
  uint32_t MemAvail() { return machine.heap().MemAvail(); }

  WindowStack stack;
};

pc::Profile WithHeap(uint32_t bytes) {
  pc::Profile p = ProfileOf(Adapter::kVgaColor);
  p.heap_bytes = bytes;
  return p;
}

TEST(WindowStack, FullScreenPushDrawPopRestoresEveryByteAndTheHeap) {
  Stack s;
  s.Paint(5);
  const auto screen = s.Screen();
  const uint32_t mem = s.MemAvail();
  const uint32_t max = s.MaxAvail();

  s.stack.PushWindow(1, 1, 80, 25);
  ASSERT_FALSE(s.stack.Empty());
  // A full-screen push takes the 15-byte node plus 80 × 25 × 2 = 4000 bytes of cells.
  EXPECT_EQ(s.MemAvail(), mem - 15 - 4000);
  s.Paint(77);
  s.console.ClrScr();
  s.stack.PopWindow();

  EXPECT_EQ(s.Screen(), screen);
  EXPECT_TRUE(s.stack.Empty());
  EXPECT_EQ(s.MemAvail(), mem);
  EXPECT_EQ(s.MaxAvail(), max);
}

TEST(WindowStack, NodeLiesOnTheHeapAsFifteenBytes) {
  Stack s;
  s.Paint(1);
  s.stack.PushWindow(3, 4, 50, 20);
  const pc::FarPtr first = s.stack.Top();
  // Preset to a non-nil value, so a nil result shows that ReadNode wrote the link.
  pc::FarPtr next{1, 1};
  const SavedRegion r = s.TopNode(&next);
  EXPECT_EQ(r.X1, 3);
  EXPECT_EQ(r.Y1, 4);
  EXPECT_EQ(r.X2, 50);
  EXPECT_EQ(r.Y2, 20);
  // Columns 3 to 50 are 48 cells and rows 4 to 20 are 17 rows, at two bytes a cell: 1632 bytes.
  EXPECT_EQ(r.Size, 17 * 48 * 2);
  EXPECT_FALSE(r.KeepCells);
  EXPECT_TRUE(next.IsNil());
  // The block holds the rectangle row by row, packed.
  EXPECT_EQ(s.Bytes(r.Cells, 96), s.Bytes(s.video.CellAddress(3, 4), 96));
  // Row 20 is the 17th row saved, so it starts 16 × 96 bytes into the block, since each packed row
  // is 48 cells × 2 bytes.
  EXPECT_EQ(s.Bytes(r.Cells + 16 * 96, 96), s.Bytes(s.video.CellAddress(3, 20), 96));

  // A second push links its node to the first, so the new top node's next is the earlier top.
  s.stack.PushWindow(1, 1, 2, 2);
  s.TopNode(&next);
  EXPECT_EQ(next, first);
}

TEST(WindowStack, NestedPushesPopInnerFirst) {
  Stack s;
  s.Paint(1);
  const auto original = s.Screen();
  s.stack.PushWindow(1, 1, 80, 25);
  s.Paint(2);
  const auto outer_drawn = s.Screen();
  s.stack.PushWindow(10, 5, 30, 12);
  s.Paint(3);

  s.stack.PopWindow();
  auto expect = s.Screen();
  // Column x of row y starts at byte (y − 1) × 160 + (x − 1) × 2, so columns 10 to 30 span bytes
  // 18 up to 60 of each row.
  for (int row = 5; row <= 12; ++row) {
    for (int b = (row - 1) * 160 + 9 * 2; b < (row - 1) * 160 + 30 * 2; ++b) expect[b] = outer_drawn[b];
  }
  EXPECT_EQ(s.Screen(), expect);  // the inner rectangle only
  s.stack.PopWindow();
  EXPECT_EQ(s.Screen(), original);
  EXPECT_TRUE(s.stack.Empty());
}

TEST(WindowStack, PopOnEmptyStackChangesNothing) {
  Stack s;
  s.Paint(4);
  const auto screen = s.Screen();
  const uint32_t mem = s.MemAvail();
  s.stack.PopWindow();
  EXPECT_EQ(s.Screen(), screen);
  EXPECT_EQ(s.MemAvail(), mem);
}

struct HeapCase {
  uint32_t heap_bytes;
  bool node_allocated;  // the node was taken (and written) before the cells were judged
  bool pushed;
};

class PushMemoryTest : public ::testing::TestWithParam<HeapCase> {};

// The node needs a largest free block above 15 bytes; the cells then need one
// above their size in what is left.
TEST_P(PushMemoryTest, JudgesByTheLargestFreeBlock) {
  const HeapCase& c = GetParam();
  Stack s(WithHeap(c.heap_bytes));
  ASSERT_EQ(s.MaxAvail(), c.heap_bytes);
  // Find the heap's memory and mark it, to see whether a node was written.
  const pc::FarPtr heap = s.machine.heap().Allocate(1).value();
  s.machine.heap().Release(heap, 1);
  s.machine.memory().Fill(heap, c.heap_bytes, 0xEE);

  s.Paint(6);
  const auto screen = s.Screen();
  s.stack.PushWindow(1, 1, 80, 25);
  EXPECT_EQ(!s.stack.Empty(), c.pushed);
  // Any byte changed from 0xEE means the push wrote its node, even if it then gave the node back.
  EXPECT_EQ(s.Bytes(heap, c.heap_bytes) != std::vector<uint8_t>(c.heap_bytes, 0xEE),
            c.node_allocated);
  // 4015 is the node's 15 bytes plus the 4000 cell bytes; a failed push leaves the largest block
  // as it was, so a node taken before the cells failed has been released.
  EXPECT_EQ(s.MaxAvail(), c.pushed ? c.heap_bytes - 4015 : c.heap_bytes);
  s.Paint(8);
  s.stack.PopWindow();
  // Paint 8 overwrote the screen, and only a pushed node can bring it back.
  if (c.pushed) {
    EXPECT_EQ(s.Screen(), screen);
  }
  EXPECT_EQ(s.MaxAvail(), c.heap_bytes);
  EXPECT_TRUE(s.stack.Empty());
}

// 15 is not above the node's 15 bytes. 16 leaves one byte after the node and 4015 leaves exactly
// 4000, and neither is above the cells' size, so only 4016 pushes.
INSTANTIATE_TEST_SUITE_P(Sizes, PushMemoryTest,
                         ::testing::Values(HeapCase{15, false, false}, HeapCase{16, true, false},
                                           HeapCase{4015, true, false},
                                           HeapCase{4016, true, true}),
                         [](const auto& info) { return "Heap" + std::to_string(info.param.heap_bytes); });

// Each case has x2 < x1 or y2 < y1; neither the stack nor the heap may change.
TEST(WindowStack, ZeroWidthOrHeightPushesNothing) {
  for (auto [x1, y1, x2, y2] : {std::tuple{5, 3, 4, 10}, std::tuple{5, 3, 20, 2},
                                std::tuple{1, 1, 0, 0}}) {
    Stack s;
    const uint32_t mem = s.MemAvail();
    s.stack.PushWindow(x1, y1, x2, y2);
    EXPECT_TRUE(s.stack.Empty());
    EXPECT_EQ(s.MemAvail(), mem);

    // SaveRegion on an empty rectangle reports zero size and a nil block but keeps the coordinates
    // it was given.
    SavedRegion r;
    s.stack.SaveRegion(x1, y1, x2, y2, r);
    EXPECT_EQ(r.Size, 0);
    EXPECT_TRUE(r.Cells.IsNil());
    EXPECT_EQ(r.X2, x2);
  }
}

TEST(WindowStack, Coordinate255TakesTheConsoleWindow) {
  // 255 in any one of the four positions makes the push take the console's whole window: the full
  // screen at start, and the set window after Window(5, 3, 20, 10).
  for (int pos = 0; pos < 4; ++pos) {
    Stack s;
    uint8_t c[4] = {2, 3, 4, 5};
    c[pos] = 255;
    s.stack.PushWindow(c[0], c[1], c[2], c[3]);
    const SavedRegion whole = s.TopNode();
    EXPECT_EQ((std::vector<int>{whole.X1, whole.Y1, whole.X2, whole.Y2}),
              (std::vector<int>{1, 1, 80, 25}));
    EXPECT_EQ(whole.Size, 4000);

    s.console.Window(5, 3, 20, 10);
    s.stack.PushWindow(c[0], c[1], c[2], c[3]);
    const SavedRegion window = s.TopNode();
    EXPECT_EQ((std::vector<int>{window.X1, window.Y1, window.X2, window.Y2}),
              (std::vector<int>{5, 3, 20, 10}));
  }
}

TEST(WindowStack, FollowsTheShadowBuffer) {
  // Screen reads through settings.VideoBase, so the comparison holds only if push and pop used
  // that same shadow base.
  Stack s(ProfileOf(Adapter::kVgaColor, /*multitasker=*/true));
  ASSERT_TRUE(s.video.settings.ShadowBuffer);
  s.Paint(11);
  const auto shadow = s.Screen();
  s.stack.PushWindow(1, 1, 80, 25);
  s.Paint(12);
  s.stack.PopWindow();
  EXPECT_EQ(s.Screen(), shadow);
}

TEST(WindowStack, FullScreenSaveAndRestoreWaitOncePerCellOnCga) {
  Stack s(Adapter::kCga);
  uint64_t before = s.machine.RetraceReads();
  s.stack.PushWindow(1, 1, 80, 25);
  // One retrace read per cell: 80 × 25 = 2000 for saving, and the same again for restoring.
  EXPECT_EQ(s.machine.RetraceReads() - before, 2000u);
  before = s.machine.RetraceReads();
  s.stack.PopWindow();
  EXPECT_EQ(s.machine.RetraceReads() - before, 2000u);

  Stack vga(Adapter::kVgaColor);
  // On VGA neither push nor pop reads the colour status port.
  const uint64_t reads = vga.machine.StatusReads(pc::port::kColorStatus);
  vga.stack.PushWindow(1, 1, 80, 25);
  vga.stack.PopWindow();
  EXPECT_EQ(vga.machine.StatusReads(pc::port::kColorStatus), reads);
}

// --- Rectangles outside the contract ------------------------------------------

// Video memory around the visible screen, which no push or pop may touch.
struct Surroundings {
  // The test expects the visible screen at offset 8000h of segment B000. The 64 KiB fill covers
  // that screen and the memory around it, and the paint then replaces the 4000 screen bytes.
  explicit Surroundings(Stack& s) : s(s) {
    s.machine.memory().Fill(pc::FarPtr{0xB000, 0}, 0x10000, 0xA5);
    s.Paint(21);
    screen = s.Screen();
  }
  // Expects the visible screen to equal the snapshot taken at construction, so callers repaint
  // with 21 before calling this.
  void ExpectUntouched() const {
    const auto all = s.Bytes(pc::FarPtr{0xB000, 0}, 0x10000);
    for (uint32_t i = 0; i < all.size(); ++i) {
      if (i >= 0x8000 && i < 0x8000 + 4000) {
        ASSERT_EQ(all[i], screen[i - 0x8000]) << "screen byte " << i - 0x8000;
      } else {
        ASSERT_EQ(all[i], 0xA5) << "byte B000:" << std::hex << i;
      }
    }
  }
  Stack& s;
  std::vector<uint8_t> screen;
};

struct ClipCase {
  std::string name;
  uint8_t x1, y1, x2, y2;
  bool pushed;
  uint8_t cx1, cy1, cx2, cy2;  // the rectangle saved
};

class OutsideContractTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(OutsideContractTest, SavesOnlyWhatLiesOnTheScreen) {
  const ClipCase& c = GetParam();
  Stack s;
  Surroundings around(s);
  const uint32_t mem = s.MemAvail();
  s.stack.PushWindow(c.x1, c.y1, c.x2, c.y2);
  ASSERT_EQ(!s.stack.Empty(), c.pushed);
  if (c.pushed) {
    const SavedRegion r = s.TopNode();
    EXPECT_EQ((std::vector<int>{r.X1, r.Y1, r.X2, r.Y2}),
              (std::vector<int>{c.cx1, c.cy1, c.cx2, c.cy2}));
    // The saved block holds exactly the clipped rectangle, at two bytes per cell.
    EXPECT_EQ(r.Size, (c.cx2 - c.cx1 + 1) * (c.cy2 - c.cy1 + 1) * 2);
  }
  // Draw over the screen only, then pop: the screen comes back whole.
  s.Paint(99);
  s.stack.PopWindow();
  if (c.pushed) {
    // After painting 99 and popping, only the clipped rectangle returns to the snapshot; every
    // other screen byte keeps the paint.
    std::vector<uint8_t> expect = s.Screen();
    for (int row = c.cy1; row <= c.cy2; ++row) {
      for (int b = (row - 1) * 160 + (c.cx1 - 1) * 2; b < (row - 1) * 160 + c.cx2 * 2; ++b) {
        expect[b] = around.screen[b];
      }
    }
    EXPECT_EQ(s.Screen(), expect);
    s.Paint(21);  // as before, to check the surroundings
  } else {
    s.Paint(21);
  }
  around.ExpectUntouched();
  EXPECT_EQ(s.MemAvail(), mem);
}

// Clipped cases keep only the on-screen part: 200 and 254 stop at column 80 and row 25, and 0
// becomes 1. Unclipped, 254 × 254 × 2 = 129032 bytes would not fit sixteen bits. Inverted
// rectangles and rows 30 to 40, wholly below row 25, push nothing.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, OutsideContractTest,
    ::testing::Values(ClipCase{"Inverted", 40, 10, 20, 12, false, 0, 0, 0, 0},
                      ClipCase{"InvertedRows", 1, 20, 80, 3, false, 0, 0, 0, 0},
                      ClipCase{"PastRightAndBottom", 70, 20, 200, 254, true, 70, 20, 80, 25},
                      ClipCase{"ZeroCoordinates", 0, 0, 10, 3, true, 1, 1, 10, 3},
                      ClipCase{"WrapsSixteenBits", 1, 1, 254, 254, true, 1, 1, 80, 25},
                      ClipCase{"EntirelyBelow", 1, 30, 80, 40, false, 0, 0, 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST(RestoreRegion, NeverReadsPastTheSavedBlock) {
  Stack s;
  s.Paint(1);
  const auto screen = s.Screen();
  // A region that claims three rows of five cells but holds only two.
  SavedRegion r{.X1 = 1, .Y1 = 1, .X2 = 5, .Y2 = 3, .Cells = s.machine.heap().Allocate(20).value(),
                .Size = 20, .KeepCells = true};
  s.machine.memory().Fill(r.Cells, 20, 0x33);
  s.stack.RestoreRegion(r);
  auto expect = screen;
  // Each row is five cells, or ten bytes, so the 20 bytes fill rows 1 and 2 and row 3 keeps its
  // paint.
  for (int b = 0; b < 10; ++b) expect[b] = expect[160 + b] = 0x33;
  EXPECT_EQ(s.Screen(), expect);
  EXPECT_EQ(r.Size, 20);  // KeepCells: the block stays
}

}  // namespace
}  // namespace rore::video::test
