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

// The window stack: regions saved on the PC's heap, last in first out. Each
// node is a 15-byte WindowNode on the heap.
class WindowStack {
 public:
  WindowStack(Video& video, pc::Console& console);

  void PushWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
  void PopWindow();
  void SaveRegion(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, SavedRegion& r);
  void RestoreRegion(SavedRegion& r);

  bool Empty() const { return top_.IsNil(); }

 private:
  Video& video_;
  pc::Console& console_;
  pc::FarPtr top_;
};

}  // namespace rore::video
