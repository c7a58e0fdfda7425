#pragma once
#include <termios.h>

#include <string>

namespace rore::host {

// What the signal handlers reported since the last look.
struct SignalEvents {
  bool resized = false;    // SIGWINCH
  bool continued = false;  // SIGCONT: the terminal must be set up again and redrawn
  bool suspended = false;  // SIGTSTP gave the terminal back to the shell before that
};

// The terminal's safety net while the program runs full screen.
//
// Every signal whose default action ends the process (SIGTERM, SIGHUP,
// SIGINT, SIGQUIT, SIGUSR1/2, SIGALRM, SIGXCPU, SIGPIPE, the real-time ones
// and the rest, and the crash signals SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, SIGTRAP, SIGSYS) removes the temporary file of a save in
// progress, puts the terminal back (the reset sequence, then the saved
// terminal modes) and ends the process by the same signal. Output the
// terminal does not take within a moment is dropped on the way out, so a
// terminal that is not reading cannot hold the process; from the background
// the terminal is left alone. SIGTSTP puts the terminal back and stops, but
// only where a job-control shell can resume the process; elsewhere it is
// ignored. While stopped, the ending signals have their default actions, so
// that a stopped job ends on them as soon as it is continued. SIGCONT and SIGWINCH wake the program's
// wait through a self-pipe so it can set up and redraw. Signals from outside
// that the process started with ignored stay ignored.
//
// A signal handler can reach only static storage, so the guard keeps what the
// handlers need in one file-local record; there is one guard per process.
class SignalGuard {
 public:
  // `tty_fd`: where the terminal is written; `shell_modes`: the terminal's
  // modes before the program changed them.
  SignalGuard(int tty_fd, const termios& shell_modes);
  ~SignalGuard();  // the previous handlers come back
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

  // The bytes that undo the program's screen settings (attributes, cursor,
  // alternate screen), written before the modes are restored. Until this is
  // called the handlers restore only the modes.
  void SetResetSequence(const std::string& bytes);

  // Readable when events are waiting; poll it with the terminal.
  int wake_fd() const;
  // Drains the self-pipe.
  SignalEvents TakeEvents();
};

}  // namespace rore::host
