#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "input/keyboard.h"
#include "pc/console.h"
#include "pc/machine.h"

namespace rore::input {

// Hardware cursor shapes (INT 10h 01h), each with a monochrome form for video
// mode 7 and a form for the other modes.
enum class CursorKind : uint8_t {
  kHidden = 0,     // CursorOff
  kNormal = 1,     // CursorOn
  kOverwrite = 2,  // typing in overwrite mode
  kInsert = 3,     // typing in insert mode
};

// The field input unit: the line editor with its unit-wide state, the
// hardware cursor shapes, a short tone and the plain BIOS key read.
class FieldInput {
 public:
  // Characters 0B1h: the shade that fills a field's free cells.
  static constexpr char kFieldShade = static_cast<char>(0xB1);
  static constexpr uint16_t kMaxText = 255;

  // The unit's start-up: character set 1 holds every code, set 0 none;
  // FieldAttr is the console's current text attribute.
  FieldInput(pc::Machine& pc, pc::Console& console);

  // Edits a line of at most MaxLen characters at the cursor, after `prompt`,
  // starting from `start`. Class 0 or 1 picks the characters that may be
  // typed from FieldCharSets (any other class allows none). Returns the text
  // on Enter, Tab or any key with character code 0, the starting text on Esc.
  // A left click on the field moves the cursor there (no further than just
  // past the text); other clicks do nothing.
  // The console's text attribute is the same afterwards.
  std::string EditLine(uint16_t MaxLen, std::string_view prompt, std::string_view start,
                       uint8_t char_class);

  void SetCursorKind(CursorKind kind);
  void CursorOn() { SetCursorKind(CursorKind::kNormal); }
  void CursorOff() { SetCursorKind(CursorKind::kHidden); }

  // Sounds `hz` for `ms` milliseconds, then silence.
  void Tone(uint32_t hz, uint32_t ms);
  // A refusal: like Tone, but cut short when another key is waiting, so that
  // typing ahead never waits for refusals; the last one sounds in full.
  // Returns whether it was cut short.
  bool RefusalTone(uint32_t hz, uint32_t ms);

  // Waits for a key through the standard BIOS read (INT 16h 00h), always.
  KeyCode BiosReadKey() { return WaitAndReadKey(pc_, kbd::kRead); }
  // As BiosReadKey, but a click or a wheel step of the attached mouse comes
  // back too.
  InputEvent BiosReadInput() { return WaitForInput(pc_, kbd::kRead, mouse_); }

  // The mouse whose clicks EditLine takes: a click on the field puts the
  // cursor there. Without one, only keys are read.
  void AttachMouse(pc::MouseReader& mouse) { mouse_ = &mouse; }

  pc::Machine& pc() { return pc_; }
  pc::Console& console() { return console_; }

  // Unit-wide state, kept from one edit to the next.
  bool InsertMode = false;
  KeyCode LastEditKey = 0;
  uint8_t FieldAttr = 0x07;
  std::array<std::bitset<256>, 2> FieldCharSets;

 private:
  // Writes field text at the cursor through the console, except that the
  // bytes the console would act on (bell, backspace, line feed, carriage
  // return) are put on the screen as their glyphs.
  void WriteField(std::string_view text);
  void PutGlyph(uint8_t ch);
  void WriteShade(uint16_t count);

  pc::Machine& pc_;
  pc::Console& console_;
  pc::MouseReader* mouse_ = nullptr;
};

}  // namespace rore::input
