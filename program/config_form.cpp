#include "program/config_form.h"

#include <array>
#include <string>

#include "program/preview.h"
#include "program/settings_fields.h"
#include "input/pick_number.h"
#include "input/text_utils.h"
#include "pc/key_codes.h"

namespace rore::program {
namespace {

namespace key = pc::key;

constexpr int kColourWidth = 3;
constexpr size_t kColourBlank = 12;  // cells cleared before a new colour is written
constexpr size_t kTextBlank = 30;    // cells cleared before a new text is written
constexpr uint8_t kAnyCharacter = 1;
// The form's error beep: a high tone, then a lower, longer one.
constexpr uint32_t kBeepHighHz = 150;
constexpr uint32_t kBeepHighMs = 100;
constexpr uint32_t kBeepLowHz = 100;
constexpr uint32_t kBeepLowMs = 200;

}  // namespace

ConfigForm::ConfigForm(toolkit::Toolkit& toolkit, ProgramState& state) : tk_(toolkit), state_(state) {}

void ConfigForm::RunConfigForm() {
  form_row_ = kFirstRow;
  tk_.console.ClrScr();
  tk_.PopLibMem("cfgmain");
  PaintFormValues();
  CursorToRow(form_row_);
  while (!state_.FormDone) {
    ShowFieldHelp(form_row_);
    switch (tk_.keyboard.ReadKeyCode()) {
      case key::kDown:
      case key::kPad2:
      case key::kGreyDown:
        MoveDown();
        break;
      case key::kUp:
      case key::kPad8:
      case key::kGreyUp:
        MoveUp();
        break;
      case key::kEnter:
      case key::kF9:
        EditRow(form_row_);
        break;
      case key::kF1:
        ShowLibraryWindow("HlpScrn");
        break;
      case key::kF2:
        ShowLibraryWindow("atrcht");
        break;
      case key::kF5:
        ShowPreview(tk_, state_);
        break;
      case key::kEnd:
      case key::kPad1:
      case key::kGreyEnd:
        state_.FormDone = true;
        break;
      default:
        ErrorBeep();
        break;
    }
  }
}

void ConfigForm::PaintFormValues() {
  tk_.console.SetTextAttr(kFormAttr);
  ConfigRecord& base = state_.BaseSettings;
  for (const SettingField& field : SettingFields()) {
    if (field.colour != nullptr) {
      CursorToRow(field.form_row);
      tk_.console.WriteNumber(ShownColour(field, base), kColourWidth);
    } else {
      if (field.upper_case) input::UpperCaseString(base.*field.text);
      WriteSettingText(field.form_row, base.*field.text);
    }
  }
}

void ConfigForm::ShowFieldHelp(uint8_t row) {
  const SettingField* field = FieldOfRow(row);
  if (field == nullptr) return;
  tk_.direct.WriteAt(input::PadRight(field->help, ' ', kHelpWidth), kHelpColumn, kHelpRow,
                     kHelpAttr);
}

void ConfigForm::ErrorBeep() {
  if (tk_.field.RefusalTone(kBeepHighHz, kBeepHighMs)) return;
  tk_.field.RefusalTone(kBeepLowHz, kBeepLowMs);
}

void ConfigForm::MoveDown() {
  ++form_row_;
  if (form_row_ == kHeadingRow) form_row_ = kHeadingRow + 1;
  if (form_row_ > kLastRow) form_row_ = kFirstRow;
  CursorToRow(form_row_);
}

void ConfigForm::MoveUp() {
  --form_row_;
  if (form_row_ == kHeadingRow) form_row_ = kHeadingRow - 1;
  if (form_row_ < kFirstRow) form_row_ = kLastRow;
  CursorToRow(form_row_);
}

void ConfigForm::EditRow(uint8_t row) {
  const SettingField* field = FieldOfRow(row);
  if (field == nullptr) return;
  if (field->colour != nullptr) {
    EditColourRow(row);
  } else {
    EditTextRow(row);
  }
}

void ConfigForm::EditColourRow(uint8_t row) {
  const SettingField& field = *FieldOfRow(row);
  tk_.console.SetTextAttr(kFormAttr);
  // The edit starts from the value the row shows, so that Esc keeps it even
  // after an earlier edit of the row.
  const uint16_t chosen = input::PickNumber(tk_.field, "", kLowestColour, kHighestColour,
                                            ShownColour(field, state_.EditSettings));
  uint16_t& stored = state_.EditSettings.*field.colour;
  stored = chosen;
  CursorToRow(row);
  tk_.console.Write(std::string(kColourBlank, ' '));
  CursorToRow(row);
  tk_.console.WriteNumber(stored, kColourWidth);
  stored = StoredColour(stored, field.blink);
  CursorToRow(row);
  if (stored != state_.BaseSettings.*field.colour) state_.SettingsChanged = true;
}

void ConfigForm::EditTextRow(uint8_t row) {
  const SettingField& field = *FieldOfRow(row);
  tk_.console.SetTextAttr(kFormAttr);
  // The edit starts from the text the row shows (upper-cased where the row
  // shows it so), so that Esc keeps it even after an earlier edit of the row.
  std::string shown = state_.EditSettings.*field.text;
  if (field.upper_case) input::UpperCaseString(shown);
  std::string text = tk_.field.EditLine(field.max_length, "", shown, kAnyCharacter);
  std::string& stored = state_.EditSettings.*field.text;
  stored = text.substr(0, field.max_length);
  CursorToRow(row);
  tk_.console.Write(std::string(kTextBlank, ' '));
  if (field.upper_case) input::UpperCaseString(stored);
  WriteSettingText(row, stored);
  CursorToRow(row);
  if (stored != state_.BaseSettings.*field.text) state_.SettingsChanged = true;
}

void ConfigForm::ShowLibraryWindow(std::string_view name) {
  tk_.field.CursorOff();
  tk_.windows.PushWindow(1, 1, 80, 25);
  tk_.PopLibMem(name);
  tk_.WaitAndSwallowKeys();
  tk_.windows.PopWindow();
  tk_.field.CursorOn();
}

void ConfigForm::WriteSettingText(uint8_t row, std::string_view text) {
  // Straight into the cells, not through the console: a setting may hold a
  // byte the console would act on (bell, backspace, line feed, carriage
  // return), and each byte must show as its glyph in its own place.
  tk_.direct.WriteAt(text, kValueColumn, row, tk_.console.TextAttr());
}

void ConfigForm::CursorToRow(uint8_t row) { tk_.console.GotoXY(kValueColumn, row); }

}  // namespace rore::program
