#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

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
  uint32_t heap_bytes = 0x40000;   // size of the heap region in PC memory
  uint32_t start_ticks = 0;        // timer ticks since midnight when the PC starts
};

// True for the adapters that start in, and keep, monochrome mode 7.
bool IsMonochrome(Adapter adapter);

// "mda", "hercules", "cga", "ega", "ega-mono", "vga", "vga-mono", "mcga" (and
// "hercules1", "mcga-mono"); nullopt for anything else.
std::optional<Adapter> AdapterByName(std::string_view name);

}  // namespace rore::pc
