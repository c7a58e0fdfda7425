/*
 * Provides the field input unit: a one-line editor drawn through the console, hardware cursor
 * shapes set through the video BIOS, speaker tones, and key and click reads. EditLine draws a
 * shaded field, then loops. On each pass it redraws the text, places and shapes the cursor, reads
 * one key or click and edits its string, until Enter, Tab, Esc or a key with character code 0 ends
 * it. Text goes through WriteField, so bell, backspace, line feed and carriage return bytes show
 * as glyphs poked into video memory instead of acting on the console. InsertMode, LastEditKey,
 * FieldAttr and FieldCharSets carry over from one call to the next.
 */
#include "input/field_input.h"

#include <algorithm>

#include "pc/bios_services.h"
#include "pc/registers.h"

namespace rore::input {
namespace {

constexpr uint8_t kCursorOffBit = 0x20;  // start line bit that hides the cursor
constexpr uint16_t kMonoMode = pc::Console::kMono;
constexpr uint16_t kLastFieldColumn = 79;  // a field that would end past it moves to the next row

// These are the tone and length EditLine uses to refuse a key.
constexpr uint32_t kRefuseHz = 450;
constexpr uint32_t kRefuseMs = 15;

// These are the start and end scan lines passed in CH and CL to the BIOS set-cursor-shape service.
struct CursorShape {
  uint8_t start;
  uint8_t end;
};

// By CursorKind: monochrome (mode 7) and other modes.
constexpr std::array<CursorShape, 4> kMonoShapes{{{kCursorOffBit, 0}, {12, 12}, {11, 12}, {2, 12}}};
// Both tables are indexed by CursorKind; the hidden shape sets the start line's hide bit.
constexpr std::array<CursorShape, 4> kColorShapes{{{kCursorOffBit, 0}, {6, 6}, {6, 7}, {2, 7}}};

// These are bell, backspace, line feed and carriage return: the bytes WriteField must not hand to
// the console.
bool IsConsoleControl(uint8_t ch) { return ch == 0x07 || ch == 0x08 || ch == 0x0A || ch == 0x0D; }

}  // namespace

FieldInput::FieldInput(pc::Machine& pc, pc::Console& console)
    : FieldAttr(console.TextAttr()), pc_(pc), console_(console) {
  // Set 1 allows every byte; set 0 stays empty until a caller such as PickNumber fills it.
  FieldCharSets[1].set();
}

void FieldInput::SetCursorKind(CursorKind kind) {
  const auto index = static_cast<size_t>(kind);
  // A kind outside the table is ignored and the cursor keeps its shape.
  if (index >= kColorShapes.size()) return;
  // Only the mode's low byte decides between the monochrome and colour tables.
  const bool mono = (console_.LastMode() & 0xFF) == kMonoMode;
  const CursorShape shape = mono ? kMonoShapes[index] : kColorShapes[index];
  pc::Registers regs;
  regs.set_ah(pc::bios::video::kSetCursorShape);
  regs.set_ch(shape.start);
  regs.set_cl(shape.end);
  pc_.Intr(pc::bios::kVideoInt, regs);
}

void FieldInput::Tone(uint32_t hz, uint32_t ms) {
  console_.Sound(hz);
  console_.Delay(ms);
  console_.NoSound();
}

bool FieldInput::RefusalTone(uint32_t hz, uint32_t ms) {
  console_.Sound(hz);
  // The tone ends early only when a key arrives within `ms`.
  const bool cut = console_.DelayUntilKey(ms);
  console_.NoSound();
  return cut;
}

void FieldInput::PutGlyph(uint8_t ch) {
  const uint8_t width = console_.WindowRight() - console_.WindowLeft() + 1;
  uint8_t col = console_.WindowLeft() + console_.WhereX() - 1;
  uint8_t row = console_.WindowTop() + console_.WhereY() - 1;
  // Before the window's last column, the glyph goes in the cursor's own cell and the cursor steps
  // right, as a written character would.
  if (console_.WhereX() < width) {
    console_.GotoXY(console_.WhereX() + 1, console_.WhereY());
  } else {
    // The last column of the window: let the console wrap (and scroll) as it
    // does for any character, then put the glyph where that character landed,
    // one row above the cursor.
    console_.Write(" ");
    // When the wrap leaves the cursor on the window's first row, there is no row above to hold the
    // glyph, so nothing is drawn.
    if (console_.WhereY() < 2) return;
    col = console_.WindowRight();
    row = console_.WindowTop() + console_.WhereY() - 2;
  }
  const pc::TextScreen screen = pc_.ActiveScreen();
  if (col < 1 || col > screen.columns || row < 1 || row > screen.rows) return;
  // Each cell is two bytes, character then attribute. For example, row 2, column 3 on an 80-column
  // screen is at ((1*80)+2)*2 = 164.
  const uint16_t offset = static_cast<uint16_t>(((row - 1) * screen.columns + (col - 1)) * 2);
  pc_.Poke(screen.base + offset, ch);
  pc_.Poke(screen.base + static_cast<uint16_t>(offset + 1), console_.TextAttr());
}

void FieldInput::WriteField(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    while (j < text.size() && !IsConsoleControl(static_cast<uint8_t>(text[j]))) ++j;
    if (j > i) console_.Write(text.substr(i, j - i));
    if (j < text.size()) PutGlyph(static_cast<uint8_t>(text[j++]));
    i = j;
  }
}

void FieldInput::WriteShade(uint16_t count) { console_.Write(std::string(count, kFieldShade)); }

