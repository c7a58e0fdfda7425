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
// SIGTERM, SIGHUP, SIGINT, SIGQUIT and the crash signals (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) put the terminal back (the reset
// sequence, then the saved terminal modes) and end the process by the same
// signal. SIGTSTP puts it back and stops; SIGCONT and SIGWINCH wake the
// program's wait through a self-pipe so it can set up and redraw. Signals
// from outside that the process started with ignored stay ignored.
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
