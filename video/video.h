#pragma once
#include <cstdint>

#include "pc/far_ptr.h"
#include "pc/machine.h"

namespace rore::video {

// Adapter classes: the high byte of DetectAdapter's code.
enum AdapterClass : uint8_t {
  kMda = 1,
  kHercules = 2,
  kCga = 3,
  kEga = 4,
  kVga = 5,
  kMcga = 6,
};

// The toolkit's module-wide video settings.
struct ToolkitSettings {
  pc::FarPtr VideoBase{0xB000, 0x8000};
  bool SnowCheck = false;
  bool ShadowBuffer = false;
  uint8_t ScreenCols = 80;
  uint8_t ScreenRows = 25;
  uint8_t RowBytes = 160;
  uint16_t StartCursor = 0;
  bool EnhancedKbd = false;
};

// The toolkit's lowest layer: adapter detection and the three cell
// primitives, over the PC's BIOS, ports and video memory.
class Video {
 public:
  explicit Video(pc::Machine& pc);

  // The toolkit start-up: screen address, adapter and snow check, the start-up
  // cursor shape, the shadow-buffer query, the keyboard type.
  void Startup();

  uint16_t DetectAdapter();
  uint8_t AdapterClass() { return DetectAdapter() >> 8; }
  uint8_t GetVideoMode();

  // Count words from src to dst, ascending; with SnowCheck one retrace wait per word.
  void MoveCells(pc::FarPtr src, pc::FarPtr dst, uint16_t count);
  // As MoveCells, each word fetched before the wait so only the store follows it.
  void PutCells(pc::FarPtr src, pc::FarPtr dst, uint16_t count);
  // Sets the attribute of count cells from (col, row), continuing on the next rows.
  void FillAttr(uint16_t count, uint8_t row, uint16_t col, uint8_t attr);

  // Address of cell (col, row), 1-based, from VideoBase.
  pc::FarPtr CellAddress(uint8_t col, uint8_t row) const;

  pc::Machine& pc() { return pc_; }
  ToolkitSettings settings;

 private:
  pc::Machine& pc_;
};

}  // namespace rore::video
