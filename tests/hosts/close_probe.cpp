// close-probe: a toolkit program with a menu whose first item, "New log
// file", writes new-log.txt. window_xvfb_test.sh closes its window: the item
// must not run, and the program sees the close (it says so on the screen it
// leaves). With --leave-close it lets the close through to the host.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

#include "hosts/host_choice.h"
#include "hosts/terminal/terminal_run.h"
#include "menus/menu_engine.h"
#include "menus/menu_vars.h"
#include "pc/console.h"
#include "video/direct_output.h"
#include "video/video.h"

int main(int argc, char** argv) {
  using namespace rore;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const host::HostChoice choice = host::TakeHostChoice(args, std::getenv("RORE_HOST"));
  const bool leave_close = args.size() == 1 && args[0] == "--leave-close";
  if (!choice.error.empty() || (!args.empty() && !leave_close)) {
    host::PrintLine(stderr, "usage: close-probe [--window] [--screenshot FILE] [--leave-close]");
    return 2;
  }
  return host::RunInChosenHost("close-probe", choice, [leave_close](pc::Machine& pc) {
    pc::Console console(pc);
    video::DirectOutput direct(pc, console);
    video::Video video(pc);
    video.Startup();
    menus::MenuVars vars;
    menus::MenuEngine engine(pc, console, video, vars);
    console.ClrScr();
    direct.WriteAt(" New log file ", 10, 5, 0x07);
    direct.WriteAt(" Quit         ", 10, 6, 0x07);
    const auto run_menu = [&] {
      vars.MenuChoice = 1;
      vars.MenuPending = true;
      engine.RunScreenMenu(10, 5, 23, 6);
      if (vars.MenuChoiceNumber == 1) std::ofstream("new-log.txt") << "a new log\n";
    };
    if (leave_close) {
      run_menu();
      return host::RunOutcome{};
    }
    try {
      run_menu();
    } catch (const pc::CloseRequested&) {
      console.ClrScr();
      console.WriteLn("close-probe: the window was closed");
    }
    return host::RunOutcome{};
  });
}
