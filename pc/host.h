#pragma once
#include <cstdint>
#include <stdexcept>

namespace rore::pc {

class Machine;

// Why the PC hands control to its host.
enum class WaitKind {
  kKeyTest,  // a key-pressed test found the buffer empty; return after at most `ms`
  kKeyRead,  // a key read found the buffer empty; return once a key is in the buffer,
             // or once the host has fed the mouse (a click, a wheel step, a move)
  kDelay,    // a timed delay runs; return after at most `ms`
  kDiskWrite,  // DOS is about to write to the disk: show the screen as it stands, return at once
  kDelayUntilKey,  // a delay that a typed key ends early: return after at most
                   // `ms`, or as soon as a key is in the buffer
};

// Thrown out of a wait for a key (kKeyRead, kKeyTest, kDelayUntilKey) when
// the user asked the host to close the program, as the window's close button
// does. It comes once a request, at the first such wait after it, and no key
// is typed for it: whatever menu or editor waited ends without acting on
// anything. A program that wants an ending of its own catches it (and may
// go on waiting for keys: a second request comes as a second throw); left
// uncaught, the host's run ends there, with exit code 0 and nothing printed.
class CloseRequested : public std::runtime_error {
 public:
  CloseRequested() : std::runtime_error("the user closed the program") {}
};

// True for the waits at which a close request is delivered.
constexpr bool TakesKeys(WaitKind kind) {
  return kind == WaitKind::kKeyRead || kind == WaitKind::kKeyTest || kind == WaitKind::kDelayUntilKey;
}

// The world outside the PC: a terminal, or a script in a test. The PC calls
// Wait whenever the program waits; that is the only moment the host shows the
// screen and hands typed keys to the PC (Machine::keyboard().Press).
class Host {
 public:
  virtual ~Host() = default;

  virtual void Wait(Machine& pc, WaitKind kind, uint32_t ms) = 0;

  // Milliseconds on the host's clock since the PC started. Drives the timer
  // ticks at 0040:006C and the console's delays.
  virtual uint64_t Now() const = 0;

  // The speaker started sounding `hz`, or stopped (hz == 0).
  virtual void Speaker(uint32_t hz) { (void)hz; }
};

}  // namespace rore::pc
