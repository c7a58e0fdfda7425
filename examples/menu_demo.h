#pragma once
#include <string>

#include <rorerovi/menus/menu_vars.h>
#include <rorerovi/pc/machine.h>
#include <rorerovi/toolkit/toolkit.h>

namespace rore::examples {

// Where the demo writes the outcome of each menu on the list screen.
inline constexpr uint8_t kListOutcomeRow = 22;
inline constexpr uint8_t kBarOutcomeRow = 23;
inline constexpr uint8_t kOutcomeColumn = 3;

// The outcome of the demo's two menus, one line each (code page 437), as in
// "list: key=13 choice=3 number=3 hot=P text=PRINT".
struct DemoResult {
  std::string list;
  std::string bar;
};

// The outcome line of the menu that ended last, from the menu variables.
std::string OutcomeLine(std::string_view label, const menus::MenuVars& vars);

// A small program on the toolkit: it shows a full screen with a list menu,
// then a window with a bar menu, writes each menu's outcome on the screen,
// and ends with both outcomes on a cleared screen.
class MenuDemo {
 public:
  explicit MenuDemo(pc::Machine& pc);
  MenuDemo(const MenuDemo&) = delete;
  MenuDemo& operator=(const MenuDemo&) = delete;

  DemoResult Run();

  // How long the last outcome stays on the screen before the demo ends.
  static constexpr uint32_t kShowOutcomeMs = 1500;

 private:
  toolkit::Toolkit tk_;
};

}  // namespace rore::examples
