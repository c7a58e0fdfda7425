#include "hosts/terminal/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>


namespace rore::host {
namespace {

// Sent from outside, and ending the process by default: left alone when the
// process started with them ignored (nohup, a background job of a shell
// without job control). The real-time signals join them at run time.
constexpr std::array kOutsideSignals{SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2,
                                     SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE,
                                     SIGIO,   SIGPWR,  SIGSTKFLT};
constexpr std::array kCrashSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr std::array kWakeSignals{SIGWINCH, SIGCONT};
constexpr size_t kHandled = _NSIG;

// How long the way out may wait for a terminal that does not take output.
constexpr int kExitWriteMs = 200;

constexpr char kResized = 'W';
constexpr char kContinued = 'C';
constexpr char kSuspended = 'S';

// Everything the handlers read. Written only while the handled signals are
// blocked, or before the handlers are installed.
struct HandlerState {
  int tty_fd = -1;
  termios shell_modes{};
  std::array<char, 512> reset{};
  size_t reset_size = 0;
  int pipe_read = -1;
  int pipe_write = -1;
  std::array<int, kHandled> signals{};
  std::array<struct sigaction, kHandled> previous{};
  std::array<bool, kHandled> ending{};  // installed with OnEndingSignal
  size_t installed = 0;
  stack_t previous_stack{};
};
HandlerState g_state;
// Crash handlers run here, so that a stack overflow can still restore the
// terminal. All zeros, apart from the state: it takes no room in the program
// file, and no memory until a handler runs on it.
alignas(16) std::array<char, 64 * 1024> g_alt_stack;

// Writes what the terminal takes within `ms`, then gives up: a terminal that
// is not reading must not hold the process. Async-signal-safe.
void WriteWithin(int fd, const char* bytes, size_t size, int ms) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return;
  // The file description is shared with the shell: non-blocking only here.
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int waited = 0;
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
    constexpr int kStepMs = 20;
    if (waited >= ms) break;
    pollfd out{fd, POLLOUT, 0};
    poll(&out, 1, kStepMs);
    waited += kStepMs;
  }
  fcntl(fd, F_SETFL, flags);
}

// Whether the terminal is someone else's now: this process is in the
// background (after Ctrl+Z and bg, or started with &), where touching it
// would stop the process again ("tty output") and the shell owns its modes.
// A terminal that is not the controlling one has no foreground to lose.
// Async-signal-safe.
bool InBackground() {
  const pid_t foreground = tcgetpgrp(g_state.tty_fd);
  return foreground > 0 && foreground != getpgrp();
}

// Async-signal-safe: write(), poll(), fcntl(), tcflush() and tcsetattr() only.
// On the way out, output still queued for a terminal that is not reading is
// dropped, so that the reset sequence can get through.
void RestoreTerminal(bool ending) {
  if (InBackground()) return;
  if (ending) tcflush(g_state.tty_fd, TCOFLUSH);
  WriteWithin(g_state.tty_fd, g_state.reset.data(), g_state.reset_size, kExitWriteMs);
  tcsetattr(g_state.tty_fd, TCSANOW, &g_state.shell_modes);
}

void OnEndingSignal(int sig) {
  const int saved_errno = errno;
  RestoreTerminal(true);
  // SA_RESETHAND made the action the default again; the signal stays blocked
  // until this handler returns, and then ends the process as it would have.
  raise(sig);
  errno = saved_errno;
}

// Reads "ppid pgrp session" of a process from /proc. Async-signal-safe.
bool ReadProcessIds(pid_t pid, pid_t& ppid, pid_t& pgrp, pid_t& session) {
  char path[40] = "/proc/";
  char digits[16];
  int n = 0;
  for (pid_t rest = pid; rest > 0 && n < 15; rest /= 10) digits[n++] = static_cast<char>('0' + rest % 10);
  size_t at = 6;
  while (n > 0) path[at++] = digits[--n];
  const char kStat[] = "/stat";
  for (char c : kStat) path[at++] = c;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[512];
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return false;
  // "pid (name) state ppid pgrp session ...": the name may hold anything, so
  // the fields are counted from its last ')'.
  const char* end = text + got;
  const char* p = end - 1;
  while (p > text && *p != ')') --p;
  auto skip_spaces = [&] {
    while (p < end && *p == ' ') ++p;
  };
  ++p;
  skip_spaces();
  if (p >= end) return false;
  ++p;  // the state letter
  long fields[3] = {};
  for (long& field : fields) {
    skip_spaces();
    if (p >= end || *p < '0' || *p > '9') return false;
    while (p < end && *p >= '0' && *p <= '9') field = field * 10 + (*p++ - '0');
  }
  ppid = static_cast<pid_t>(fields[0]);
  pgrp = static_cast<pid_t>(fields[1]);
  session = static_cast<pid_t>(fields[2]);
  return true;
}

// Whether a stop can be undone: a job-control shell put the process in a
// group of its own, and someone in the same session outside the group (the
// shell) is its ancestor, so the group is not orphaned and "fg" can resume
// it. A terminal's own command (exec, a session of its own) cannot be.
// Async-signal-safe.
bool StopCanBeResumed() {
  const pid_t group = getpgrp();
  const pid_t session = getsid(0);
  if (group == session) return false;
  pid_t pid = getppid();
  for (int depth = 0; depth < 64 && pid > 1; ++depth) {
    pid_t ppid = 0, pgrp = 0, sid = 0;
    if (!ReadProcessIds(pid, ppid, pgrp, sid)) {
      // No /proc: the parent alone decides.
      return getpgid(getppid()) != group && getsid(getppid()) == session;
    }
    if (pgrp != group) return sid == session;
    pid = ppid;
  }
  return false;
}

