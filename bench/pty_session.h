#pragma once
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/vt_screen.h"

namespace rore::bench {

using Clock = std::chrono::steady_clock;

// Keys as a person types them on an xterm.
enum class Key { kUp, kDown, kEnd, kF1, kF2, kF5, kEnter, kEsc };

// The bytes an xterm sends for `key`: the cursor keys and End as ESC O x in
// application cursor mode (after the program sent DECCKM on), ESC [ x
// otherwise; F1 and F2 as ESC O P and ESC O Q, F5 as ESC [ 15 ~, Enter as a
// carriage return. These are the sequences of xterm-256color's terminfo.
std::string KeyBytes(Key key, bool application_cursor_keys);

struct PtyCommand {
  std::vector<std::string> argv;
  std::vector<std::string> env;  // the whole environment, NAME=value
  std::string cwd;
  int columns = 80;
  int rows = 25;
};

// A command running in a pseudo-terminal of its own: keys are typed into it,
// what it writes is counted and followed on a VtScreen, and its CPU time,
// exit and resource use are read from the outside.
class PtySession {
 public:
  // Starts the command; empty with the reason in `error` when it cannot.
  static std::unique_ptr<PtySession> Start(const PtyCommand& command, std::string& error);
  ~PtySession();  // kills the command if it still runs
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Reads what the command writes for up to `timeout_ms` (0: what is there
  // now), returning early once `done` holds after some output. Returns false
  // once the command has exited.
  bool Pump(Clock::duration timeout, const std::function<bool()>& done = {});
  bool Pump(int timeout_ms, const std::function<bool()>& done = {}) {
    return Pump(std::chrono::milliseconds(timeout_ms), done);
  }
  // Reads until `text` shows on the screen; false on timeout or exit.
  bool WaitForText(std::string_view text, int timeout_ms);
  // Reads until the command has taken every typed byte, has written nothing
  // for `quiet_ms` and sits blocked waiting for input with no timeout (or,
  // where that cannot be seen, has been quiet for `fallback_quiet_ms`), or
  // `timeout_ms` passed. True when settled so.
  bool Settle(int quiet_ms, int fallback_quiet_ms, int timeout_ms);
  // Waits for the command to end, reading its output; false on timeout.
  bool WaitExit(int timeout_ms);

  void Type(std::string_view bytes);
  void Type(Key key) { Type(KeyBytes(key, screen_.application_cursor_keys())); }

  // Bytes typed that the command has not read from the terminal yet, as far
  // as the terminal's line discipline has them (bytes just typed may still be
  // on their way to it).
  size_t UnreadInput() const;
  // Bytes the command has read with read() since it started (its rchar): after
  // start-up only the terminal is read, so this tells how much of what was
  // typed it has taken. Empty where /proc does not say.
  std::optional<uint64_t> BytesRead() const;
  // The command's CPU time so far (user and system), in nanoseconds.
  uint64_t CpuNs() const;
  // The command's peak resident memory so far in KiB (VmHWM), taken while it
  // runs: the rusage of its exit also counts the memory of the forked
  // process it was before exec, here a copy of the benchmark itself.
  std::optional<uint64_t> PeakRssKib() const;
  // Blocked in a read, poll or select that waits with no timeout.
  std::optional<bool> BlockedForever() const;

  const VtScreen& screen() const { return screen_; }
  // Everything the command wrote, kept from now on when asked for.
  void KeepTranscript() { keep_transcript_ = true; }
  const std::string& transcript() const { return transcript_; }
  uint64_t output_bytes() const { return output_bytes_; }
  Clock::time_point started() const { return started_; }
  Clock::time_point last_output() const { return last_output_; }
  bool exited() const { return exited_; }
  Clock::time_point exit_time() const { return exit_time_; }
  int exit_status() const { return status_; }
  const rusage& usage() const { return usage_; }  // valid once exited

 private:
  PtySession() : screen_(80, 25) {}
  bool ReadAvailable();  // false when nothing more can be read
  void Reap(bool block);

  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;  // kept open here to see how much input waits unread
  int pidfd_ = -1;
  clockid_t cpu_clock_{};
  bool have_cpu_clock_ = false;
  VtScreen screen_;
  uint64_t output_bytes_ = 0;
  bool keep_transcript_ = false;
  std::string transcript_;
  Clock::time_point started_{};
  Clock::time_point last_output_{};
  Clock::time_point last_typed_{};
  bool exited_ = false;
  Clock::time_point exit_time_{};
  int status_ = 0;
  rusage usage_{};
  uint64_t final_cpu_ns_ = 0;
};

}  // namespace rore::bench
