#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pc/profile.h"

namespace rore::pc {

// How a card's status port (3BAh or 3DAh, beside its CRT controller) answers.
enum class StatusKind : uint8_t {
  kMda,       // bits 0 and 3 (horizontal drive, video) come and go; bit 7 stays
  kHercules,  // bit 7 (vertical sync) toggles
  kRetrace,   // bit 0 (display disabled) toggles as display enable does;
              // bit 3 (vertical retrace) in one read of kRetraceCycle
};

// Reads in one turn of a kRetrace status port: bit 0 is set on every other
// read, bit 3 (with bit 0) on the last one.
inline constexpr uint32_t kRetraceCycle = 20;

inline constexpr uint8_t ModeBit(uint8_t mode) { return static_cast<uint8_t>(1u << mode); }
inline constexpr uint32_t CrtcBits(uint8_t first, uint8_t last) {
  return static_cast<uint32_t>((uint64_t{2} << last) - (uint32_t{1} << first));
}

// The facts of one display adapter (with its display) that the video BIOS,
// its ports and the BIOS data area answer from.
struct AdapterTraits {
  Adapter adapter;
  std::string_view name;       // as a profile names it
  bool mono_display;           // a monochrome display is attached
  uint8_t start_mode;          // text mode after power-on; a mode set to a mode
                               // the card lacks gives this one
  uint8_t modes;               // ModeBit of each text mode (2, 3, 7) it has
  uint8_t display_code;        // INT 10h 1A00h: BL; 0 when there is no such service
  bool ega_information;        // answers INT 10h 12h/BL=10h
  bool ega_bios;               // keeps 0040:0084/0085, has 1003h and the font
                               // services, mode bit 7 keeps the screen
  uint8_t char_height;         // scan lines of the text font (0040:0085); 0 when not kept
  // Rows after INT 10h 1112h (8x8), 1111h (8x14) and 1114h (8x16); 0 when the
  // card has no such ROM font. Without recalculation the font is loaded and
  // the rows stay.
  uint8_t rows_8x8, rows_8x14, rows_8x16;
  bool font_recalculates_rows;
  uint16_t equipment_video;    // INT 11h bits 4-5: initial video mode
  uint8_t ega_switches;        // 0040:0088 (EGA and VGA)
  uint8_t ega_misc;            // 0040:0087 (EGA and VGA): memory, monochrome bit
  uint8_t video_flags;         // 0040:0089 (VGA and MCGA): active, grey, mono, scan lines
  bool border;                 // INT 10h 0Bh sets the border colour (outside mode 7)
  bool blink_by_port;          // the mode-control port (3B8h/3D8h) switches blinking
  bool color_select;           // the colour-select port 3D9h sets the border
  uint32_t crtc_readable;      // bit n: CRT controller register n reads back
  bool crtc_index_readable;    // the index register reads back
  StatusKind status;
  uint8_t status_fixed;        // status bits that never change (Hercules sub-type...)
  // The monitor as it shows the card's 25-row text: dots and scan lines of a
  // character cell (an 8x8 font always gives 8 lines; the EGA drives a
  // monochrome monitor with 9-dot cells, as the MDA does), whether the
  // overscan border shows its colour, the refresh rate that paces blinking,
  // and the shape of the picture on the tube (width to height), whatever
  // its dots and lines.
  uint8_t cell_width;
  uint8_t cell_height;
  bool border_shown;
  uint8_t frames_per_second;
  uint8_t aspect_width;
  uint8_t aspect_height;
};

// Every adapter's facts, in the order of the Adapter enum.
std::span<const AdapterTraits> AllAdapterTraits();

// The facts of `adapter`.
const AdapterTraits& TraitsOf(Adapter adapter);

// The names a profile accepts, in table order, joined as "a, b, ... or z".
std::string AdapterNameList();

}  // namespace rore::pc
