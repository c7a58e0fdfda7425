// The value picker (PickNumber) on arbitrary keys and bounds.
//
// Input: a profile byte (rig.h); Low, High and Current (words); the cursor's
// column and row; the prompt (a length byte, then its bytes); the keys
// (key_script.h) to the end.
//
// Checks: the result lies within the bounds unless the entry ended with Esc
// (then it is Current) or F10; the caller's text attribute is kept; nothing
// is written outside the screen areas of the PC's memory.
#include <cstdint>
#include <string>

#include "fuzz/key_script.h"
#include "fuzz/rig.h"
#include "input/pick_number.h"

using namespace rore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const pc::Profile profile = fuzz::ProfileFromByte(in.Byte());
  const uint16_t low = in.Word(), high = in.Word(), current = in.Word();
  const uint8_t col = in.Byte() % 80 + 1, row = in.Byte() % 25 + 1;
  const std::string prompt = in.CountedText();

  fuzz::Rig rig(profile);
  input::FieldInput& field = rig.tk->field;
  fuzz::AddKeyScript(rig.host, in.Rest());
  rig.tk->console.GotoXY(col, row);
  fuzz::MemoryGuard guard;
  guard.Arm(rig.pc, fuzz::HeapEnd(profile));
  const uint8_t attr = rig.tk->console.TextAttr();

  uint16_t result = 0;
  try {
    result = input::PickNumber(field, prompt, low, high, current);
  } catch (const host::ScriptExhausted&) {
    guard.Check(rig.pc);
    return 0;
  }
  guard.Check(rig.pc);
  FUZZ_CHECK(rig.tk->console.TextAttr() == attr);
  if (field.LastEditKey == pc::key::kEsc) {
    FUZZ_CHECK(result == current);
  } else if (field.LastEditKey != pc::key::kF10) {
    FUZZ_CHECK(result >= low && result <= high);
  }
  return 0;
}
