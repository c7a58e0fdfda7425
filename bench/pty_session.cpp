/*
 * Runs a command in a pseudo-terminal, feeds everything it writes into a VtScreen model, types key
 * bytes into it and reads figures about it: bytes written, CPU time, peak memory, bytes read and
 * whether it is waiting with no timeout. Start forks and execs the command and keeps the pty
 * master, a slave descriptor, a pidfd and a CPU clock. Pump is the loop under WaitForText, Settle
 * and WaitExit: it reads the output and watches for the exit, through the pidfd or by polling
 * every 5 ms. Reap stores the exit status and final CPU once, after which CpuNs returns that
 * stored figure. The destructor kills and reaps a child that is still running.
 */
#include "bench/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace rore::bench {
namespace {

// For example, 1 s and 250 us give 1,000,250,000 ns.
uint64_t Ns(const timeval& t) {
  return static_cast<uint64_t>(t.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(t.tv_usec) * 1000ull;
}

}  // namespace

std::string KeyBytes(Key key, bool application_cursor_keys) {
  // Application cursor mode changes the prefix of Up, Down and End from ESC [ to ESC O; the
  // function keys, Enter and Esc don't depend on it.
  const std::string cursor = application_cursor_keys ? "\x1bO" : "\x1b[";
  switch (key) {
    case Key::kUp: return cursor + "A";
    case Key::kDown: return cursor + "B";
    case Key::kEnd: return cursor + "F";
    case Key::kF1: return "\x1bOP";
    case Key::kF2: return "\x1bOQ";
    case Key::kF5: return "\x1b[15~";
    case Key::kEnter: return "\r";
    case Key::kEsc: return "\x1b";
  }
  return {};
}

// On failure, error is set and nullptr is returned. started_ is read before forkpty, so times from
// the start include the fork.
std::unique_ptr<PtySession> PtySession::Start(const PtyCommand& command, std::string& error) {
  if (command.argv.empty()) {
    error = "no command";
    return nullptr;
  }
  // Everything the child needs is prepared before the fork.
  std::vector<char*> argv;
  for (const std::string& arg : command.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& var : command.env) envp.push_back(const_cast<char*>(var.c_str()));
  envp.push_back(nullptr);
  const char* cwd = command.cwd.empty() ? nullptr : command.cwd.c_str();

  std::unique_ptr<PtySession> session(new PtySession());
  session->screen_ = VtScreen(command.columns, command.rows);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(command.columns);
  size.ws_row = static_cast<unsigned short>(command.rows);
  int master = -1;
  session->started_ = Clock::now();
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    error = std::string("forkpty: ") + std::strerror(errno);
    return nullptr;
  }
  // The child uses only _exit, so the parent's exit handlers and stdio buffers are not run a
  // second time. Status 126 means chdir failed and 127 that exec failed; the message goes to the
  // pty, so it shows on the screen model.
  if (pid == 0) {
    if (cwd != nullptr && chdir(cwd) != 0) _exit(126);
    // execve does no PATH search: argv[0] must be a path, and the environment is exactly
    // command.env.
    execve(argv[0], argv.data(), envp.data());
    const char message[] = "exec failed\r\n";
    ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
    (void)ignored;
    _exit(127);
  }
  session->pid_ = pid;
  session->master_ = master;
  session->last_output_ = session->started_;
  // Non-blocking, so ReadAvailable can read until EAGAIN instead of blocking.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  // The parent's own slave descriptor lets UnreadInput ask how much typed input is still waiting;
  // O_NOCTTY keeps it from becoming this process's controlling terminal.
  if (const char* name = ptsname(master)) session->slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
#ifdef SYS_pidfd_open
  // The pidfd becomes readable when the child exits. If it can't be had, pidfd_ stays below 0 and
  // Pump falls back to polling.
  session->pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#endif
  session->have_cpu_clock_ = clock_getcpuclockid(pid, &session->cpu_clock_) == 0;
  return session;
}

PtySession::~PtySession() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  if (pidfd_ >= 0) close(pidfd_);
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

