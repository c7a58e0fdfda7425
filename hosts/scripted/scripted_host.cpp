/*
 * Builds a key script as a list of steps and plays it back to the emulated PC as a simulated clock
 * runs. Type, TypeText, Click, Wheel and RequestClose each append one step, and Pause time is
 * folded into the next step added. The machine calls Wait at each of its waits, and the wait kind
 * decides whether the next step is handed over through Deliver or time merely passes. The free
 * functions read characters and attributes straight from the active text screen's memory.
 */
#include "hosts/scripted/scripted_host.h"

#include <algorithm>

#include "pc/cp437.h"
#include "pc/key_codes.h"
#include "pc/scan_codes.h"

namespace rore::host {
ScriptedHost::ScriptedHost(std::vector<uint16_t> keys) {
  for (uint16_t key : keys) Type(key);
}

// Printable ASCII yields the scan code in the high byte and the character in the low byte, from
// kScanOfAscii. The four control characters map to named keys.
uint16_t ScriptedHost::KeyForChar(char c) {
  switch (c) {
    case '\r': return pc::key::kEnter;
    case '\t': return pc::key::kTab;
    case '\x1b': return pc::key::kEsc;
    case '\b': return pc::key::kBackspace;
    default: break;
  }
  const auto code = static_cast<uint8_t>(c);
  if (code >= 0x20 && code <= 0x7E) {
    return static_cast<uint16_t>((pc::key::kScanOfAscii[code] << 8) | code);
  }
  return code;  // no key of its own: the character alone (as typed with Alt+keypad)
}

// Pauses add up until a step takes them. For example, Pause(100), Pause(50), Type(k) gives that
// step an after_ms of 150, and the step after it starts again from 0.
void ScriptedHost::AddStep(ScriptStep step) {
  step.after_ms += pending_pause_;
  pending_pause_ = 0;
  steps_.push_back(std::move(step));
}

void ScriptedHost::Type(uint16_t key) { AddStep(ScriptStep{{key}, 0, {}, false}); }

void ScriptedHost::TypeTogether(std::vector<uint16_t> keys) {
  AddStep(ScriptStep{std::move(keys), 0, {}, false});
}

void ScriptedHost::TypeText(std::string_view text) {
  for (const char c : text) Type(KeyForChar(c));
}

void ScriptedHost::Pause(uint32_t ms) { pending_pause_ += ms; }

void ScriptedHost::Click(int column, int row, pc::MouseButton button) {
  using Kind = MouseAction::Kind;
  // Only the move carries a cell; the press and release act wherever the pointer already is.
  const MouseAction actions[] = {{Kind::kMove, column, row, pc::MouseButton::kLeft, 0},
                                 {Kind::kPress, 0, 0, button, 0},
                                 {Kind::kRelease, 0, 0, button, 0}};
  AddStep(ScriptStep{{}, 0, {std::begin(actions), std::end(actions)}, false});
}

void ScriptedHost::Wheel(int steps) {
  AddStep(ScriptStep{{}, 0, {{MouseAction::Kind::kWheel, 0, 0, pc::MouseButton::kLeft, steps}}, false});
}

void ScriptedHost::RequestClose() { AddStep(ScriptStep{{}, 0, {}, true}); }

size_t ScriptedHost::StepsLeft() const { return steps_.size() - next_; }

void ScriptedHost::Deliver(pc::Machine& pc) {
  const ScriptStep& step = steps_[next_++];
  // The clock moves forward only by the part of after_ms not already spent in key tests. For
  // example, with after_ms 500 and 300 already waited, it moves 200. The min keeps the result from
  // going below zero.
  now_ms_ += step.after_ms - std::min<uint64_t>(waited_ms_, step.after_ms);
  waited_ms_ = 0;
  for (uint16_t key : step.keys) pc.keyboard().Press(key);
  for (const MouseAction& action : step.mouse) {
    switch (action.kind) {
      // Scripts use 1-based cells, while MoveToCell takes 0-based ones.
      case MouseAction::Kind::kMove: pc.mouse().MoveToCell(action.column - 1, action.row - 1); break;
      case MouseAction::Kind::kPress: pc.mouse().Press(action.button); break;
      case MouseAction::Kind::kRelease: pc.mouse().Release(action.button); break;
      case MouseAction::Kind::kWheel: pc.mouse().Wheel(action.steps); break;
    }
  }
  // The step's keys and mouse actions are delivered before the close is thrown.
  if (step.close) throw pc::CloseRequested();
}

void ScriptedHost::Wait(pc::Machine& pc, pc::WaitKind kind, uint32_t ms) {
  if (on_wait) on_wait(pc, kind);
  switch (kind) {
    case pc::WaitKind::kKeyRead:
      // A key read ignores `ms`: the step always arrives, and the clock jumps to the moment it is
      // due.
      if (next_ >= steps_.size()) throw ScriptExhausted();
      Deliver(pc);
      break;
    case pc::WaitKind::kDelayUntilKey:
      // As a key test, but a script that has run out only lets time pass.
      if (next_ >= steps_.size()) {
        now_ms_ += ms;
        break;
      }
      [[fallthrough]];
    case pc::WaitKind::kKeyTest: {
      if (next_ < steps_.size()) {
        const uint64_t due = steps_[next_].after_ms;
        // A step that falls due within this test stops the clock at its due time. For example,
        // with due 500, 300 waited and a test of 400, the clock moves 200, not 400.
        if (waited_ms_ + ms >= due) {  // a test of 0 ms sees only keys already due
          Deliver(pc);
        } else {
          now_ms_ += ms;
          waited_ms_ += ms;
        }
        break;
      }
      // Nothing left to type: time runs on until the program has clearly
      // given up waiting for something the script will never send.
      const uint32_t step = std::max<uint32_t>(ms, 1);
      now_ms_ += step;
      idle_ms_ += step;
      if (idle_ms_ >= idle_limit_ms) throw ScriptExhausted();
      break;
    }
    case pc::WaitKind::kDelay:
      now_ms_ += ms;
      break;
    // Disk writes take no simulated time.
    case pc::WaitKind::kDiskWrite:
      break;
  }
}

void ScriptedHost::Speaker(uint32_t hz) { (void)hz; }  // the PC's speaker keeps the log

uint8_t CharAt(const pc::Machine& pc, int col, int row) {
  const pc::TextScreen s = pc.ActiveScreen();
  if (col < 1 || row < 1 || col > s.columns || row > s.rows) return 0;
  // Each cell is two bytes, character then attribute. Column 1, row 2 of an 80-column screen is at
  // base + 160.
  return pc.Peek(s.base + static_cast<uint16_t>(((row - 1) * s.columns + col - 1) * 2));
}

uint8_t AttrAt(const pc::Machine& pc, int col, int row) {
  const pc::TextScreen s = pc.ActiveScreen();
  if (col < 1 || row < 1 || col > s.columns || row > s.rows) return 0;
  return pc.Peek(s.base + static_cast<uint16_t>(((row - 1) * s.columns + col - 1) * 2 + 1));
}

std::string RowText(const pc::Machine& pc, int row, int from, int to) {
  std::string text;
  const pc::TextScreen s = pc.ActiveScreen();
  if (row < 1 || row > s.rows) return text;
  from = std::max(from, 1);
  // The end is clamped to the screen, so the default 80 also works on narrower screens.
  to = std::min(to, static_cast<int>(s.columns));
  for (int col = from; col <= to; ++col) text += pc::Cp437Utf8(CharAt(pc, col, row)).view();
  return text;
}

std::string ScreenDump(const pc::Machine& pc) {
  std::string dump;
  const pc::TextScreen s = pc.ActiveScreen();
  for (int row = 1; row <= s.rows; ++row) {
    dump += RowText(pc, row, 1, s.columns);
    dump += '\n';
  }
  return dump;
}

}  // namespace rore::host
