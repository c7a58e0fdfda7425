// rorerovi: the configuration program on a virtual PC in this terminal, and
// its settings read and written from the command line without the form.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "config/program.h"
#include "host/command_line.h"
#include "host/host_choice.h"
#include "host/settings_command.h"
#include "host/terminal_run.h"
#include "pc/dos.h"

int main(int argc, char** argv) {
  using namespace rore;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  // --window and --screenshot choose the host; the rest is the program's.
  const host::HostChoice choice = host::TakeHostChoice(args, std::getenv("RORE_HOST"));
  if (!choice.error.empty()) {
    host::PrintLine(stderr, "rorerovi: " + choice.error);
    return 2;
  }
  const host::CommandLine line = host::ParseCommandLine(args);
  switch (line.command) {
    case host::Command::kHelp:
      host::PrintLine(stdout, host::HelpText());
      return 0;
    case host::Command::kVersion:
      host::PrintLine(stdout, host::VersionText());
      return 0;
    case host::Command::kUsageError:
      host::PrintLine(stderr, host::UsageErrorLine(line));
      return 2;
    case host::Command::kSettings: {
      // No terminal and no PC screen: the DOS file services alone.
      std::setlocale(LC_ALL, "");
      pc::Dos dos;
      return host::RunSettingsCommand(line, dos, stdout, stderr);
    }
    case host::Command::kRun:
      break;
  }
  return host::RunInChosenHost("rorerovi", choice, [&line](pc::Machine& pc) {
    const config::ProgramResult result = config::RunProgram(pc, line.file);
    return host::RunOutcome{result.exit_code, result.error_report};
  });
}
