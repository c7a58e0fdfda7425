#pragma once
#include <cstdint>

namespace rore::pc {

class Machine;

// Why the PC hands control to its host.
enum class WaitKind {
  kKeyTest,  // a key-pressed test found the buffer empty; return after at most `ms`
  kKeyRead,  // a key read found the buffer empty; return once a key is in the buffer
  kDelay,    // a timed delay runs; return after at most `ms`
  kDiskWrite,  // DOS is about to write to the disk: show the screen as it stands, return at once
  kDelayUntilKey,  // a delay that a typed key ends early: return after at most
                   // `ms`, or as soon as a key is in the buffer
};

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
