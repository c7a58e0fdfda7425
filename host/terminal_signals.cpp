/*
 * Installs process-wide signal handlers that put the terminal back on any ending, crash or stop
 * signal, and passes window resizes and continues to the main loop through a non-blocking
 * self-pipe. All handler data lives in one static record. The guard's constructor fills it before
 * installing. SetResetSequence updates it with the handled signals blocked. The destructor
 * restores every previous handler and the previous alternate stack, and closes the pipe.
 */
#include "host/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace rore::host {
namespace {

// Sent from outside: left alone when the process started with them ignored
// (nohup, a background job of a shell without job control).
constexpr std::array kOutsideSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::array kCrashSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr std::array kWakeSignals{SIGWINCH, SIGCONT};
// There are 4 outside, 7 crash and 2 wake signals, plus SIGTSTP, so 14 slots. Install fills
// exactly this many.
constexpr size_t kHandled =
    kOutsideSignals.size() + kCrashSignals.size() + kWakeSignals.size() + 1;  // + SIGTSTP

// These are the one-byte codes the handlers write to the pipe. TakeEvents turns them back into
// flags.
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
  // These are the signal numbers and the actions Install replaced, kept in installation order, so
  // the destructor can undo them in reverse.
  std::array<int, kHandled> signals{};
  std::array<struct sigaction, kHandled> previous{};
  size_t installed = 0;
  stack_t previous_stack{};
  // Crash handlers run here, so that a stack overflow can still restore the terminal.
  alignas(16) std::array<char, 64 * 1024> alt_stack{};
};
HandlerState g_state;

// A short write continues from where it stopped. Any error other than EINTR, or a zero-byte write,
// abandons the rest, because a signal handler has nowhere to report it.
void WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

// Async-signal-safe: write() and tcsetattr() only.
void RestoreTerminal() {
  WriteAll(g_state.tty_fd, g_state.reset.data(), g_state.reset_size);
  tcsetattr(g_state.tty_fd, TCSANOW, &g_state.shell_modes);
}

void OnEndingSignal(int sig) {
  const int saved_errno = errno;
  RestoreTerminal();
  // SA_RESETHAND made the action the default again; the signal stays blocked
  // until this handler returns, and then ends the process as it would have.
  raise(sig);
  errno = saved_errno;
}

// The terminal is handed back first. Then SIGTSTP is set to its default action and unblocked, so
// raising it really stops the process. After SIGCONT this handler's action and the old mask are
// put back, so the next stop is caught again.
void OnStop(int) {
  const int saved_errno = errno;
  RestoreTerminal();
  // This tells the main loop that the terminal was given away, so it can set it up again when it
  // wakes.
  [[maybe_unused]] const ssize_t told = write(g_state.pipe_write, &kSuspended, 1);
  struct sigaction mine{};
  struct sigaction stop{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &mine);
  sigset_t unblock, old;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &unblock, &old);
  raise(SIGTSTP);  // the process stops here until SIGCONT
  sigprocmask(SIG_SETMASK, &old, nullptr);
  sigaction(SIGTSTP, &mine, nullptr);
  errno = saved_errno;
}

// The wait is woken by a byte in the pipe. A resize and a continue are told apart by the byte's
// value.
void OnWakeSignal(int sig) {
  const int saved_errno = errno;
  const char event = sig == SIGWINCH ? kResized : kContinued;
  // A full pipe holds the event already.
  [[maybe_unused]] const ssize_t n = write(g_state.pipe_write, &event, 1);
  errno = saved_errno;
}

// This is used as every handler's sa_mask, so no handled signal can interrupt a handler while it
// reads the shared record.
sigset_t HandledSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kOutsideSignals) sigaddset(&set, sig);
  for (int sig : kCrashSignals) sigaddset(&set, sig);
  for (int sig : kWakeSignals) sigaddset(&set, sig);
  sigaddset(&set, SIGTSTP);
  return set;
}

// Whatever was in place before is saved in the next slot. When `keep_ignored` is set and that was
// SIG_IGN, the ignore is reinstated at once, but the slot still counts, so the destructor restores
// the same thing.
void Install(int sig, void (*handler)(int), int flags, bool keep_ignored) {
  struct sigaction action{};
  action.sa_handler = handler;
  action.sa_mask = HandledSet();
  action.sa_flags = flags;
  const size_t i = g_state.installed++;
  g_state.signals[i] = sig;
  sigaction(sig, &action, &g_state.previous[i]);
  if (keep_ignored && g_state.previous[i].sa_handler == SIG_IGN)
    sigaction(sig, &g_state.previous[i], nullptr);
}

}  // namespace

SignalGuard::SignalGuard(int tty_fd, const termios& shell_modes) {
  g_state.tty_fd = tty_fd;
  g_state.shell_modes = shell_modes;
  g_state.reset_size = 0;
  int fds[2];
  // If pipe2 fails, both ends stay -1. The handlers' writes then fail and are ignored, and wake_fd
  // returns -1.
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    g_state.pipe_read = fds[0];
    g_state.pipe_write = fds[1];
  }
  stack_t stack{};
  stack.ss_sp = g_state.alt_stack.data();
  stack.ss_size = g_state.alt_stack.size();
  // The alternate stack must be registered before SA_ONSTACK handlers are installed, or a stack
  // overflow would have no stack to run the handler on.
  sigaltstack(&stack, &g_state.previous_stack);

  g_state.installed = 0;
  for (int sig : kOutsideSignals) Install(sig, OnEndingSignal, SA_RESETHAND | SA_ONSTACK, true);
  for (int sig : kCrashSignals) Install(sig, OnEndingSignal, SA_RESETHAND | SA_ONSTACK, false);
  // SIGTSTP and the wake signals use SA_RESTART, so interrupted system calls in the main program
  // resume.
  Install(SIGTSTP, OnStop, SA_RESTART, true);
  for (int sig : kWakeSignals) Install(sig, OnWakeSignal, SA_RESTART, false);
}

SignalGuard::~SignalGuard() {
  // Restoring happens in reverse order of installation. The index counts down from `installed` and
  // stops after slot 0.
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
  // Bytes beyond the 512-byte buffer are dropped, so a longer sequence is only partly written on a
  // signal.
  g_state.reset_size = std::min(bytes.size(), g_state.reset.size());
  std::memcpy(g_state.reset.data(), bytes.data(), g_state.reset_size);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

int SignalGuard::wake_fd() const { return g_state.pipe_read; }

// The pipe is non-blocking, so the read loop ends when the pipe is empty instead of waiting.
// Repeated bytes of one kind merge into one flag.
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
