#pragma once
#include <cstdint>
#include <vector>

#include "hosts/window/console_font.h"
#include "pc/machine.h"
#include "pc/profile.h"

// The PC's text screen as its monitor showed it, drawn into an RGB picture:
// the card's character cell and font, its palette or a monochrome phosphor,
// the border, blink and the cursor. Pure: the same PC, fonts and phase give
// the same picture.
namespace rore::host {

// A picture, one 0xRRGGBB word a pixel, row by row.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// The colour of a monochrome monitor's phosphor.
enum class Phosphor { kGreen, kAmber };

// A character cell in dots and scan lines, and the font height drawn in it.
struct CellSize {
  int width;   // 8, or 9 on the VGA, MDA and Hercules
  int height;  // 16 VGA/MCGA, 14 EGA/MDA/Hercules, 8 CGA and with 43 or 50 rows
};
CellSize CellFor(pc::Adapter adapter, int rows);

// The overscan band drawn around the text area, in dots on each side.
inline constexpr int kBorderDots = 8;

// Whether the card shows a border colour (the CGA, VGA and MCGA); others
// leave the band black.
bool HasBorderColour(pc::Adapter adapter);

// Where the card's blink counters stand.
struct BlinkPhase {
  bool text_on = true;    // blinking characters are shown
  bool cursor_on = true;  // the cursor is shown
};

// The phase `ms` after start: the card counts display frames (50 a second on
// the MDA and Hercules, 60 on the CGA and EGA, 70 on the VGA and MCGA); the
// cursor turns over every 8 frames and blinking text every 16.
BlinkPhase PhaseAt(pc::Adapter adapter, uint64_t ms);

// The sixteen colours of the colour cards (colour 6 the CGA's brown).
uint32_t PaletteColour(int index);

// The scan lines the cursor covers in a cell `height` lines tall (bit n for
// line n), from the shape the BIOS was given: start line in the high byte
// (bit 5 hides the cursor), end line in the low byte. The EGA, VGA and MCGA
// scale a shape meant for 8-line cells to their taller cells, as their BIOS
// does, and show nothing when the start lies below the end; the CGA, MDA and
// Hercules then wrap round from the bottom of the cell to its top.
uint32_t CursorLines(pc::Adapter adapter, uint16_t shape, int height);

// Draws the active text screen of `pc`, with the mouse driver's text
// pointer where the driver shows it.
Frame RenderScreen(const pc::Machine& pc, const FontSet& fonts, BlinkPhase phase, Phosphor phosphor);

// The size of a picture in whole pixels.
struct PictureSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The picture of a frame `frame_width` x `frame_height` dots as the monitor
// of `adapter` showed it, at its smallest: as many pixels across as the frame
// has dots, and as many down as the monitor's shape (4:3) gives that width;
// with `square_pixels`, the frame's own size.
PictureSize PictureFor(int frame_width, int frame_height, pc::Adapter adapter, bool square_pixels);

// Where a picture of `picture` size goes in a window of `window` size: a
// whole number of times its size when it fits at least once, shrunk to fit
// (keeping its shape) when it does not, and centred.
struct Placement {
  int x = 0, y = 0;
  PictureSize size;
};
Placement PlaceIn(PictureSize picture, PictureSize window);

// `frame` stretched to `size`, each pixel from the nearest dot: into `out`,
// `pitch` pixels a row.
void ScaleInto(const Frame& frame, PictureSize size, uint32_t* out, size_t pitch);
Frame Scaled(const Frame& frame, PictureSize size);

}  // namespace rore::host
