// toolkit-hello: a screen drawn in screens/hello.scr, its menu, a field to
// edit and a key to read, on the screen toolkit in this terminal.
#include <cstdint>
#include <span>
#include <string>

#include <rorerovi/hosts/terminal/terminal_run.h>
#include <rorerovi/toolkit/toolkit.h>

namespace hello {
std::span<const uint8_t> Screens();  // built by sqzlib from screens/hello.scr
}

int main() {
  using namespace rore;
  return host::RunInTerminal("toolkit-hello", [](pc::Machine& pc) {
    toolkit::Toolkit tk(pc, hello::Screens());

    std::string name = "stranger";
    tk.menu_vars.MenuChoice = 1;
    while (true) {
      tk.PopLibMem("hello");                          // draws it and runs its menu
      if (tk.menu_vars.MenuChoiceNumber == 1) {       // Type your name
        tk.console.GotoXY(28, 14);
        name = tk.field.EditLine(30, "", name, 1);
      } else if (tk.menu_vars.MenuChoiceNumber == 2) {  // Say hello
        tk.direct.WriteAt("Hello, " + name + "! (any key)", 22, 15, 0x1E);
        tk.keyboard.ReadKeyCode();
      } else {                                        // Quit, or Esc
        break;
      }
    }
    tk.console.RestoreStartupAttr();
    tk.console.ClrScr();
    tk.console.WriteLn("Goodbye, " + name + ".");
    return host::RunOutcome{};
  });
}
