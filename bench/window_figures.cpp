/*
 * Measures the windowed mode's time to first frame and its peak memory. MeasureWindow uses the
 * inherited DISPLAY or, failing that, starts an Xvfb through OwnDisplay, whose destructor stops it
 * when the function returns. Each of the starts spawns the program with --window --screenshot,
 * polls every millisecond until the screenshot file has bytes, records the elapsed time, sends
 * SIGTERM and reaps the child with wait4 to read its peak RSS. The median time becomes
 * first_frame_ms; any failure records a problem and returns early without setting measured.
 */
#include "bench/window_figures.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

extern char** environ;

namespace rore::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPoll = std::chrono::milliseconds(1);
constexpr auto kStartLimit = std::chrono::seconds(20);

// A file that exists but holds no bytes counts as not ready, since its writer may have created it
// before writing.
bool NonEmpty(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Starts argv in `dir` with `env`, its output (both streams) to `out_path`.
std::optional<pid_t> Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           const char* out_path, const char* dir) {
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir);
  // Standard output is truncated and standard error opened for appending, so both streams share
  // one file without overwriting each other.
  posix_spawn_file_actions_addopen(&actions, 1, out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, out_path, O_WRONLY | O_CREAT | O_APPEND, 0644);
  pid_t pid = 0;
  // The child gets only env, not this process's environment; PATH is searched for argv[0].
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::nullopt;
  return pid;
}

// An Xvfb of our own, for as long as the measurement runs.
class OwnDisplay {
 public:
  explicit OwnDisplay(const std::string& work_dir) {
    const std::string number_file = work_dir + "/xvfb-display";
    // Xvfb writes the display number it picked to fd 3, which here is this file; if anything fails
    // name_ stays empty and the caller reports no display.
    int fd = open(number_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr};
    // pid_ 0 marks that no server runs, so the wait is skipped and the destructor does nothing.
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    const auto until = Clock::now() + kStartLimit;
    while (pid_ != 0 && Clock::now() < until && !NonEmpty(number_file)) std::this_thread::sleep_for(kPoll);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the number's newline
    if (FILE* f = std::fopen(number_file.c_str(), "r")) {
      int number = -1;
      if (std::fscanf(f, "%d", &number) == 1 && number >= 0) {
        // Appended in turn: GCC 12 at -O3 reports a false -Wrestrict for ":" + std::string.
        name_ = ":";
        name_ += std::to_string(number);
      }
      std::fclose(f);
    }
  }
  ~OwnDisplay() {
    if (pid_ == 0) return;
    // SIGTERM, then waitpid so the server is reaped before the function returns.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = 0;
  std::string name_;
};

// Takes the upper middle for even counts: {1, 2, 3, 4} gives 3; empty gives 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

WindowFigures MeasureWindow(const std::string& rorerovi, const std::string& work_dir, int starts) {
  WindowFigures f;
  std::optional<OwnDisplay> own;
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0') {
    f.display = display;
  } else {
    own.emplace(work_dir);
    f.display = own->name();
  }
  // Empty only when DISPLAY was unset and the own Xvfb gave no number.
  if (f.display.empty()) {
    f.problems.push_back("the window host was not measured: no DISPLAY and no Xvfb");
    return f;
  }
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string var = *e;
    // Inherited DISPLAY, RORE_ and SDL_ variables are dropped so they cannot alter the run; the
    // chosen display is added after.
    if (var.rfind("DISPLAY=", 0) != 0 && var.rfind("RORE_", 0) != 0 && var.rfind("SDL_", 0) != 0) env.push_back(var);
  }
  env.push_back("DISPLAY=" + f.display);
  const std::string shot = work_dir + "/window-first-frame.png";
  const std::string out = work_dir + "/window-output.txt";
  std::vector<double> times;
  for (int i = 0; i < starts; ++i) {
    // The old screenshot is removed so the poll sees only this start's file.
    unlink(shot.c_str());
    const Clock::time_point start = Clock::now();
    const std::optional<pid_t> pid =
        Spawn({rorerovi, "--window", "--screenshot", shot}, env, out.c_str(), work_dir.c_str());
    if (!pid) {
      f.problems.push_back("cannot start " + rorerovi + " --window");
      return f;
    }
    int status = 0;
    bool ended = false;
    // Waits until the file has bytes, the child exits, or 20 seconds pass.
    while (Clock::now() - start < kStartLimit && !NonEmpty(shot)) {
      if (waitpid(*pid, &status, WNOHANG) == *pid) {
        ended = true;
        break;
      }
      std::this_thread::sleep_for(kPoll);
    }
    // The child ended first or the limit passed: a live child is killed, then reaped, and the
    // measurement stops.
    if (ended || !NonEmpty(shot)) {
      f.problems.push_back("rorerovi --window showed no first frame (see " + out + ")");
      if (!ended) kill(*pid, SIGKILL);
      waitpid(*pid, &status, 0);
      return f;
    }
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    // SDL takes SIGTERM as the window's close: the run ends, nothing saved.
    kill(*pid, SIGTERM);
    rusage usage{};
    if (wait4(*pid, &status, 0, &usage) != *pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      f.problems.push_back("rorerovi --window did not end cleanly on SIGTERM");
    }
    // ru_maxrss is in KiB on Linux, so dividing by 1024 gives MiB; the largest over all starts is
    // kept.
    f.peak_rss_mib = std::max(f.peak_rss_mib, static_cast<double>(usage.ru_maxrss) / 1024.0);
  }
  f.first_frame_ms = Median(times);
  f.measured = true;
  return f;
}

}  // namespace rore::bench
