#pragma once
#include <cstdint>
#include <span>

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

// The address `bytes` past `p` in linear memory (normalized: offset 0-15),
// so a run may cross a segment's end as a block of memory does.
constexpr pc::FarPtr Advance(pc::FarPtr p, uint32_t bytes) {
  const uint32_t linear = (p.Linear() + bytes) & 0xFFFFFu;
  return pc::FarPtr{static_cast<uint16_t>(linear >> 4), static_cast<uint16_t>(linear & 0xF)};
}

// The size of one text area of video memory (B000:0000 and B800:0000 each
// start one): the most any screen access may reach from its start.
inline constexpr uint32_t kTextAreaBytes = 0x8000;
// What a screen elsewhere (a multitasker's shadow buffer) is taken to hold:
// the largest text screen, 50 rows of 80 cells.
inline constexpr uint32_t kShadowScreenBytes = 50 * 160;

// Bytes the toolkit may reach from `base`: to the end of the text area of
// video memory that holds it, or a largest text screen anywhere else.
uint32_t ScreenMemoryBytes(pc::FarPtr base);

// The toolkit's lowest layer: adapter detection and the three cell
// primitives, over the PC's BIOS, ports and video memory.
//
// The primitives never reach outside the screen memory: a run that starts
// inside the screen memory at VideoBase stops at its end (a call inside the
// screen is unaffected).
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
  // PutCells from cells prepared outside the PC's memory (character low byte,
  // attribute high byte), with the same waits.
  void PutCells(std::span<const uint16_t> cells, pc::FarPtr dst);
  // Sets the attribute of count cells from (col, row), continuing on the next rows.
  void FillAttr(uint16_t count, uint8_t row, uint16_t col, uint8_t attr);

  // Address of cell (col, row), 1-based, from VideoBase.
  pc::FarPtr CellAddress(uint8_t col, uint8_t row) const;

  // Bytes from VideoBase that screen accesses may reach.
  uint32_t ScreenBytes() const { return ScreenMemoryBytes(settings.VideoBase); }

  pc::Machine& pc() { return pc_; }
  ToolkitSettings settings;

 private:
  // Waits for a display retrace on the CGA status port.
  void WaitRetrace();
  // How many of `bytes` bytes from `at` may be touched: all of them unless
  // `at` lies in the screen memory, then no more than up to its end.
  uint32_t ClipToScreen(pc::FarPtr at, uint32_t bytes) const;

  pc::Machine& pc_;
};

}  // namespace rore::video
