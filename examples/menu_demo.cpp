/*
 * Runs two library menus, "demolist" then "demobar", draws each outcome beside it, pauses, then
 * clears the screen and prints both lines. The menu_vars shared by both menus hold only the latest
 * PopLibMem result, so each line is built before the next menu runs.
 */
#include "menu_demo.h"

#include "demo_library.h"

namespace rore::examples {
namespace {

constexpr uint8_t kOutcomeAttr = 0x0E;  // yellow on black

}  // namespace

std::string OutcomeLine(std::string_view label, const menus::MenuVars& vars) {
  std::string line(label);
  line += ": key=" + std::to_string(vars.MenuKey);
  line += " choice=" + std::to_string(vars.MenuChoice);
  line += " number=" + std::to_string(vars.MenuChoiceNumber);
  line += " hot=";
  // The hot key is appended as one raw character, not as a number.
  line += static_cast<char>(vars.MenuChoiceKey);
  line += " text=" + vars.MenuChoiceText;
  return line;
}

MenuDemo::MenuDemo(pc::Machine& pc) : tk_(pc, DemoLibrary()) { tk_.renderer.ShadowOn(); }

DemoResult MenuDemo::Run() {
  DemoResult result;

  // Each menu starts on its first choice.
  tk_.menu_vars.MenuChoice = 1;
  tk_.PopLibMem("demolist");
  result.list = OutcomeLine("list", tk_.menu_vars);
  tk_.direct.WriteAt(result.list, kOutcomeColumn, kListOutcomeRow, kOutcomeAttr);

  tk_.menu_vars.MenuChoice = 1;
  tk_.PopLibMem("demobar");
  result.bar = OutcomeLine("bar", tk_.menu_vars);
  tk_.direct.WriteAt(result.bar, kOutcomeColumn, kBarOutcomeRow, kOutcomeAttr);
  tk_.console.Delay(kShowOutcomeMs);

  // Restored before the clear, so the screen is cleared and written in the start-up colours.
  tk_.console.RestoreStartupAttr();
  tk_.console.ClrScr();
  tk_.console.WriteLn(result.list);
  tk_.console.WriteLn(result.bar);
  return result;
}

}  // namespace rore::examples
