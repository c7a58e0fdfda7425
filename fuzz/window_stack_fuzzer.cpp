// PushWindow/PopWindow sequences with arbitrary rectangles and heap sizes.
//
// Input: a profile byte (rig.h); the heap size in units of 8 bytes (a word);
// then operations, one byte each followed by its arguments:
//   0, 1  PushWindow x1 y1 x2 y2     2  PopWindow
//   3     hold a heap block: size (a word)     4  release held block n
//   5     scribble on the screen: col row count value
//   6     switch to 25, 43 or 50 text rows     7  console window x1 y1 x2 y2
//
// Checks: a push that succeeds saves a rectangle inside the one asked for
// and inside the screen, takes exactly its node and cells from the heap, and
// its pop puts exactly those cells back and gives the memory back; a push
// that fails changes nothing; in the end every byte of the heap is free again.
#include <cstdint>
#include <vector>

#include "fuzz/rig.h"
#include "video/window_stack.h"

using namespace rore;

namespace {

struct Pushed {
  pc::FarPtr node;
  video::SavedRegion region;
  std::vector<uint16_t> cells;  // what the rectangle held when it was pushed
};

std::vector<uint16_t> ReadRect(const pc::Machine& pc, const video::Video& v,
                               const video::SavedRegion& r) {
  std::vector<uint16_t> out;
  for (int y = r.Y1; y <= r.Y2; ++y) {
    for (int x = r.X1; x <= r.X2; ++x) {
      out.push_back(pc.PeekWord(v.CellAddress(static_cast<uint8_t>(x), static_cast<uint8_t>(y))));
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  pc::Profile profile = fuzz::ProfileFromByte(in.Byte());
  profile.heap_bytes = uint32_t{in.Word()} * 8;
  fuzz::Rig rig(profile);
  toolkit::Toolkit& tk = *rig.tk;
  pc::Heap& heap = rig.pc.heap();
  fuzz::MemoryGuard guard;
  guard.Arm(rig.pc, fuzz::HeapEnd(profile));
  const uint32_t heap_free = heap.MemAvail();

  std::vector<Pushed> stack;
  struct Held {
    pc::FarPtr at;
    uint16_t bytes;
  };
  std::vector<Held> held;

  auto pop = [&] {
    const uint32_t avail = heap.MemAvail();
    tk.windows.PopWindow();
    if (stack.empty()) {
      FUZZ_CHECK(tk.windows.Empty());
      FUZZ_CHECK(heap.MemAvail() == avail);
      return;
    }
    const Pushed p = stack.back();
    stack.pop_back();
    FUZZ_CHECK(ReadRect(rig.pc, tk.video, p.region) == p.cells);
    FUZZ_CHECK(heap.MemAvail() == avail + video::window_node::kBytes + p.region.Size);
    FUZZ_CHECK(tk.windows.Top() == (stack.empty() ? pc::kNil : stack.back().node));
  };

  for (int steps = 0; !in.empty() && steps < 256; ++steps) {
    switch (in.Byte() % 8) {
      case 0:
      case 1: {
        const uint8_t x1 = in.Byte(), y1 = in.Byte(), x2 = in.Byte(), y2 = in.Byte();
        const uint32_t avail = heap.MemAvail();
        const pc::FarPtr top = tk.windows.Top();
        tk.windows.PushWindow(x1, y1, x2, y2);
        if (tk.windows.Top() == top) {
          FUZZ_CHECK(heap.MemAvail() == avail);
          break;
        }
        Pushed p;
        p.node = tk.windows.Top();
        pc::FarPtr next;
        p.region = video::WindowStack::ReadNode(rig.pc, p.node, &next);
        const video::SavedRegion& r = p.region;
        FUZZ_CHECK(next == top);
        FUZZ_CHECK(!r.Cells.IsNil());
        FUZZ_CHECK(r.X1 >= 1 && r.Y1 >= 1 && r.X1 <= r.X2 && r.Y1 <= r.Y2);
        FUZZ_CHECK(r.X2 <= 80 && r.Y2 <= 50);
        if (x1 != 255 && y1 != 255 && x2 != 255 && y2 != 255) {
          FUZZ_CHECK(r.X1 >= x1 && r.Y1 >= y1 && r.X2 <= x2 && r.Y2 <= y2);
        }
        FUZZ_CHECK(r.Size == (r.X2 - r.X1 + 1) * (r.Y2 - r.Y1 + 1) * 2);
        FUZZ_CHECK(heap.MemAvail() == avail - video::window_node::kBytes - r.Size);
        p.cells = ReadRect(rig.pc, tk.video, r);
        for (size_t i = 0; i < p.cells.size(); ++i) {
          FUZZ_CHECK(rig.pc.PeekWord(video::Advance(r.Cells, static_cast<uint32_t>(2 * i))) ==
                     p.cells[i]);
        }
        stack.push_back(std::move(p));
        break;
      }
      case 2:
        pop();
        break;
      case 3: {
        const uint16_t bytes = in.Word();
        if (const auto at = heap.Allocate(bytes)) held.push_back({*at, bytes});
        break;
      }
      case 4:
        if (!held.empty()) {
          const size_t i = in.Byte() % held.size();
          heap.Release(held[i].at, held[i].bytes);
          held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
        }
        break;
      case 5: {
        const uint8_t col = in.Byte() % 80 + 1, row = in.Byte() % 25 + 1, count = in.Byte();
        const uint8_t value = in.Byte();
        for (int i = 0; i < count && (row - 1) * 80 + col - 1 + i < 25 * 80; ++i) {
          const int cell = (row - 1) * 80 + col - 1 + i;
          rig.pc.PokeWord(tk.video.CellAddress(static_cast<uint8_t>(cell % 80 + 1),
                                               static_cast<uint8_t>(cell / 80 + 1)),
                          static_cast<uint16_t>(value << 8 | (value ^ i)));
        }
        break;
      }
      case 6: {
        static constexpr uint8_t kRows[] = {25, 43, 50};
        tk.rows.SetScreenRows(kRows[in.Byte() % 3]);
        break;
      }
      case 7: {
        const uint8_t x1 = in.Byte(), y1 = in.Byte(), x2 = in.Byte(), y2 = in.Byte();
        tk.console.Window(x1, y1, x2, y2);
        break;
      }
    }
  }
  while (!stack.empty()) pop();
  pop();  // on the empty stack: nothing happens
  for (const Held& h : held) heap.Release(h.at, h.bytes);
  FUZZ_CHECK(heap.MemAvail() == heap_free);
  guard.Check(rig.pc);
  return 0;
}
