// menu-demo: a list menu and a bar menu of the screen toolkit, on a virtual
// PC in this terminal. Prints both outcomes when it ends.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "examples/menu_demo.h"
#include "host/command_line.h"
#include "host/terminal_host.h"
#include "host/terminal_text.h"
#include "pc/machine.h"

namespace {

constexpr char kUsage[] =
    "usage: menu-demo\n"
    "Shows a list menu, then a bar menu, and prints how each one ended.\n"
    "RORE_ADAPTER picks the display adapter (vga when unset), RORE_SOUND=off silences tones.\n";

void Print(std::FILE* to, const std::string& text) {
  std::fputs(text.c_str(), to);
  if (!text.empty() && text.back() != '\n') std::fputc('\n', to);
  std::fflush(to);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace rore;
  if (argc > 1) {
    const std::string_view arg = argv[1];
    const bool help = argc == 2 && (arg == "--help" || arg == "-h");
    Print(help ? stdout : stderr, kUsage);
    return help ? 0 : 2;
  }

  std::string error;
  const std::optional<host::RunSettings> settings =
      host::ReadEnvironment(std::getenv("RORE_ADAPTER"), std::getenv("RORE_SOUND"), error);
  if (!settings) {
    Print(stderr, "menu-demo: " + error);
    return 2;
  }

  std::setlocale(LC_ALL, "");
  std::unique_ptr<host::TerminalHost> terminal = host::TerminalHost::Open({settings->sound}, error);
  if (!terminal) {
    Print(stderr, "menu-demo: " + error);
    return 1;
  }

  int exit_code = 1;
  std::string closing;
  std::string report;
  try {
    pc::Machine pc(settings->profile, *terminal);
    examples::MenuDemo demo(pc);
    demo.Run();
    terminal->Close();
    closing = host::ClosingText(pc);
    exit_code = 0;
  } catch (const std::exception& e) {
    report = std::string("menu-demo: ") + e.what();
  }
  terminal->Close();
  terminal.reset();
  // The demo ends with its two outcome lines on the screen; they stay in the shell.
  if (!closing.empty()) Print(stdout, closing);
  if (!report.empty()) Print(stderr, report);
  return exit_code;
}
