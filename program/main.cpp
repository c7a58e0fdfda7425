// rorerovi: the configuration program on a virtual PC in this terminal, and
// its settings read and written from the command line without the form.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/host_choice.h"
#include "hosts/printable.h"
#include "hosts/terminal/terminal_run.h"
#include "pc/dos.h"
#include "program/command_line.h"
#include "program/program.h"
#include "program/settings_command.h"

namespace {

// Help and the version on standard output; a failure to write them (a full
// disk, a closed pipe) is a failed run with a line on standard error.
int PrintText(const std::string& text) {
  if (rore::host::PrintLine(stdout, text)) return 0;
  const auto error = rore::pc::DosError::kDiskWrite;
  rore::host::PrintLine(stderr, "rorerovi: " + rore::pc::RuntimeErrorLine(error, "writing standard output"));
  return static_cast<int>(error);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace rore;
  // The locale first: messages keep the characters it can show and escape
  // the rest.
  host::UseEnvironmentLocale();
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const program::CommandLine line = program::ParseCommandLine(args);
  switch (line.command) {
    case program::Command::kHelp:
      return PrintText(program::HelpText());
    case program::Command::kVersion:
      return PrintText(program::VersionText());
    case program::Command::kUsageError:
      host::PrintLine(stderr, program::UsageErrorLine(line));
      return host::kUsageExit;
    case program::Command::kSettings: {
      // No terminal and no PC screen: the DOS file services alone.
      pc::Dos dos;
      return program::RunSettingsCommand(line, dos, stdout, stderr);
    }
    case program::Command::kRun:
      break;
  }
  // RORE_HOST chooses the host; --window and --screenshot win over it.
  std::vector<std::string_view> no_options;
  host::HostChoice choice = host::TakeHostChoice(no_options, std::getenv("RORE_HOST"));
  if (!choice.error.empty()) {
    host::PrintLine(stderr, "rorerovi: " + choice.error);
    return host::kUsageExit;
  }
  if (line.window) choice.window = true;
  if (line.screenshot) choice.screenshot = *line.screenshot;
  return host::RunInChosenHost("rorerovi", choice, [&line](pc::Machine& pc) {
    const program::ProgramResult result = program::RunProgram(pc, line.file);
    return host::RunOutcome{result.exit_code, result.error_report};
  });
}
