/*
 * Runs a program on a virtual PC inside an SDL window host. It reads the run settings and the
 * window's environment variables, opens the host, builds the machine on it and calls the program.
 * A setting that cannot be read ends the run with a usage exit before any window opens. A close
 * request becomes exit 0, and a std::exception becomes exit 1 with its message. The sound note,
 * the closing text and the error report are printed only after the host has been closed and
 * released.
 */
#include "hosts/window/window_run.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

#include "hosts/host_environment.h"
#include "hosts/printable.h"
#include "hosts/terminal/terminal_text.h"
#include "hosts/window/window_host.h"

namespace rore::host {

int RunInWindow(std::string_view name, const WindowRunOptions& options,
                const std::function<RunOutcome(pc::Machine&)>& program) {
  const std::string prefix = std::string(name) + ": ";
  std::string error;
  // When ReadEnvironment returns nothing, `error` holds the reason, which is printed after the
  // program's name.
  const std::optional<RunSettings> settings = ReadEnvironment(error);
  if (!settings) {
    PrintLine(stderr, prefix + error);
    return kUsageExit;
  }
  WindowOptions window;
  window.sound = settings->sound;
  window.title = std::string(name);
  // An unset or empty variable leaves the phosphor as WindowOptions sets it, and "green" is
  // accepted without changing anything; any other value stops the run.
  if (const char* phosphor = std::getenv("RORE_PHOSPHOR"); phosphor != nullptr && *phosphor != '\0') {
    const std::string_view value = phosphor;
    if (value == "amber") {
      window.phosphor = Phosphor::kAmber;
    } else if (value != "green") {
      PrintLine(stderr, prefix + "RORE_PHOSPHOR must be green or amber, not \"" + Printable(value) + "\"");
      return kUsageExit;
    }
  }
  if (const char* pixels = std::getenv("RORE_PIXELS"); pixels != nullptr && *pixels != '\0') {
    const std::string_view value = pixels;
    if (value == "square") {
      window.square_pixels = true;
    } else if (value != "4:3") {
      PrintLine(stderr, prefix + "RORE_PIXELS must be 4:3 or square, not \"" + std::string(value) + "\"");
      return 2;
    }
  }
  if (const char* dir = std::getenv("RORE_FONT_DIR"); dir != nullptr && *dir != '\0') window.font_dir = dir;
  // An empty screenshot path means no picture is taken.
  if (!options.screenshot.empty()) {
    window.screenshot_path = options.screenshot;
    window.screenshot_at_start = true;
  }

  std::unique_ptr<WindowHost> host = WindowHost::Open(window, settings->profile.adapter, error);
  if (!host) {
    PrintLine(stderr, prefix + error);
    return 1;
  }


  RunOutcome outcome{1, {}};
  std::string closing;
  try {
    // The machine lives only inside this block, so it is destroyed before the host is closed
    // below.
    pc::Machine pc(settings->profile, *host);
    try {
      outcome = program(pc);
      // The closing text is taken while the machine still exists; after a close request or an
      // exception it stays empty, and nothing is printed to stdout.
      closing = ClosingText(pc);
    } catch (const pc::CloseRequested&) {
      // The program left the close to the host: it ends where it stood,
      // and its half-drawn screen is not the shell's business.
      outcome = RunOutcome{0, {}};
    }
  } catch (const std::exception& e) {
    // This also catches failures in the machine's constructor, not only in the program.
    outcome = RunOutcome{1, prefix + e.what()};
  }
  // Sound that was only on by default goes quietly when there is no device;
  // sound asked for by name says once why it was not there.
  const char* sound = std::getenv("RORE_SOUND");
  // Sound counts as asked for only when it is on and RORE_SOUND was set to something non-empty.
  const bool sound_asked = settings->sound && sound != nullptr && *sound != '\0';
  // The note is read before Close because the host is released on the next lines.
  const std::string sound_note = host->sound_note();
  host->Close();
  host.reset();
  if (sound_asked && !sound_note.empty()) PrintLine(stderr, prefix + sound_note);
  if (!closing.empty()) PrintLine(stdout, closing);
  if (!outcome.error_report.empty()) PrintLine(stderr, Printable(outcome.error_report));
  return outcome.exit_code;
}

}  // namespace rore::host
