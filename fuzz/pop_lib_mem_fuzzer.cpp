// PopLibMem on an arbitrary library block and name.
//
// Input: a profile byte (rig.h); a flags byte (bit 0 shadows on, bit 1 menus
// enabled, bit 2 the program's own library instead of the block); the name
// (a length byte, then its bytes); a key script for a screen's menu (a length
// byte, then key_script.h bytes); the library block.
//
// Checks: the directory search reads inside the block and, over a directory
// sorted as the format requires, finds exactly the entries a linear scan
// finds; nothing is written outside the screen areas of the PC's memory.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/key_script.h"
#include "fuzz/rig.h"
#include "screens/lib_format.h"
#include "screens/linked_library.h"
#include "screens/screen_library.h"

using namespace rore;

namespace {

uint16_t Word(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

std::span<const uint8_t> SlotName(std::span<const uint8_t> lib, size_t slot) {
  return lib.subspan(screens::lib::kDirectory + (slot - 1) * screens::lib::kSlotSize,
                     screens::lib::kNameSize);
}

// The search's answer checked against a plain scan of the directory.
void CheckSearch(std::span<const uint8_t> lib, const screens::LibKey& key) {
  const screens::LibSearch s = screens::FindLibScreen(lib, key);
  FUZZ_CHECK(s.probes.size() <= 24);  // a binary search over at most 65535 slots
  if (s.found) {
    FUZZ_CHECK(s.screen.data() >= lib.data());
    FUZZ_CHECK(s.screen.data() + s.screen.size() == lib.data() + lib.size());
    FUZZ_CHECK(!s.screen.empty());
  }
  if (lib.size() < screens::lib::kCount + 2) {
    FUZZ_CHECK(!s.found);
    return;
  }
  const size_t n = std::min<size_t>(Word(lib, screens::lib::kCount),
                                    lib.size() < screens::lib::kDirectory
                                        ? 0
                                        : (lib.size() - screens::lib::kDirectory) /
                                              screens::lib::kSlotSize);
  for (size_t i = 2; i <= n; ++i) {
    const auto a = SlotName(lib, i - 1), b = SlotName(lib, i);
    if (!std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end())) return;  // unsorted
  }
  bool expected = false;
  for (size_t i = 1; i <= n; ++i) {
    const auto name = SlotName(lib, i);
    if (!std::equal(key.begin(), key.end(), name.begin())) continue;
    const size_t at = screens::lib::kDirectory + (i - 1) * screens::lib::kSlotSize;
    const auto offset = screens::ReadBcd(lib.subspan(at + screens::lib::kSlotOffset, 3));
    expected = offset && *offset < lib.size();
  }
  FUZZ_CHECK(s.found == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const pc::Profile profile = fuzz::ProfileFromByte(in.Byte());
  const uint8_t flags = in.Byte();
  const std::string name = in.CountedText();
  const auto keys = in.Counted();
  const std::span<const uint8_t> library =
      (flags & 4) ? screens::LinkedLibrary() : in.Rest();

  CheckSearch(library, screens::FormLibKey(name));

  fuzz::Rig rig(profile);
  toolkit::Toolkit& tk = *rig.tk;
  fuzz::AddKeyScript(rig.host, keys);
  if (flags & 1) tk.renderer.ShadowOn();
  tk.menu_vars.MenusEnabled = (flags & 2) != 0;
  fuzz::MemoryGuard guard;
  guard.Arm(rig.pc, fuzz::HeapEnd(profile));
  try {
    screens::PopLibMem(tk.renderer, library, name);
  } catch (const host::ScriptExhausted&) {
  }
  guard.Check(rig.pc);
  return 0;
}