std::string FieldInput::EditLine(uint16_t MaxLen, std::string_view prompt, std::string_view start,
                                 uint8_t char_class) {
  // Both the length and the starting text are capped at 255, so a longer start is cut.
  MaxLen = std::min(MaxLen, kMaxText);
  const std::string start_text(start.substr(0, kMaxText));
  std::string text = start_text;
  std::string result;
  LastEditKey = 0;
  bool done = false;
  bool first_key = true;
  const uint8_t caller_attr = console_.TextAttr();
  // A class other than 0 or 1 gives an empty set, which refuses every typed character.
  const std::bitset<256> allowed =
      char_class < FieldCharSets.size() ? FieldCharSets[char_class] : std::bitset<256>{};

  console_.Write(prompt);
  // A field that would reach past column 79 starts on a new line. For example, the cursor at 75
  // with MaxLen 5 gives 80.
  if (console_.WhereX() + MaxLen > kLastFieldColumn) console_.WriteLn();

  console_.SetTextAttr(FieldAttr);
  // These are window coordinates of the field's first cell, taken after the prompt and any line
  // break.
  const uint8_t x = console_.WhereX();
  const uint8_t y = console_.WhereY();
  auto draw_background = [&] {
    console_.GotoXY(x, y);
    WriteShade(MaxLen);
    console_.GotoXY(x, y);
  };
  auto refuse = [&] { RefusalTone(kRefuseHz, kRefuseMs); };
  // Removes the character at pos and shows the freed cell at the end as
  // background again. Past the end there is nothing to remove, and nothing is
  // drawn: in a full field the cell after the text lies outside the field.
  auto delete_at = [&](size_t pos) {
    if (pos > text.size()) return;
    text.erase(pos - 1, 1);
    console_.GotoXY(x, y);
    WriteField(text);
    WriteShade(1);
  };

  draw_background();
  // pos is the 1-based cursor position in the field and ranges from 1 to text.size()+1.
  size_t pos = 1;

  while (!done) {
    console_.GotoXY(x, y);
    WriteField(text);
    if (const size_t col = x + pos - 1; col <= 0xFF) console_.GotoXY(static_cast<uint8_t>(col), y);
    // Once MaxLen characters are in and the cursor stands past them, it is outside the field and
    // is hidden.
    if (pos == size_t{MaxLen} + 1) {
      SetCursorKind(CursorKind::kHidden);
    } else {
      SetCursorKind(InsertMode ? CursorKind::kInsert : CursorKind::kOverwrite);
    }

    const InputEvent input = BiosReadInput();
    if (input.pointer) {
      // The field's first cell on the screen, for a click.
      const int left = console_.WindowLeft() + x - 1;
      const int row = console_.WindowTop() + y - 1;
      const pc::PointerEvent& click = *input.pointer;
      if (click.kind == pc::PointerEvent::Kind::kLeftClick && click.row == row && click.column >= left &&
          click.column < left + MaxLen) {
        // For example, a click on the field's fourth cell while it holds 2 characters gives min(4,
        // 3) = 3.
        pos = std::min<size_t>(click.column - left + 1, text.size() + 1);
        first_key = false;  // typing now goes where the cursor was put
      }
      continue;
    }
    const KeyCode key = input.key;
    // This is recorded before the switch so callers such as PickNumber can tell which key ended
    // the edit.
    LastEditKey = key;
    const uint8_t ch = pc::key::CharCode(key);

    switch (key) {
      case pc::key::kIns:
        InsertMode = !InsertMode;
        break;
      case pc::key::kDel:
        if (!text.empty()) delete_at(pos);
        break;
      case pc::key::kEnter:
        result = text;
        done = true;
        break;
      case pc::key::kBackspace:
        if (pos > 1) {
          --pos;
          delete_at(pos);
        } else {
          refuse();
        }
        break;
      case pc::key::kEsc:
        // Esc discards the edits and redraws the starting text.
        result = start_text;
        done = true;
        console_.GotoXY(x, y);
        WriteField(start_text);
        break;
      case pc::key::kLeft:
        if (pos > 1) --pos;
        break;
      case pc::key::kRight:
        if (pos <= text.size()) ++pos;
        break;
      case pc::key::kHome:
        pos = 1;
        break;
      case pc::key::kEnd:
        pos = text.size() + 1;
        break;
      case pc::key::kTab:
        result = text;
        done = true;
        break;
      default:
        // Any other key whose character code is 0 ends the edit with the text as it stands.
        if (ch == 0) {
          result = text;
          done = true;
        } else if (!allowed.test(ch)) {
          refuse();
        } else {
          // The first key typed replaces the starting text instead of editing it. Any earlier key,
          // even a refused one, clears first_key at the end of the pass.
          if (first_key) {
            text.clear();
            pos = 1;
            draw_background();
          }
          if (InsertMode) {
            // Insert mode refuses a character once the text holds MaxLen.
            if (text.size() < MaxLen) {
              text.insert(pos - 1, 1, static_cast<char>(ch));
              ++pos;
            } else {
              refuse();
            }
          } else if (pos <= MaxLen) {
            if (pos <= text.size()) {
              text[pos - 1] = static_cast<char>(ch);
            } else {
              text.push_back(static_cast<char>(ch));
            }
            ++pos;
          } else {
            refuse();
          }
        }
        break;
    }
    first_key = false;
  }

  // The field is redrawn in the caller's attribute: shade across all MaxLen cells, then the
  // result.
  console_.SetTextAttr(caller_attr);
  draw_background();
  WriteField(result);
  return result;
}

}  // namespace rore::input
