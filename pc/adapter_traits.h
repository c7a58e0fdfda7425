#pragma once
#include <array>
#include <cstdint>
#include <span>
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
};

namespace traits_detail {
inline constexpr uint8_t kMono = ModeBit(7);
inline constexpr uint8_t kColor = ModeBit(2) | ModeBit(3);
// 0040:0087: 256K of video memory (bits 5-6); bit 1 a monochrome display.
inline constexpr uint8_t kEgaMisc = 0x60;
inline constexpr uint8_t kEgaMiscMono = 0x62;
// 0040:0089: bit 0 VGA active, bit 1 grey-scale summing, bit 2 monochrome
// display, bit 4 400 scan lines in text modes.
inline constexpr uint8_t kVgaFlags = 0x11;
inline constexpr uint8_t kVgaFlagsMono = 0x17;
inline constexpr uint8_t kMcgaFlags = 0x10;
inline constexpr uint8_t kMcgaFlagsMono = 0x16;
// A 6845 reads back only the cursor location (0Eh, 0Fh) and light pen
// (10h, 11h); the EGA adds the start address (0Ch, 0Dh); the VGA reads
// back every register.
inline constexpr uint32_t k6845Readable = CrtcBits(0x0E, 0x11);
inline constexpr uint32_t kEgaReadable = CrtcBits(0x0C, 0x11);
inline constexpr uint32_t kVgaReadable = CrtcBits(0x00, 0x18);
}  // namespace traits_detail

// clang-format off
inline constexpr std::array<AdapterTraits, 10> kAdapterTraits = [] {
  using namespace traits_detail;
  using A = Adapter;
  using S = StatusKind;
  //  adapter       name         mono  start modes  dcc  ega12 egabios height  8  14  16  recalc equip sw    0087          0089            border blinkport colsel crtc-readable idx  status        fixed
  return std::array<AdapterTraits, 10>{{
    {A::kMda,       "mda",       true,  7, kMono,   0x00, false, false, 0,  0,  0,  0, false, 0x30, 0x00, 0,            0,              false, true,  false, k6845Readable, false, S::kMda,      0xF0},
    {A::kHercules,  "hercules",  true,  7, kMono,   0x00, false, false, 0,  0,  0,  0, false, 0x30, 0x00, 0,            0,              false, true,  false, k6845Readable, false, S::kHercules, 0x00},
    {A::kHercules1, "hercules1", true,  7, kMono,   0x00, false, false, 0,  0,  0,  0, false, 0x30, 0x00, 0,            0,              false, true,  false, k6845Readable, false, S::kHercules, 0x10},
    {A::kCga,       "cga",       false, 3, kColor,  0x00, false, false, 0,  0,  0,  0, false, 0x20, 0x00, 0,            0,              true,  true,  true,  k6845Readable, false, S::kRetrace,  0x00},
    {A::kEgaColor,  "ega",       false, 3, kColor,  0x00, true,  true, 14, 43, 25,  0, true,  0x00, 0x09, kEgaMisc,     0,              true,  false, false, kEgaReadable,  false, S::kRetrace,  0x00},
    {A::kEgaMono,   "ega-mono",  true,  7, kMono,   0x00, true,  true, 14, 43, 25,  0, true,  0x00, 0x0B, kEgaMiscMono, 0,              false, false, false, kEgaReadable,  false, S::kRetrace,  0xF0},
    {A::kVgaColor,  "vga",       false, 3, kColor | kMono, 0x08, true, true, 16, 50, 28, 25, true, 0x00, 0x09, kEgaMisc, kVgaFlags,     true,  false, false, kVgaReadable,  true,  S::kRetrace,  0x00},
    {A::kVgaMono,   "vga-mono",  true,  7, kColor | kMono, 0x07, true, true, 16, 50, 28, 25, true, 0x00, 0x0B, kEgaMiscMono, kVgaFlagsMono, false, false, false, kVgaReadable, true, S::kRetrace,  0xF0},
    {A::kMcgaColor, "mcga",      false, 3, kColor,  0x0C, false, true, 16, 25,  0, 25, false, 0x00, 0x00, 0,            kMcgaFlags,     true,  false, false, k6845Readable, false, S::kRetrace,  0x00},
    {A::kMcgaMono,  "mcga-mono", true,  3, kColor,  0x0B, false, true, 16, 25,  0, 25, false, 0x00, 0x00, 0,            kMcgaFlagsMono, true,  false, false, k6845Readable, false, S::kRetrace,  0x00},
  }};
}();
// clang-format on

// The facts of `adapter`.
constexpr const AdapterTraits& TraitsOf(Adapter adapter) {
  return kAdapterTraits[static_cast<size_t>(adapter)];
}

constexpr bool TableFollowsTheEnum() {
  for (size_t i = 0; i < kAdapterTraits.size(); ++i) {
    if (static_cast<size_t>(kAdapterTraits[i].adapter) != i) return false;
  }
  return true;
}
static_assert(TableFollowsTheEnum(), "kAdapterTraits lists the adapters in enum order");

}  // namespace rore::pc
