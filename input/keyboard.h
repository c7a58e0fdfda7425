#pragma once
#include <cstdint>
#include <optional>

#include "pc/bios_services.h"
#include "pc/key_codes.h"
#include "pc/machine.h"
#include "pc/mouse_reader.h"

namespace rore::input {

using pc::key::KeyCode;

// The BIOS keyboard services (INT 16h) this unit calls. A read service's
// key-available test is the service number plus one.
namespace kbd = pc::bios::keyboard;

// Waits until the test that belongs to `read_service` finds a key, handing
// control to the host meanwhile, then removes the key from the BIOS buffer
// through `read_service` and returns it.
KeyCode WaitAndReadKey(pc::Machine& pc, uint8_t read_service);

// A key, or a click or wheel step of the mouse.
struct InputEvent {
  KeyCode key = 0;                         // when there is no pointer event
  std::optional<pc::PointerEvent> pointer;
};

// As WaitAndReadKey, but a click or a wheel step that `mouse` reads comes
// back too (a key that waits comes first). Without a mouse, or with no driver
// installed, it is WaitAndReadKey.
InputEvent WaitForInput(pc::Machine& pc, uint8_t read_service, pc::MouseReader* mouse);

// The keyboard unit: whole-key reads through the enhanced BIOS services when
// the BIOS has them, otherwise through the standard ones. The choice is made
// once, by InitKeyboard; a read costs no test afterwards.
class KeyboardUnit {
 public:
  // Selects the enhanced read until InitKeyboard has run.
  explicit KeyboardUnit(pc::Machine& pc) : pc_(pc) {}

  // The unit's start-up: keeps the enhanced read when DetectEnhancedKeyboard
  // finds the enhanced services, else switches to the standard read.
  void InitKeyboard();

  // Flips Num Lock in 0040:0017 and checks that INT 16h 12h follows the flag
  // byte; the flag byte is left as it was found.
  bool DetectEnhancedKeyboard();

  // Waits for a key and returns it: scan code high, character code low.
  KeyCode ReadKeyCode() { return WaitAndReadKey(pc_, read_service_); }
  // Waits for a key or, when `mouse` has a driver, a click or wheel step.
  InputEvent ReadInput(pc::MouseReader& mouse) { return WaitForInput(pc_, read_service_, &mouse); }

  // kbd::kEnhancedRead or kbd::kRead.
  uint8_t ReadService() const { return read_service_; }

 private:
  pc::Machine& pc_;
  uint8_t read_service_ = kbd::kEnhancedRead;
};

}  // namespace rore::input