// Feeds every chunk to the screen, counts it and, when keep_transcript_ is set, keeps it. Returns
// true only when reading stopped because nothing more was there (EAGAIN), and false at end of file
// or on another error.
bool PtySession::ReadAvailable() {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      screen_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
      output_bytes_ += static_cast<uint64_t>(n);
      if (keep_transcript_) transcript_.append(buffer, static_cast<size_t>(n));
      last_output_ = Clock::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && errno == EAGAIN;
  }
}

void PtySession::Reap(bool block) {
  if (exited_) return;
  int status = 0;
  rusage usage{};
  // wait4 also gives the child's rusage. The call blocks only when asked; Reap does nothing once
  // the exit is recorded.
  const pid_t got = wait4(pid_, &status, block ? 0 : WNOHANG, &usage);
  if (got != pid_) return;
  exit_time_ = Clock::now();
  exited_ = true;
  status_ = status;
  usage_ = usage;
  final_cpu_ns_ = Ns(usage.ru_utime) + Ns(usage.ru_stime);
}

// Returns true when done reports true, false once the child has exited (after reading its last
// output), and !exited_ at the deadline or on a poll error. Output is read before done is asked,
// so done sees the latest screen.
bool PtySession::Pump(Clock::duration timeout, const std::function<bool()>& done) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    if (exited_) return false;
    ReadAvailable();
    if (done && done()) return true;
    pollfd fds[2] = {{master_, POLLIN, 0}, {pidfd_, POLLIN, 0}};
    Clock::duration left = std::max(deadline - Clock::now(), Clock::duration::zero());
    // Without a pidfd the exit is looked for every few milliseconds.
    if (pidfd_ < 0) left = std::min<Clock::duration>(left, std::chrono::milliseconds(5));
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    // For example, 1.5 s becomes {1, 500000000}.
    const timespec wait{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    const int ready = ppoll(fds, pidfd_ >= 0 ? 2 : 1, &wait, nullptr);
    if (ready < 0 && errno != EINTR) return !exited_;
    // Without a pidfd, every wake-up tries a non-blocking reap.
    if (pidfd_ < 0 || (ready > 0 && fds[1].revents != 0)) {
      Reap(false);
      if (exited_) {
        ReadAvailable();
        return false;
      }
    }
    // More output arrived: back to the top to read it.
    if (ready > 0 && (fds[0].revents & POLLIN) != 0) continue;
    if (Clock::now() >= deadline) {
      ReadAvailable();
      return !exited_;
    }
  }
}

// Text already on the screen returns at once; otherwise the lambda keeps the last answer in found.
bool PtySession::WaitForText(std::string_view text, int timeout_ms) {
  bool found = screen_.Contains(text);
  if (!found) Pump(timeout_ms, [&] { return found = screen_.Contains(text); });
  return found;
}

// Returns true once the child has exited or has gone quiet, and false at the deadline. Quiet means
// no typed input left unread, quiet_ms without output or typing, and either the child waiting with
// no timeout or fallback_quiet_ms of silence. For example, with 20 and 200 ms and an unreadable
// syscall file, it takes 200 ms.
bool PtySession::Settle(int quiet_ms, int fallback_quiet_ms, int timeout_ms) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  const auto quiet = std::chrono::milliseconds(quiet_ms);
  const auto fallback = std::chrono::milliseconds(fallback_quiet_ms);
  for (;;) {
    if (!Pump(1)) return true;
    const Clock::time_point now = Clock::now();
    const Clock::duration since = now - std::max(last_output_, last_typed_);
    if (UnreadInput() == 0 && since >= quiet) {
      const std::optional<bool> blocked = BlockedForever();
      if ((blocked && *blocked) || since >= fallback) {
        // Anything written between the last read and the look at its state.
        Pump(0);
        return true;
      }
    }
    if (now >= deadline) return false;
  }
}

bool PtySession::WaitExit(int timeout_ms) {
  Pump(timeout_ms, [this] { return exited_; });
  return exited_;
}

void PtySession::Type(std::string_view bytes) {
  // Recorded so that Settle measures silence from the last key as well as from the last output.
  last_typed_ = Clock::now();
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The command's output is read so it can't stall writing, and then up to 5 ms is waited for
    // room to write.
    if (n < 0 && errno == EAGAIN) {
      // The terminal's input queue is full: let the command read some.
      ReadAvailable();
      pollfd out{master_, POLLOUT, 0};
      poll(&out, 1, 5);
      continue;
    }
    return;  // the terminal is gone
  }
}

