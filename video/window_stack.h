#pragma once
#include <cstdint>

#include "pc/console.h"
#include "pc/far_ptr.h"
#include "video/video.h"

namespace rore::video {

// A saved rectangle of the screen.
struct SavedRegion {
  uint8_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  pc::FarPtr Cells;  // heap block, nil when nothing is held
  uint16_t Size = 0;
  bool KeepCells = false;
};

// The 15-byte WindowNode as it lies on the PC's heap: the SavedRegion's
// fields in order (far pointers offset word first), then Next.
namespace window_node {
inline constexpr uint16_t kX1 = 0;
inline constexpr uint16_t kY1 = 1;
inline constexpr uint16_t kX2 = 2;
inline constexpr uint16_t kY2 = 3;
inline constexpr uint16_t kCells = 4;
inline constexpr uint16_t kSize = 8;
inline constexpr uint16_t kKeepCells = 10;
inline constexpr uint16_t kNext = 11;
inline constexpr uint16_t kBytes = 15;
}  // namespace window_node

// The window stack: regions saved on the PC's heap, last in first out. Each
// node is a 15-byte WindowNode on the heap.
//
// A rectangle is clipped to the screen (columns 1 to ScreenCols, rows 1 to
// the rows the display shows) before it is saved, so a rectangle that is
// inverted or reaches past the screen saves only what it covers of the
// screen, or nothing; one inside the screen is saved as it is.
class WindowStack {
 public:
  WindowStack(Video& video, pc::Console& console);

  void PushWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
  void PopWindow();
  void SaveRegion(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, SavedRegion& r);
  void RestoreRegion(SavedRegion& r);

  bool Empty() const { return top_.IsNil(); }
  // The top node on the heap (nil when empty).
  pc::FarPtr Top() const { return top_; }

  // A node's fields, read from or written to the PC's memory.
  static SavedRegion ReadNode(const pc::Machine& pc, pc::FarPtr node, pc::FarPtr* next = nullptr);
  static void WriteNode(pc::Machine& pc, pc::FarPtr node, const SavedRegion& r, pc::FarPtr next);

 private:
  // Walks the rows of r between the screen and its cells, in either direction,
  // never past r.Size bytes of the block or the end of the screen memory.
  void MoveRows(const SavedRegion& r, bool to_screen);
  // The number of rows a rectangle may reach down to.
  uint8_t RowLimit() const;

  Video& video_;
  pc::Console& console_;
  pc::FarPtr top_;
};

}  // namespace rore::video
