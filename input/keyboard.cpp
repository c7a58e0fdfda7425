/*
 * Reads keys through BIOS INT 16h, using a read service chosen once. WaitForInput calls the
 * key-available test, which is the read service plus one. While the zero flag says no key is
 * waiting, it returns any click the mouse reports or yields to the host. Once a key waits, the
 * read service removes and returns it. KeyboardUnit starts on the enhanced read, and InitKeyboard
 * falls back to the standard one when the Num Lock test fails.
 */
#include "input/keyboard.h"

#include "pc/bios_data_area.h"
#include "pc/bios_services.h"
#include "pc/registers.h"

namespace rore::input {

KeyCode WaitAndReadKey(pc::Machine& pc, uint8_t read_service) {
  return WaitForInput(pc, read_service, nullptr).key;
}

InputEvent WaitForInput(pc::Machine& pc, uint8_t read_service, pc::MouseReader* mouse) {
  const bool pointing = mouse != nullptr && mouse->Installed();
  for (;;) {
    pc::Registers test;
    test.set_ah(static_cast<uint8_t>(read_service + 1));
    pc.Intr(pc::bios::kKeyboardInt, test);
    // A clear zero flag from the test means a key is in the BIOS buffer.
    if (!test.zero) break;  // a key is waiting
    if (pointing) {
      if (std::optional<pc::PointerEvent> event = mouse->ReadPointer()) return {0, event};
    }
    // The host comes back when a key arrives or, having fed the mouse, for
    // the driver to be read again.
    pc.Wait(pc::WaitKind::kKeyRead, 0);
  }
  pc::Registers read;
  read.set_ah(read_service);
  pc.Intr(pc::bios::kKeyboardInt, read);
  return {read.ax, std::nullopt};
}

void KeyboardUnit::InitKeyboard() {
  if (!DetectEnhancedKeyboard()) read_service_ = kbd::kRead;
}

bool KeyboardUnit::DetectEnhancedKeyboard() {
  const pc::FarPtr flags = pc::bda::At(pc::bda::kKeyboardFlags);
  auto extended_status = [this] {
    pc::Registers regs;
    regs.set_ah(kbd::kExtendedShift);
    pc_.Intr(pc::bios::kKeyboardInt, regs);
    return regs.al();
  };

  // An extended status that does not match the flag byte even before the flip means the enhanced
  // services are absent.
  if (extended_status() != pc_.Peek(flags)) return false;
  // Flipping Num Lock directly in the flag byte and reading the status again shows whether the
  // service reports that byte; the second flip puts it back.
  pc_.Poke(flags, pc_.Peek(flags) ^ pc::bda::kNumLockBit);
  const bool enhanced = extended_status() == pc_.Peek(flags);
  pc_.Poke(flags, pc_.Peek(flags) ^ pc::bda::kNumLockBit);
  return enhanced;
}

}  // namespace rore::input
