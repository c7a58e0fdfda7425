// menu-demo: a list menu and a bar menu of the screen toolkit, on a virtual
// PC in this terminal. Prints both outcomes when it ends.
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <rorerovi/hosts/host_choice.h>
#include "menu_demo.h"
#include <rorerovi/hosts/host_environment.h>
#include <rorerovi/hosts/terminal/terminal_run.h>

namespace {

constexpr char kUsage[] =
    "usage: menu-demo [--window] [--screenshot FILE]\n"
    "Shows a list menu, then a bar menu, and prints how each one ended.\n"
    "RORE_ADAPTER picks the display adapter (vga when unset), RORE_SOUND=off silences tones.\n"
    "--window (or RORE_HOST=window) shows the PC in a window; --screenshot FILE saves its picture.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace rore;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const host::HostChoice choice = host::TakeHostChoice(args, std::getenv("RORE_HOST"));
  if (!choice.error.empty()) {
    host::PrintLine(stderr, "menu-demo: " + choice.error);
    return host::kUsageExit;
  }
  if (!args.empty()) {
    const std::string_view arg = args.front();
    const bool help = args.size() == 1 && (arg == "--help" || arg == "-h");
    host::PrintLine(help ? stdout : stderr, kUsage);
    return help ? 0 : host::kUsageExit;
  }
  // The demo ends with its two outcome lines on the screen; they stay in the shell.
  return host::RunInChosenHost("menu-demo", choice, [](pc::Machine& pc) {
    examples::MenuDemo demo(pc);
    demo.Run();
    return host::RunOutcome{};
  });
}