size_t PtySession::UnreadInput() const {
  int pending = 0;
  // 0 when the slave descriptor could not be opened or the ioctl fails.
  if (slave_ < 0 || ioctl(slave_, FIONREAD, &pending) != 0) return 0;
  return static_cast<size_t>(std::max(pending, 0));
}

std::optional<uint64_t> PtySession::BytesRead() const {
  // rchar counts the bytes passed to every read-like call of the process, not only those from the
  // terminal. nullopt when the file can't be read or has no such line.
  std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
  std::string name;
  uint64_t value = 0;
  while (io >> name >> value) {
    if (name == "rchar:") return value;
  }
  return std::nullopt;
}

std::optional<uint64_t> PtySession::PeakRssKib() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string name;
  while (status >> name) {
    uint64_t kib = 0;
    // VmHWM is the peak resident size in kB. Every other line is skipped after its first word.
    if (name == "VmHWM:" && status >> kib) return kib;
    status.ignore(1 << 20, '\n');
  }
  return std::nullopt;
}

uint64_t PtySession::CpuNs() const {
  // After Reap, the rusage total is returned, since the child's clock and /proc entry no longer
  // serve.
  if (exited_) return final_cpu_ns_;
  if (have_cpu_clock_) {
    timespec t{};
    if (clock_gettime(cpu_clock_, &t) == 0) {
      return static_cast<uint64_t>(t.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(t.tv_nsec);
    }
  }
  // Clock ticks of user and system time from /proc.
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The search is from the right because the command name between the parentheses may itself
  // contain spaces or ')'. The fields after ") " start at field 3. The result is 0 when the line
  // can't be parsed.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  uint64_t utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
    if (i == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
  }
  // utime and stime are in clock ticks: 150 ticks at 100 per second give 1,500,000,000 ns.
  return (utime + stime) * 1'000'000'000ull / static_cast<uint64_t>(sysconf(_SC_CLK_TCK));
}

// true when the child sits in a read, or in a wait call with no timeout; false when it is running
// or in any other call; nullopt when this can't be told (another architecture, or an unreadable
// file, or a first word that is not a call number).
std::optional<bool> PtySession::BlockedForever() const {
#if defined(__x86_64__) || defined(__aarch64__)
  std::ifstream file("/proc/" + std::to_string(pid_) + "/syscall");
  std::string first;
  if (!(file >> first)) return std::nullopt;
  if (first == "running") return false;
  if (first.empty() || first[0] < '0' || first[0] > '9') return std::nullopt;
  const long nr = std::strtol(first.c_str(), nullptr, 10);
  uint64_t arg[6] = {};
  for (uint64_t& a : arg) {
    std::string word;
    if (!(file >> word)) return std::nullopt;
    a = std::strtoull(word.c_str(), nullptr, 16);
  }
  // The timeouts of poll and epoll are ints, so only the low 32 bits are compared with -1,
  // whatever the upper half holds.
  const auto minus_one = [](uint64_t v) { return (v & 0xFFFFFFFFu) == 0xFFFFFFFFu; };
#if defined(__x86_64__)
  // For select, pselect6 and ppoll, the argument tested is the timeout pointer, and a null pointer
  // means waiting forever.
  switch (nr) {
    case 0: return true;                    // read
    case 7: return minus_one(arg[2]);       // poll
    case 23: return arg[4] == 0;            // select
    case 232: return minus_one(arg[3]);     // epoll_wait
    case 270: return arg[4] == 0;           // pselect6
    case 271: return arg[2] == 0;           // ppoll
    case 281: return minus_one(arg[3]);     // epoll_pwait
    default: return false;
  }
#else
  switch (nr) {
    case 63: return true;                   // read
    case 72: return arg[4] == 0;            // pselect6
    case 73: return arg[2] == 0;            // ppoll
    case 22: return minus_one(arg[3]);      // epoll_pwait
    default: return false;
  }
#endif
#else
  return std::nullopt;
#endif
}

}  // namespace rore::bench
