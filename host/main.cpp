// rorerovi: the configuration program on a virtual PC in this terminal.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/program.h"
#include "host/command_line.h"
#include "host/terminal_host.h"
#include "host/terminal_text.h"
#include "pc/machine.h"

namespace {

void Print(std::FILE* to, const std::string& text) {
  std::fputs(text.c_str(), to);
  if (!text.empty() && text.back() != '\n') std::fputc('\n', to);
  std::fflush(to);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace rore;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  switch (host::ParseCommandLine(args)) {
    case host::Command::kHelp:
      Print(stdout, host::HelpText());
      return 0;
    case host::Command::kVersion:
      Print(stdout, host::VersionText());
      return 0;
    case host::Command::kUsageError:
      Print(stderr, "rorerovi: takes no arguments, but was given \"" + std::string(args.front()) + "\"");
      Print(stderr, host::UsageText());
      return 2;
    case host::Command::kRun:
      break;
  }

  std::string error;
  const std::optional<host::RunSettings> settings =
      host::ReadEnvironment(std::getenv("RORE_ADAPTER"), std::getenv("RORE_SOUND"), error);
  if (!settings) {
    Print(stderr, "rorerovi: " + error);
    return 2;
  }

  std::setlocale(LC_ALL, "");
  std::unique_ptr<host::TerminalHost> terminal = host::TerminalHost::Open({settings->sound}, error);
  if (!terminal) {
    Print(stderr, "rorerovi: " + error);
    return 1;
  }

  int exit_code = 1;
  std::string report;
  std::string closing;
  try {
    pc::Machine pc(settings->profile, *terminal);
    const config::ProgramResult result = config::RunProgram(pc);
    terminal->Close();
    closing = host::ClosingText(pc);
    exit_code = result.exit_code;
    report = result.error_report;
  } catch (const std::exception& e) {
    report = std::string("rorerovi: ") + e.what();
  }
  terminal->Close();
  terminal.reset();
  // What the PC's screen showed last stays in the shell, as it would on the PC.
  if (!closing.empty()) Print(stdout, closing);
  if (!report.empty()) Print(stderr, report);
  return exit_code;
}