void OnStop(int) {
  const int saved_errno = errno;
  // Where nothing could resume the process, Ctrl+Z does nothing at all.
  if (!StopCanBeResumed()) {
    errno = saved_errno;
    return;
  }
  RestoreTerminal(false);
  [[maybe_unused]] const ssize_t told = write(g_state.pipe_write, &kSuspended, 1);
  struct sigaction mine{};
  struct sigaction stop{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &mine);
  // A stopped process runs no handler, so kill %1 (or -INT, -HUP) would wait
  // for fg. With their default actions, unblocked, the kernel ends a stopped
  // process at once; the terminal is the shell's already, and a save's
  // temporary file left so is cleared by the next save.
  sigset_t unblock, old;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  std::array<struct sigaction, kHandled> ending_actions{};
  for (size_t i = 0; i < g_state.installed; ++i) {
    if (!g_state.ending[i]) continue;
    sigaction(g_state.signals[i], &stop, &ending_actions[i]);
    sigaddset(&unblock, g_state.signals[i]);
  }
  sigprocmask(SIG_UNBLOCK, &unblock, &old);
  raise(SIGTSTP);  // the process stops here until SIGCONT
  sigprocmask(SIG_SETMASK, &old, nullptr);
  for (size_t i = 0; i < g_state.installed; ++i) {
    if (g_state.ending[i]) sigaction(g_state.signals[i], &ending_actions[i], nullptr);
  }
  sigaction(SIGTSTP, &mine, nullptr);
  // Set up again however this returns: should the stop not have happened,
  // no SIGCONT would come to say so.
  const char event = kContinued;
  [[maybe_unused]] const ssize_t n = write(g_state.pipe_write, &event, 1);
  errno = saved_errno;
}

void OnWakeSignal(int sig) {
  const int saved_errno = errno;
  const char event = sig == SIGWINCH ? kResized : kContinued;
  // A full pipe holds the event already.
  [[maybe_unused]] const ssize_t n = write(g_state.pipe_write, &event, 1);
  errno = saved_errno;
}

sigset_t HandledSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kOutsideSignals) sigaddset(&set, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
  for (int sig : kCrashSignals) sigaddset(&set, sig);
  for (int sig : kWakeSignals) sigaddset(&set, sig);
  sigaddset(&set, SIGTSTP);
  return set;
}

void Install(int sig, void (*handler)(int), int flags, bool keep_ignored) {
  struct sigaction action{};
  action.sa_handler = handler;
  action.sa_mask = HandledSet();
  action.sa_flags = flags;
  const size_t i = g_state.installed++;
  g_state.signals[i] = sig;
  g_state.ending[i] = handler == OnEndingSignal;
  sigaction(sig, &action, &g_state.previous[i]);
  if (keep_ignored && g_state.previous[i].sa_handler == SIG_IGN) {
    sigaction(sig, &g_state.previous[i], nullptr);
    g_state.ending[i] = false;
  }
}

}  // namespace

SignalGuard::SignalGuard(int tty_fd, const termios& shell_modes) {
  g_state.tty_fd = tty_fd;
  g_state.shell_modes = shell_modes;
  g_state.reset_size = 0;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    g_state.pipe_read = fds[0];
    g_state.pipe_write = fds[1];
  }
  stack_t stack{};
  stack.ss_sp = g_alt_stack.data();
  stack.ss_size = g_alt_stack.size();
  sigaltstack(&stack, &g_state.previous_stack);

  g_state.installed = 0;
  for (int sig : kOutsideSignals) Install(sig, OnEndingSignal, SA_RESETHAND | SA_ONSTACK, true);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
    Install(sig, OnEndingSignal, SA_RESETHAND | SA_ONSTACK, true);
  }
  for (int sig : kCrashSignals) Install(sig, OnEndingSignal, SA_RESETHAND | SA_ONSTACK, false);
  Install(SIGTSTP, OnStop, SA_RESTART, true);
  for (int sig : kWakeSignals) Install(sig, OnWakeSignal, SA_RESTART, false);
}

SignalGuard::~SignalGuard() {
  for (size_t i = g_state.installed; i-- > 0;) sigaction(g_state.signals[i], &g_state.previous[i], nullptr);
  g_state.installed = 0;
  sigaltstack(&g_state.previous_stack, nullptr);
  if (g_state.pipe_read >= 0) close(g_state.pipe_read);
  if (g_state.pipe_write >= 0) close(g_state.pipe_write);
  g_state.pipe_read = g_state.pipe_write = -1;
}

void SignalGuard::SetResetSequence(const std::string& bytes) {
  const sigset_t handled = HandledSet();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &handled, &old);
  g_state.reset_size = std::min(bytes.size(), g_state.reset.size());
  std::memcpy(g_state.reset.data(), bytes.data(), g_state.reset_size);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

int SignalGuard::wake_fd() const { return g_state.pipe_read; }

SignalEvents SignalGuard::TakeEvents() {
  SignalEvents events;
  std::array<char, 64> buffer;
  for (;;) {
    const ssize_t n = read(g_state.pipe_read, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      events.resized = events.resized || buffer[i] == kResized;
      events.continued = events.continued || buffer[i] == kContinued;
      events.suspended = events.suspended || buffer[i] == kSuspended;
    }
  }
  return events;
}

}  // namespace rore::host
