/*
 * Keeps saved screen rectangles as a last-in-first-out chain of 15-byte nodes on the PC's heap:
 * top_ holds the newest node, and each node's Next field holds the node below it. PushWindow
 * allocates a node and has SaveRegion clip the rectangle, allocate a cell block and copy rows off
 * the screen. PopWindow copies the block back through RestoreRegion, frees the block and the node,
 * and makes Next the top. MoveRows copies row by row through Video::MoveCells, bounded by the
 * block size and the screen memory.
 */
#include "video/window_stack.h"

#include <algorithm>

namespace rore::video {
namespace {

constexpr uint8_t kConsoleWindow = 255;  // a coordinate that asks for the console's window

// Far pointers lie in memory offset word first, segment word at +2.
pc::FarPtr ReadFar(const pc::Machine& pc, pc::FarPtr at) {
  return pc::FarPtr{pc.PeekWord(at + 2), pc.PeekWord(at)};
}

void WriteFar(pc::Machine& pc, pc::FarPtr at, pc::FarPtr value) {
  pc.PokeWord(at, value.offset);
  pc.PokeWord(at + 2, value.segment);
}

}  // namespace

WindowStack::WindowStack(Video& video, pc::Console& console) : video_(video), console_(console) {}

SavedRegion WindowStack::ReadNode(const pc::Machine& pc, pc::FarPtr node, pc::FarPtr* next) {
  using namespace window_node;
  SavedRegion r;
  r.X1 = pc.Peek(node + kX1);
  r.Y1 = pc.Peek(node + kY1);
  r.X2 = pc.Peek(node + kX2);
  r.Y2 = pc.Peek(node + kY2);
  r.Cells = ReadFar(pc, node + kCells);
  r.Size = pc.PeekWord(node + kSize);
  r.KeepCells = pc.Peek(node + kKeepCells) != 0;
  if (next != nullptr) *next = ReadFar(pc, node + kNext);
  return r;
}

void WindowStack::WriteNode(pc::Machine& pc, pc::FarPtr node, const SavedRegion& r,
                            pc::FarPtr next) {
  using namespace window_node;
  pc.Poke(node + kX1, r.X1);
  pc.Poke(node + kY1, r.Y1);
  pc.Poke(node + kX2, r.X2);
  pc.Poke(node + kY2, r.Y2);
  WriteFar(pc, node + kCells, r.Cells);
  pc.PokeWord(node + kSize, r.Size);
  pc.Poke(node + kKeepCells, r.KeepCells ? 1 : 0);
  WriteFar(pc, node + kNext, next);
}

void WindowStack::PushWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  pc::Heap& heap = video_.pc().heap();
  // Needs strictly more than a node's bytes free; when short, the push does nothing and the stack
  // is unchanged.
  if (heap.MaxAvail() <= window_node::kBytes) return;
  const std::optional<pc::FarPtr> node = heap.Allocate(window_node::kBytes);
  if (!node) return;
  WriteNode(video_.pc(), *node, SavedRegion{}, top_);

  SavedRegion r;
  SaveRegion(x1, y1, x2, y2, r);
  // Nothing was saved (no room, or an empty rectangle whose 0-byte allocation gives nil), so the
  // node is freed and top_ is left as it was.
  if (r.Cells.IsNil()) {
    heap.Release(*node, window_node::kBytes);
    return;
  }
  WriteNode(video_.pc(), *node, r, top_);
  top_ = *node;
}

void WindowStack::PopWindow() {
  if (top_.IsNil()) return;
  pc::FarPtr next;
  SavedRegion r = ReadNode(video_.pc(), top_, &next);
  if (!r.Cells.IsNil()) {
    // Forcing KeepCells off makes RestoreRegion free the block, so nothing on the heap outlives
    // the popped node.
    r.KeepCells = false;
    RestoreRegion(r);
  }
  video_.pc().heap().Release(top_, window_node::kBytes);
  top_ = next;
}

uint8_t WindowStack::RowLimit() const {
  // Example: toolkit 25 rows, console 50, RowBytes 160, base B800:0000 reaching 0x8000 bytes:
  // 32768 / 160 = 204 rows fit, so the limit is 50. The max with 1 avoids dividing by zero.
  const uint32_t rows = std::max(video_.settings.ScreenRows, console_.ScreenRows());
  const uint32_t fit = video_.ScreenBytes() / std::max<uint32_t>(video_.settings.RowBytes, 1);
  return static_cast<uint8_t>(std::min<uint32_t>({rows, fit, 255}));
}

