/*
 * Decides whether the program runs in the terminal or in a window, and takes that choice's options
 * out of the argument list before ParseCommandLine sees it. RunInChosenHost then starts the
 * program in the chosen host, or reports that the window host was not built in.
 */
#include "host/host_choice.h"

#ifdef RORE_WINDOW_HOST
#include "host/window_run.h"
#endif

namespace rore::host {
namespace {
constexpr std::string_view kScreenshot = "--screenshot";
}  // namespace

HostChoice TakeHostChoice(std::vector<std::string_view>& args, const char* host_env) {
  HostChoice choice;
  // RORE_HOST=window chooses the window, terminal leaves the default, and any other set value is
  // an error before any argument is looked at.
  if (host_env != nullptr && *host_env != '\0') {
    const std::string_view env = host_env;
    if (env == "window") {
      choice.window = true;
    } else if (env != "terminal") {
      choice.error = "RORE_HOST must be terminal or window, not \"" + std::string(env) + "\"";
      return choice;
    }
  }
  std::vector<std::string_view> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--window") {
      choice.window = true;
    } else if (args[i] == "--screenshot" || args[i].starts_with("--screenshot=")) {
      std::string_view file;
      // "--screenshot=a.png" is longer than the bare 12-character option, so the name starts at
      // offset 13, after the = sign; a bare --screenshot takes the next argument and skips over
      // it.
      if (args[i].size() > kScreenshot.size()) {
        file = args[i].substr(kScreenshot.size() + 1);
      } else if (i + 1 < args.size()) {
        file = args[++i];
      }
      // Both "--screenshot=" with nothing after it and a bare --screenshot as the last argument
      // leave no name.
      if (file.empty()) {
        choice.error = "--screenshot needs a file name";
        return choice;
      }
      choice.window = true;
      choice.screenshot = std::string(file);
    } else {
      rest.push_back(args[i]);
    }
  }
  // Only the remaining arguments reach the program; --window and --screenshot may stand anywhere
  // and may be repeated.
  args = std::move(rest);
  return choice;
}

bool WindowHostBuilt() {
#ifdef RORE_WINDOW_HOST
  return true;
#else
  return false;
#endif
}

int RunInChosenHost(std::string_view name, const HostChoice& choice,
                    const std::function<RunOutcome(pc::Machine&)>& program) {
  if (!choice.window) return RunInTerminal(name, program);
#ifdef RORE_WINDOW_HOST
  return RunInWindow(name, WindowRunOptions{choice.screenshot}, program);
#else
  PrintLine(stderr, std::string(name) + ": this build has no window host (it needs SDL2: libsdl2-dev)");
  return 2;
#endif
}

}  // namespace rore::host
