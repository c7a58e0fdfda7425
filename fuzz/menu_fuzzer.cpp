// The menu engine on arbitrary screens, rectangles, menu variables and keys.
//
// Input: a profile byte (rig.h); the menu rectangle (left, top, right,
// bottom); a flags byte (bit 0 Esc allowed, bit 1 side exit, bit 2 bar exit,
// bit 3 a hot-key hook that asks to exit, bit 4 MenuAttr 0: highlight by
// swapping colours); MenuTimeout; MenuChoice (a word); the step hook's call
// that asks to exit (0: none); MenuHotKeys (a length byte, then scan codes);
// the screen's text: a row count, then per row a length byte, an attribute
// and the row's characters, written from column `left` of row `top` down;
// the keys (key_script.h) to the end.
//
// Checks: after the menu no cell outside its rectangle has changed, the menu
// is no longer pending, its block is back on the heap and the chosen text is
// no wider than the screen; nothing is written outside the screen areas of
// the PC's memory.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/key_script.h"
#include "fuzz/rig.h"

using namespace rore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const pc::Profile profile = fuzz::ProfileFromByte(in.Byte());
  const uint8_t left = in.Byte(), top = in.Byte(), right = in.Byte(), bottom = in.Byte();
  const uint8_t flags = in.Byte();

  fuzz::Rig rig(profile);
  toolkit::Toolkit& tk = *rig.tk;
  menus::MenuVars& vars = tk.menu_vars;
  vars.MenuEscAllowed = (flags & 1) != 0;
  vars.MenuSideExit = (flags & 2) != 0;
  vars.MenuBarExit = (flags & 4) != 0;
  vars.MenuTimeout = in.Byte();
  vars.MenuChoice = static_cast<int16_t>(in.Word());
  const uint8_t exit_at_step = in.Byte();
  vars.MenuHotKeys = in.CountedText();
  if (flags & 16) vars.MenuAttr = 0;
  int steps = 0;
  vars.MenuStepProc = [&] {
    if (++steps == exit_at_step) vars.MenuExit = true;
  };
  if (flags & 8) vars.MenuHotKeyProc = [&] { vars.MenuExit = true; };

  const uint8_t rows = in.Byte() % 26;
  for (uint8_t i = 0; i < rows; ++i) {
    const uint8_t length = in.Byte();
    const uint8_t attr = in.Byte();
    const auto text = in.Bytes(length);
    const int row = top + i;
    if (row < 1 || row > 25) continue;
    for (size_t c = 0; c < text.size() && left + c <= 80; ++c) {
      if (left + c < 1) continue;
      const auto at = tk.video.CellAddress(static_cast<uint8_t>(left + c), static_cast<uint8_t>(row));
      rig.pc.PokeWord(at, static_cast<uint16_t>(attr << 8 | text[c]));
    }
  }
  fuzz::AddKeyScript(rig.host, in.Rest());

  std::vector<uint16_t> before;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      before.push_back(rig.pc.PeekWord(
          tk.video.CellAddress(static_cast<uint8_t>(c), static_cast<uint8_t>(r))));
    }
  }
  fuzz::MemoryGuard guard;
  guard.Arm(rig.pc, fuzz::HeapEnd(profile));
  const uint32_t heap_free = rig.pc.heap().MemAvail();

  vars.MenuPending = true;
  try {
    tk.menus.RunScreenMenu(left, top, right, bottom);
  } catch (const host::ScriptExhausted&) {
    guard.Check(rig.pc);
    return 0;
  }
  guard.Check(rig.pc);
  FUZZ_CHECK(!vars.MenuPending);
  FUZZ_CHECK(rig.pc.heap().MemAvail() == heap_free);
  FUZZ_CHECK(vars.MenuChoiceText.size() <= 80);
  size_t i = 0;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c, ++i) {
      if (c >= left && c <= right && r >= top && r <= bottom) continue;
      FUZZ_CHECK(rig.pc.PeekWord(tk.video.CellAddress(static_cast<uint8_t>(c),
                                                      static_cast<uint8_t>(r))) == before[i]);
    }
  }
  return 0;
}