void WindowStack::SaveRegion(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, SavedRegion& r) {
  // A 255 in any coordinate replaces all four with the console's current window.
  if (x1 == kConsoleWindow || y1 == kConsoleWindow || x2 == kConsoleWindow ||
      y2 == kConsoleWindow) {
    x1 = console_.WindowLeft();
    y1 = console_.WindowTop();
    x2 = console_.WindowRight();
    y2 = console_.WindowBottom();
  }
  // Clip to the screen. Inside the screen (the contract, empty rectangles
  // with X2 = X1 - 1 or Y2 = Y1 - 1 included) this changes nothing; outside
  // it keeps the 16-bit size from wrapping and every access on the screen.
  const uint8_t cols = video_.settings.ScreenCols;
  const uint8_t rows = RowLimit();
  const bool inside = x1 >= 1 && y1 >= 1 && x2 <= cols && y2 <= rows && x1 <= x2 + 1 &&
                      y1 <= y2 + 1;
  if (!inside) {
    x1 = std::max<uint8_t>(x1, 1);
    y1 = std::max<uint8_t>(y1, 1);
    x2 = std::min(x2, cols);
    y2 = std::min(y2, rows);
    // Example on 80 columns: x1=70, x2=90 gives x2=80; x1=90 gives x2=89, an empty rectangle with
    // zero row bytes.
    if (x2 < x1) x2 = x1 - 1;
    if (y2 < y1) y2 = y1 - 1;
  }
  r.X1 = x1;
  r.Y1 = y1;
  r.X2 = x2;
  r.Y2 = y2;

  // Example: columns 10 to 19 and rows 5 to 7 give row_bytes 20 and size 60.
  const auto row_bytes = static_cast<uint16_t>((x2 - x1 + 1) * 2);
  const auto size = static_cast<uint16_t>((y2 - y1 + 1) * row_bytes);
  pc::Heap& heap = video_.pc().heap();
  // The block must be strictly smaller than the largest free block; otherwise nothing is held and
  // no rows are copied.
  if (size < heap.MaxAvail()) {
    r.Size = size;
    r.Cells = heap.Allocate(size).value_or(pc::kNil);  // nil for 0 bytes
    if (r.Cells.IsNil()) r.Size = 0;
  } else {
    r.Cells = pc::kNil;
    r.Size = 0;
    return;
  }
  r.KeepCells = false;
  MoveRows(r, /*to_screen=*/false);
}

void WindowStack::RestoreRegion(SavedRegion& r) {
  if (r.Cells.IsNil() || r.Size == 0) return;
  MoveRows(r, /*to_screen=*/true);
  // With KeepCells set the block stays allocated, so the same region can be restored again.
  if (!r.KeepCells) {
    video_.pc().heap().Release(r.Cells, r.Size);
    r.Cells = pc::kNil;
    r.Size = 0;
  }
}

void WindowStack::MoveRows(const SavedRegion& r, bool to_screen) {
  if (r.Cells.IsNil() || r.Size == 0) return;
  const ToolkitSettings& s = video_.settings;
  if (r.X1 < 1 || r.Y1 < 1 || r.X2 < r.X1 || r.Y2 < r.Y1 || r.X2 > s.ScreenCols) return;
  const uint32_t row_bytes = (uint32_t{r.X2} - r.X1 + 1) * 2;
  const uint32_t screen_bytes = video_.ScreenBytes();
  // Example: Y1=2, X1=3 on 80 columns gives (80 + 2) * 2 = 164. Later rows advance by RowBytes,
  // not by ScreenCols * 2.
  uint32_t screen_at = ((uint32_t{r.Y1} - 1) * s.ScreenCols + (r.X1 - 1)) * 2;
  uint32_t cells_at = 0;
  for (uint32_t y = r.Y1; y <= r.Y2; ++y) {
    // A row that would overrun the block or the screen memory ends the copy, so no partial row is
    // moved.
    if (cells_at + row_bytes > r.Size || screen_at + row_bytes > screen_bytes) break;
    const pc::FarPtr screen = Advance(s.VideoBase, screen_at);
    const pc::FarPtr cells = Advance(r.Cells, cells_at);
    const auto words = static_cast<uint16_t>(row_bytes / 2);
    if (to_screen) {
      video_.MoveCells(cells, screen, words);
    } else {
      video_.MoveCells(screen, cells, words);
    }
    screen_at += s.RowBytes;
    cells_at += row_bytes;
  }
}

}  // namespace rore::video
