/*
 * Chooses between the terminal host and a window host from RORE_HOST and the command line, then
 * runs the program in that host. Depending on how it is built, the window is run in this process,
 * reached by replacing this process with a sibling executable, or unavailable. TakeHostChoice must
 * run before RunInChosenHost, which needs the resulting HostChoice.
 */
#include "hosts/host_choice.h"

#include "hosts/host_environment.h"
#include "hosts/printable.h"

#ifdef RORE_WINDOW_HOST
#include "hosts/window/window_run.h"
#endif
#ifdef RORE_WINDOW_PROGRAM
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace rore::host {
namespace {
constexpr std::string_view kScreenshot = "--screenshot";

#ifdef RORE_WINDOW_PROGRAM
// The program with the window host, beside this one's own executable (never
// looked for on PATH).
std::string WindowProgram() {
  char self[4096];
  // readlink does not add a terminating NUL, so the length it returns builds the string. One byte
  // is left unused so a full buffer is not mistaken for a complete path.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  std::string path(self, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // Only the directory is kept, with its trailing slash, and the window program's name is appended
  // to it.
  path.resize(slash + 1);
  path += RORE_WINDOW_PROGRAM;
  return access(path.c_str(), X_OK) == 0 ? path : std::string();
}

// Replaces this process with the window program, given this one's arguments
// and environment; returns only when that fails.
void ExecWindowProgram(const std::string& path) {
  // Read with the system's calls: a file stream would bring the C++ locale
  // machinery into every start of the terminal program.
  std::string cmdline;
  // This is the exact argument list this process was started with, including argv[0].
  const int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    cmdline.append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  std::vector<char*> argv;
  // Each argument in /proc/self/cmdline ends in NUL. A final piece without one is dropped. The
  // pointers point into `cmdline`, which lives until execv.
  for (size_t at = 0; at < cmdline.size();) {
    const size_t end = cmdline.find('\0', at);
    if (end == std::string::npos) break;
    argv.push_back(const_cast<char*>(cmdline.c_str() + at));
    at = end + 1;
  }
  if (argv.empty()) return;
  argv.push_back(nullptr);
  // execv passes on this process's environment unchanged. On failure it leaves errno set for the
  // caller's message.
  execv(path.c_str(), argv.data());
}
#endif
}  // namespace

HostChoice TakeHostChoice(std::vector<std::string_view>& args, const char* host_env) {
  HostChoice choice;
  // An empty RORE_HOST counts as unset. A wrong value is reported before the arguments are looked
  // at.
  if (host_env != nullptr && *host_env != '\0') {
    const std::string_view env = host_env;
    if (env == "window") {
      choice.window = true;
    } else if (env != "terminal") {
      choice.error = "RORE_HOST must be terminal or window, not \"" + Printable(env) + "\"";
      return choice;
    }
  }
  std::vector<std::string_view> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--window") {
      choice.window = true;
    } else if (args[i] == "--screenshot" || args[i].starts_with("--screenshot=")) {
      std::string_view file;
      // Only "--screenshot=..." is longer than the bare option, so the file starts after the "=".
      // "--screenshot=" leaves the file empty and is refused below.
      if (args[i].size() > kScreenshot.size()) {
        file = args[i].substr(kScreenshot.size() + 1);
      } else if (i + 1 < args.size()) {
        // The bare option takes the next argument as its file, whatever it looks like. Given {"a",
        // "--screenshot", "x.png", "b"}, the screenshot is "x.png" and `args` becomes {"a", "b"}.
        file = args[++i];
      }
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
  args = std::move(rest);
  return choice;
}

bool WindowHostBuilt() {
#ifdef RORE_WINDOW_HOST
  return true;
#elif defined(RORE_WINDOW_PROGRAM)
  return !WindowProgram().empty();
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
#ifdef RORE_WINDOW_PROGRAM
  if (const std::string path = WindowProgram(); !path.empty()) {
    ExecWindowProgram(path);
    // Reached only when execv returned, so errno holds the reason it failed.
    PrintLine(stderr, std::string(name) + ": " + Printable(path) + " cannot be started: " + std::strerror(errno));
    return 1;
  }
#endif
  PrintLine(stderr, std::string(name) + ": this build has no window host (it needs SDL2: libsdl2-dev)");
  // This uses the usage exit code 64, since the request cannot be met by this build.
  return kUsageExit;
#endif
}

}  // namespace rore::host
