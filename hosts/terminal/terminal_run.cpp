#include "hosts/terminal/terminal_run.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

#include "hosts/host_environment.h"
#include "hosts/printable.h"
#include "hosts/terminal/terminal_host.h"
#include "hosts/terminal/terminal_text.h"
#include "pc/dos.h"

namespace rore::host {
namespace {

constexpr int kStdoutWriteError = static_cast<int>(pc::DosError::kDiskWrite);

}  // namespace

bool PrintLine(std::FILE* to, const std::string& text) {
  std::fputs(text.c_str(), to);
  if (!text.empty() && text.back() != '\n') std::fputc('\n', to);
  return std::fflush(to) == 0 && !std::ferror(to);
}

int RunInTerminal(std::string_view name, const std::function<RunOutcome(pc::Machine&)>& program) {
  const std::string prefix = std::string(name) + ": ";
  std::string error;
  const std::optional<RunSettings> settings = ReadEnvironment(error);
  if (!settings) {
    PrintLine(stderr, prefix + error);
    return kUsageExit;
  }

  if (const std::string too_large = CheckTerminalSize(std::getenv("COLUMNS"), std::getenv("LINES"));
      !too_large.empty()) {
    PrintLine(stderr, prefix + too_large);
    return 1;
  }

  UseEnvironmentLocale();
  std::unique_ptr<TerminalHost> terminal = TerminalHost::Open({settings->sound, std::string(name), EscDelayMs(std::getenv("ESCDELAY")), settings->mouse}, error);
  if (!terminal) {
    PrintLine(stderr, prefix + Printable(error));
    return 1;
  }

  RunOutcome outcome{1, {}};
  std::string closing;
  try {
    pc::Machine pc(settings->profile, *terminal);
    outcome = program(pc);
    terminal->Close();
    closing = ClosingText(pc, terminal->charset());
  } catch (const LeftAtSizeNotice& left) {
    outcome = RunOutcome{kLeftAtNoticeExitCode, prefix + left.what()};
  } catch (const std::exception& e) {
    outcome = RunOutcome{1, prefix + e.what()};
  }
  terminal->Close();
  terminal.reset();
  // What the PC's screen showed last stays in the shell, as it would on the PC.
  // A closing line that cannot be written (a full disk, a closed pipe) is a
  // failed run, as the runtime's own write error would be; the line goes to
  // standard error then, as it may say why a save failed.
  if (!closing.empty() && !PrintLine(stdout, closing)) {
    PrintLine(stderr, closing);
    if (outcome.exit_code == 0) outcome.exit_code = kStdoutWriteError;
    PrintLine(stderr, pc::RuntimeErrorLine(pc::DosError::kDiskWrite,
                                           "writing the closing line to standard output"));
  }
  if (!outcome.error_report.empty()) PrintLine(stderr, Printable(outcome.error_report));
  return outcome.exit_code;
}

}  // namespace rore::host
