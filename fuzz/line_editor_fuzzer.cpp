// The line editor (EditLine) on arbitrary keys, fields and places.
//
// Input: a profile byte (rig.h); a flags byte (bit 0 insert mode, bit 1 the
// digits-only class 0 filled as the picker fills it, bits 2-7 the character
// class when above 1); MaxLen (a word); the cursor's column and row; the
// prompt and the starting text (each a length byte, then its bytes); the keys
// (key_script.h) to the end.
//
// Checks: Esc gives the starting text; no result is longer than the field or
// the starting text; every character of a changed result was typable or came
// from the starting text; the caller's text attribute is kept; nothing is
// written outside the screen areas of the PC's memory.
#include <algorithm>
#include <bitset>
#include <cstdint>
#include <string>

#include "fuzz/key_script.h"
#include "fuzz/rig.h"

using namespace rore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const pc::Profile profile = fuzz::ProfileFromByte(in.Byte());
  const uint8_t flags = in.Byte();
  const uint16_t max_len = in.Word();
  const uint8_t col = in.Byte() % 80 + 1, row = in.Byte() % 25 + 1;
  const std::string prompt = in.CountedText();
  const std::string start = in.CountedText();

  fuzz::Rig rig(profile);
  input::FieldInput& field = rig.tk->field;
  fuzz::AddKeyScript(rig.host, in.Rest());
  field.InsertMode = (flags & 1) != 0;
  if (flags & 2) {
    for (char d = '0'; d <= '9'; ++d) field.FieldCharSets[0].set(static_cast<uint8_t>(d));
  }
  const uint8_t char_class = (flags >> 2) <= 1 ? (flags >> 2) : static_cast<uint8_t>(flags >> 2);
  rig.tk->console.SetTextAttr(static_cast<uint8_t>(flags ^ 0x5A));
  rig.tk->console.GotoXY(col, row);
  fuzz::MemoryGuard guard;
  guard.Arm(rig.pc, fuzz::HeapEnd(profile));
  const uint8_t attr = rig.tk->console.TextAttr();
  const std::bitset<256> allowed =
      char_class <= 1 ? field.FieldCharSets[char_class] : std::bitset<256>{};

  std::string result;
  try {
    result = field.EditLine(max_len, prompt, start, char_class);
  } catch (const host::ScriptExhausted&) {
    guard.Check(rig.pc);
    return 0;
  }
  guard.Check(rig.pc);
  FUZZ_CHECK(rig.tk->console.TextAttr() == attr);
  const std::string start_text = start.substr(0, input::FieldInput::kMaxText);
  if (field.LastEditKey == pc::key::kEsc) FUZZ_CHECK(result == start_text);
  const size_t field_len = std::min<size_t>(max_len, input::FieldInput::kMaxText);
  FUZZ_CHECK(result.size() <= std::max(field_len, start_text.size()));
  if (result != start_text) {
    for (char c : result) {
      FUZZ_CHECK(allowed.test(static_cast<uint8_t>(c)) || start_text.find(c) != std::string::npos);
    }
  }
  return 0;
}
