// menu-demo: a list menu and a bar menu of the screen toolkit, on a virtual
// PC in this terminal. Prints both outcomes when it ends.
#include <cstdio>
#include <string_view>

#include "menu_demo.h"
#include "host/terminal_run.h"

namespace {

constexpr char kUsage[] =
    "usage: menu-demo\n"
    "Shows a list menu, then a bar menu, and prints how each one ended.\n"
    "RORE_ADAPTER picks the display adapter (vga when unset), RORE_SOUND=off silences tones.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace rore;
  if (argc > 1) {
    const std::string_view arg = argv[1];
    const bool help = argc == 2 && (arg == "--help" || arg == "-h");
    host::PrintLine(help ? stdout : stderr, kUsage);
    return help ? 0 : 2;
  }
  // The demo ends with its two outcome lines on the screen; they stay in the shell.
  return host::RunInTerminal("menu-demo", [](pc::Machine& pc) {
    examples::MenuDemo demo(pc);
    demo.Run();
    return host::RunOutcome{};
  });
}
