// ShowSqzScreen on arbitrary bytes, on every adapter profile.
//
// Input: a profile byte (rig.h); a flags byte (bit 0 shadows on, bit 1 menus
// enabled, bit 2 start in the adapter's tallest text mode); a key script for a
// screen's menu (a length byte, then key_script.h bytes); the screen's bytes.
//
// Checks: nothing is written outside the screen areas of the PC's memory, and
// a window drawn without shadow or menu, with the text rows left as they
// were, changes no cell outside its rectangle.
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/key_script.h"
#include "fuzz/rig.h"
#include "screens/sqz_format.h"

using namespace rore;

namespace {

uint16_t Pattern(int col, int row) { return static_cast<uint16_t>(0x1E00 | ((col * 7 + row * 13) & 0xFF)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const pc::Profile profile = fuzz::ProfileFromByte(in.Byte());
  const uint8_t flags = in.Byte();
  const auto keys = in.Counted();
  const auto screen = in.Rest();

  fuzz::Rig rig(profile);
  toolkit::Toolkit& tk = *rig.tk;
  fuzz::AddKeyScript(rig.host, keys);
  if (flags & 1) tk.renderer.ShadowOn();
  tk.menu_vars.MenusEnabled = (flags & 2) != 0;
  if (flags & 4) tk.rows.SetScreenRows(tk.rows.MaxScreenRows());

  fuzz::MemoryGuard guard;
  guard.Arm(rig.pc, fuzz::HeapEnd(profile));

  const uint8_t rows_before = tk.rows.CurrentRows();
  const uint16_t mode_before = tk.console.LastMode();
  for (int r = 1; r <= rows_before; ++r) {
    for (int c = 1; c <= 80; ++c) {
      rig.pc.PokeWord(tk.video.CellAddress(static_cast<uint8_t>(c), static_cast<uint8_t>(r)),
                      Pattern(c, r));
    }
  }

  try {
    tk.renderer.ShowSqzScreen(screen);
  } catch (const host::ScriptExhausted&) {
    guard.Check(rig.pc);
    return 0;  // a screen's menu waited for keys the script did not have
  }
  guard.Check(rig.pc);

  const auto header = screens::ReadSqzHeader(screen);
  const bool menu_ran = header && header->menu_flag && tk.menu_vars.MenusEnabled;
  if (header && header->IsWindow() && !(flags & 1) && !menu_ran &&
      tk.rows.CurrentRows() == rows_before && tk.console.LastMode() == mode_before) {
    const auto& h = *header;
    for (int r = 1; r <= rows_before; ++r) {
      for (int c = 1; c <= 80; ++c) {
        const bool inside = c >= h.x1 && c <= h.x2 && r >= h.y1 && r <= h.y2;
        if (inside) continue;
        const uint16_t cell =
            rig.pc.PeekWord(tk.video.CellAddress(static_cast<uint8_t>(c), static_cast<uint8_t>(r)));
        FUZZ_CHECK(cell == Pattern(c, r));
      }
    }
  }
  return 0;
}
