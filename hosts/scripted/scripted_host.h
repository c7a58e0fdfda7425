#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/host.h"
#include "pc/machine.h"

namespace rore::host {

// Thrown when the program waits for a key after the script has run out. Tests
// fail on it at once instead of hanging; the fuzzers end a run with it.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script ran out") {}
};

// What the hand on the mouse does: go to a cell (1-based column and row),
// press or let go of a button, or turn the wheel (below 0: up).
struct MouseAction {
  enum class Kind : uint8_t { kMove, kPress, kRelease, kWheel } kind;
  int column = 0, row = 0;
  pc::MouseButton button = pc::MouseButton::kLeft;
  int steps = 0;
};

// One step of a key script: keys (and mouse actions) that arrive together at
// one wait, then simulated time that passes before the next step may arrive.
struct ScriptStep {
  std::vector<uint16_t> keys;  // enhanced-service key codes, as typed
  uint32_t after_ms = 0;       // time that passes before these keys are typed
  std::vector<MouseAction> mouse;
  bool close = false;          // the user closes the program (after the keys)
};

// The host for tests: keys come from a script given up front, the clock is
// simulated (delays take no time, ticks advance), tones are in the PC's
// speaker log, and the screen can be read as text and attributes.
class ScriptedHost : public pc::Host {
 public:
  ScriptedHost() = default;
  explicit ScriptedHost(std::vector<uint16_t> keys);  // one key per wait

  void Type(uint16_t key);                 // one more step with one key
  void TypeTogether(std::vector<uint16_t> keys);  // one step: all waiting at once
  void TypeText(std::string_view text);    // printable ASCII, one step per character
  void Pause(uint32_t ms);                 // time passes before the next step
  // One step each: a click (move, press, release) on a cell, 1-based; the
  // wheel turned by `steps` (below 0: up) where the pointer is.
  void Click(int column, int row, pc::MouseButton button = pc::MouseButton::kLeft);
  void Wheel(int steps);
  void RequestClose();                     // one more step: the user closes the program
  void AddStep(ScriptStep step);
  size_t StepsLeft() const;

  // The key code a US keyboard gives for an ASCII character (also Enter,
  // Tab, Esc and Backspace for 0Dh, 09h, 1Bh and 08h).
  static uint16_t KeyForChar(char c);

  // Called at every wait, before keys are handed over (to look at the screen mid-run).
  std::function<void(pc::Machine&, pc::WaitKind)> on_wait;

  // A step that closes throws pc::CloseRequested when it arrives.
  // kKeyRead: the next step arrives (after its after_ms), or ScriptExhausted.
  // kDelayUntilKey: as kKeyTest while steps are left, else `ms` passes.
  // kKeyTest: the next step arrives if its after_ms falls within `ms`, else
  // `ms` passes; with no step left, ScriptExhausted once idle_limit_ms of
  // such waiting has passed. kDelay: `ms` passes and no key arrives (delays
  // do not count towards a step's after_ms).
  void Wait(pc::Machine& pc, pc::WaitKind kind, uint32_t ms) override;
  uint64_t Now() const override { return now_ms_; }
  void Speaker(uint32_t hz) override;

  // How long a key-test loop may go on without keys (simulated) before the
  // script counts as run out.
  uint64_t idle_limit_ms = 10 * 60 * 1000;

 private:
  void Deliver(pc::Machine& pc);

  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  uint32_t pending_pause_ = 0;  // from Pause, for the next step added
  uint64_t waited_ms_ = 0;      // key-wait time spent towards the next step
  uint64_t now_ms_ = 0;
  uint64_t idle_ms_ = 0;        // key-test time spent since the script ran out
};

// Reading the PC's active screen (1-based columns and rows; 0 outside it).
uint8_t CharAt(const pc::Machine& pc, int col, int row);
uint8_t AttrAt(const pc::Machine& pc, int col, int row);
// The row as Unicode text (code page 437 glyphs), columns `from` to `to`.
std::string RowText(const pc::Machine& pc, int row, int from = 1, int to = 80);
// The whole screen, one line per row, for failure messages.
std::string ScreenDump(const pc::Machine& pc);

}  // namespace rore::host
