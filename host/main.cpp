// rorerovi: the configuration program on a virtual PC in this terminal.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "config/program.h"
#include "host/command_line.h"
#include "host/terminal_run.h"

int main(int argc, char** argv) {
  using namespace rore;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  switch (host::ParseCommandLine(args)) {
    case host::Command::kHelp:
      host::PrintLine(stdout, host::HelpText());
      return 0;
    case host::Command::kVersion:
      host::PrintLine(stdout, host::VersionText());
      return 0;
    case host::Command::kUsageError:
      host::PrintLine(stderr,
                      "rorerovi: takes no arguments, but was given \"" + std::string(args.front()) + "\"");
      host::PrintLine(stderr, host::UsageText());
      return 2;
    case host::Command::kRun:
      break;
  }
  return host::RunInTerminal("rorerovi", [](pc::Machine& pc) {
    const config::ProgramResult result = config::RunProgram(pc);
    return host::RunOutcome{result.exit_code, result.error_report};
  });
}
