#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pc/far_ptr.h"

namespace rore::pc {

enum class Adapter {
  kMda,
  kHercules,
  kHercules1,  // Hercules sub-type 1 (status bits 4-5 read 01b)
  kCga,
  kEgaColor,
  kEgaMono,
  kVgaColor,
  kVgaMono,
  kMcgaColor,
  kMcgaMono,
};

enum class KeyboardKind {
  kEnhanced101,  // 101/102 keys, enhanced BIOS services (INT 16h 10h-12h)
  kStandard84,   // 84 keys, standard services only
};

// What a virtual PC is made of.
struct Profile {
  Adapter adapter = Adapter::kVgaColor;
  KeyboardKind keyboard = KeyboardKind::kEnhanced101;
  bool multitasker = false;        // answers INT 10h FEh with a shadow buffer
  bool mouse = true;               // a mouse driver answers INT 33h
  uint32_t heap_bytes = 0x40000;   // size of the heap region in PC memory
  uint32_t start_ticks = 0;        // timer ticks since midnight when the PC starts

  // Answers other than the adapter's usual ones, for machines the plain
  // profiles do not cover:
  // the active display code INT 10h 1A00h reports (VGA and MCGA only);
  std::optional<uint8_t> display_code;
  // where the multitasker's shadow buffer lies (else 9000:0000); it may name
  // the screen itself, as B800:0000;
  std::optional<FarPtr> shadow_buffer;
  // what successive reads of the status port 3DAh return, over and over
  // (else bit 0 on every other read and bit 3 with it on every twentieth:
  // display enable and vertical retrace as a card gives them).
  std::vector<uint8_t> cga_status_cycle;
};

// The adapter a profile names (AdapterTraits::name: "mda", "hercules",
// "hercules1", "cga", "ega", "ega-mono", "vga", "vga-mono", "mcga",
// "mcga-mono"); nullopt for anything else.
std::optional<Adapter> AdapterByName(std::string_view name);

}  // namespace rore::pc
