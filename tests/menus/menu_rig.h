#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/scripted/scripted_host.h"
#include "menus/menu_engine.h"
#include "menus/menu_vars.h"
#include "pc/bios_data_area.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "video/video.h"

namespace rore::menus::test {

// A fresh virtual PC with the toolkit started and a menu engine over it.
struct MenuRig {
  explicit MenuRig(pc::Profile profile = {})
      : pc(profile, host), console(pc), video(pc), engine(pc, console, video, vars) {
    video.Startup();
  }

  // Writes code page 437 text straight into the screen at (col, row).
  void Put(int col, int row, std::string_view text, uint8_t attr) {
    for (size_t i = 0; i < text.size(); ++i) {
      const pc::FarPtr at = video.CellAddress(static_cast<uint8_t>(col + i), static_cast<uint8_t>(row));
      pc.Poke(at, static_cast<uint8_t>(text[i]));
      pc.Poke(at + 1, attr);
    }
  }
  void SetAttr(int col, int row, uint8_t attr) {
    pc.Poke(video.CellAddress(static_cast<uint8_t>(col), static_cast<uint8_t>(row)) + 1, attr);
  }
  uint8_t Attr(int col, int row) const { return host::AttrAt(pc, col, row); }
  // The attributes of columns from..to of a row.
  std::vector<uint8_t> Attrs(int row, int from, int to) const {
    std::vector<uint8_t> out;
    for (int c = from; c <= to; ++c) out.push_back(Attr(c, row));
    return out;
  }
  // The whole screen's cells, to compare before and after.
  std::vector<uint16_t> Cells() const {
    std::vector<uint16_t> out;
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        out.push_back(pc.PeekWord(video.CellAddress(static_cast<uint8_t>(c), static_cast<uint8_t>(r))));
      }
    }
    return out;
  }
  uint8_t KeyboardFlags() const { return pc.Peek(pc::bda::At(pc::bda::kKeyboardFlags)); }
  uint32_t Ticks() const { return pc.PeekDword(pc::bda::At(pc::bda::kTimerTicks)); }

  // Runs the screen's menu as the renderer hands it over.
  void Run(int left, int top, int right, int bottom) {
    vars.MenuPending = true;
    engine.RunScreenMenu(static_cast<uint8_t>(left), static_cast<uint8_t>(top),
                         static_cast<uint8_t>(right), static_cast<uint8_t>(bottom));
  }

  host::ScriptedHost host;
  pc::Machine pc;
  pc::Console console;
  video::Video video;
  MenuVars vars;
  MenuEngine engine;
};

// Keys as a 101-key keyboard types them.
namespace keys {
inline constexpr uint16_t kCtrlA = 0x1E01, kCtrlC = 0x2E03, kCtrlD = 0x2004, kCtrlE = 0x1205,
                          kCtrlR = 0x1312, kCtrlS = 0x1F13, kCtrlX = 0x2D18, kCtrlZ = 0x2C1A;
inline constexpr uint16_t kF1 = 0x3B00, kF2 = 0x3C00;
// Typed with Alt and the keypad: the character alone.
inline constexpr uint16_t Alt(uint8_t ch) { return ch; }
}  // namespace keys

// Code page 437 letters used in the tests.
inline constexpr char kLowerAUmlaut = '\x84';  // ä
inline constexpr char kUpperAUmlaut = '\x8E';  // Ä
inline constexpr char kLowerEAcute = '\x82';   // é
inline constexpr char kUpperEAcute = '\x90';   // É
inline constexpr char kTriangle = '\x10';      // ►
inline constexpr char kHorizontalLine = '\xC4';  // ─

}  // namespace rore::menus::test
