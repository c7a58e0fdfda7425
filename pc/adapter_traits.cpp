#include "pc/adapter_traits.h"

namespace rore::pc {
namespace {

constexpr uint8_t kMono = ModeBit(7);
constexpr uint8_t kColor = ModeBit(2) | ModeBit(3);
// 0040:0087: 256K of video memory (bits 5-6); bit 1 a monochrome display.
constexpr uint8_t kEgaMisc = 0x60;
constexpr uint8_t kEgaMiscMono = 0x62;
// 0040:0089: bit 0 VGA active, bit 1 grey-scale summing, bit 2 monochrome
// display, bit 4 400 scan lines in text modes.
constexpr uint8_t kVgaFlags = 0x11;
constexpr uint8_t kVgaFlagsMono = 0x17;
constexpr uint8_t kMcgaFlags = 0x10;
constexpr uint8_t kMcgaFlagsMono = 0x16;
// A 6845 reads back only the cursor location (0Eh, 0Fh) and light pen
// (10h, 11h); the EGA adds the start address (0Ch, 0Dh); the VGA reads
// back every register.
constexpr uint32_t k6845Readable = CrtcBits(0x0E, 0x11);
constexpr uint32_t kEgaReadable = CrtcBits(0x0C, 0x11);
constexpr uint32_t kVgaReadable = CrtcBits(0x00, 0x18);

// clang-format off
constexpr std::array<AdapterTraits, 10> kAdapterTraits = [] {
  using A = Adapter;
  using S = StatusKind;
  //  adapter       name         mono  start modes  dcc  ega12 egabios height  8  14  16  recalc equip sw    0087          0089            border blinkport colsel crtc-readable idx  status        fixed  cell: w  h  border fps aspect
  return std::array<AdapterTraits, 10>{{
    {A::kMda,       "mda",       true,  7, kMono,   0x00, false, false, 0,  0,  0,  0, false, 0x30, 0x00, 0,            0,              false, true,  false, k6845Readable, false, S::kMda,      0xF0, 9, 14, false, 50, 4, 3},
    {A::kHercules,  "hercules",  true,  7, kMono,   0x00, false, false, 0,  0,  0,  0, false, 0x30, 0x00, 0,            0,              false, true,  false, k6845Readable, false, S::kHercules, 0x00, 9, 14, false, 50, 4, 3},
    {A::kHercules1, "hercules1", true,  7, kMono,   0x00, false, false, 0,  0,  0,  0, false, 0x30, 0x00, 0,            0,              false, true,  false, k6845Readable, false, S::kHercules, 0x10, 9, 14, false, 50, 4, 3},
    {A::kCga,       "cga",       false, 3, kColor,  0x00, false, false, 0,  0,  0,  0, false, 0x20, 0x00, 0,            0,              true,  true,  true,  k6845Readable, false, S::kRetrace,  0x00, 8,  8, true,  60, 4, 3},
    {A::kEgaColor,  "ega",       false, 3, kColor,  0x00, true,  true, 14, 43, 25,  0, true,  0x00, 0x09, kEgaMisc,     0,              true,  false, false, kEgaReadable,  false, S::kRetrace,  0x00, 8, 14, false, 60, 4, 3},
    {A::kEgaMono,   "ega-mono",  true,  7, kMono,   0x00, true,  true, 14, 43, 25,  0, true,  0x00, 0x0B, kEgaMiscMono, 0,              false, false, false, kEgaReadable,  false, S::kRetrace,  0xF0, 9, 14, false, 60, 4, 3},
    {A::kVgaColor,  "vga",       false, 3, kColor | kMono, 0x08, true, true, 16, 50, 28, 25, true, 0x00, 0x09, kEgaMisc, kVgaFlags,     true,  false, false, kVgaReadable,  true,  S::kRetrace,  0x00, 9, 16, true,  70, 4, 3},
    {A::kVgaMono,   "vga-mono",  true,  7, kColor | kMono, 0x07, true, true, 16, 50, 28, 25, true, 0x00, 0x0B, kEgaMiscMono, kVgaFlagsMono, false, false, false, kVgaReadable, true, S::kRetrace,  0xF0, 9, 16, true,  70, 4, 3},
    {A::kMcgaColor, "mcga",      false, 3, kColor,  0x0C, false, true, 16, 25,  0, 25, false, 0x00, 0x00, 0,            kMcgaFlags,     true,  false, false, k6845Readable, false, S::kRetrace,  0x00, 8, 16, true,  70, 4, 3},
    {A::kMcgaMono,  "mcga-mono", true,  3, kColor,  0x0B, false, true, 16, 25,  0, 25, false, 0x00, 0x00, 0,            kMcgaFlagsMono, true,  false, false, k6845Readable, false, S::kRetrace,  0x00, 8, 16, true,  70, 4, 3},
  }};
}();
// clang-format on

constexpr bool TableFollowsTheEnum() {
  for (size_t i = 0; i < kAdapterTraits.size(); ++i) {
    if (static_cast<size_t>(kAdapterTraits[i].adapter) != i) return false;
  }
  return true;
}
static_assert(TableFollowsTheEnum(), "kAdapterTraits lists the adapters in enum order");

}  // namespace

std::span<const AdapterTraits> AllAdapterTraits() { return kAdapterTraits; }

const AdapterTraits& TraitsOf(Adapter adapter) { return kAdapterTraits[static_cast<size_t>(adapter)]; }

std::string AdapterNameList() {
  std::string list;
  for (size_t i = 0; i < kAdapterTraits.size(); ++i) {
    if (i > 0) list += i + 1 == kAdapterTraits.size() ? " or " : ", ";
    list += kAdapterTraits[i].name;
  }
  return list;
}

}  // namespace rore::pc
