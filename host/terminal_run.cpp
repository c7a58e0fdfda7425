/*
 * Runs one program on a PC shown in the terminal and turns the run into the process's exit code.
 * Settings come from the environment first, then the terminal is opened, then the machine is built
 * and the program runs. The terminal is put back before anything reaches the shell. Exit code 2
 * means the environment was not understood, and 1 means no terminal or a thrown exception.
 */
#include "host/terminal_run.h"

#include <clocale>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

#include "host/command_line.h"
#include "host/terminal_host.h"
#include "host/terminal_text.h"

namespace rore::host {

// A line break is added only when the text lacks one. An empty text writes nothing and is only
// flushed.
void PrintLine(std::FILE* to, const std::string& text) {
  std::fputs(text.c_str(), to);
  if (!text.empty() && text.back() != '\n') std::fputc('\n', to);
  std::fflush(to);
}

int RunInTerminal(std::string_view name, const std::function<RunOutcome(pc::Machine&)>& program) {
  const std::string prefix = std::string(name) + ": ";
  std::string error;
  const std::optional<RunSettings> settings =
      ReadEnvironment(std::getenv("RORE_ADAPTER"), std::getenv("RORE_SOUND"), error);
  if (!settings) {
    PrintLine(stderr, prefix + error);
    return 2;
  }

  std::setlocale(LC_ALL, "");
  std::unique_ptr<TerminalHost> terminal = TerminalHost::Open({settings->sound, std::string(name)}, error);
  if (!terminal) {
    PrintLine(stderr, prefix + error);
    return 1;
  }

  RunOutcome outcome{1, {}};
  std::string closing;
  try {
    pc::Machine pc(settings->profile, *terminal);
    outcome = program(pc);
    terminal->Close();
    closing = ClosingText(pc, terminal->utf8());
  } catch (const LeftAtSizeNotice& left) {
    outcome = RunOutcome{kLeftAtNoticeExitCode, prefix + left.what()};
  } catch (const std::exception& e) {
    outcome = RunOutcome{1, prefix + e.what()};
  }
  // This runs again for the paths that threw, since Close acts once. Printing waits until after
  // it, so the closing text and errors reach the shell's normal screen rather than the program's.
  terminal->Close();
  terminal.reset();
  // What the PC's screen showed last stays in the shell, as it would on the PC.
  if (!closing.empty()) PrintLine(stdout, closing);
  if (!outcome.error_report.empty()) PrintLine(stderr, outcome.error_report);
  return outcome.exit_code;
}

}  // namespace rore::host
