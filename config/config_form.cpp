#include "config/config_form.h"

#include <array>
#include <string>

#include "config/preview.h"
#include "config/settings_fields.h"
#include "input/pick_number.h"
#include "input/text_utils.h"
#include "pc/key_codes.h"

namespace rore::config {
namespace {

namespace key = pc::key;

constexpr uint8_t kBlinkRow = 3;
constexpr int kColourWidth = 3;
constexpr size_t kColourBlank = 12;  // cells cleared before a new colour is written
constexpr size_t kTextBlank = 30;    // cells cleared before a new text is written
constexpr uint8_t kAnyCharacter = 1;
// The form's error beep: a high tone, then a lower, longer one.
constexpr uint32_t kBeepHighHz = 150;
constexpr uint32_t kBeepHighMs = 100;
constexpr uint32_t kBeepLowHz = 100;
constexpr uint32_t kBeepLowMs = 200;

// One row of the form: the setting it shows and how it is edited.
struct FormField {
  uint8_t row;
  std::string_view help;
  uint16_t ConfigRecord::*colour;  // colour rows
  std::string ConfigRecord::*text;  // text rows
  uint16_t max_length;             // text rows
  bool upper_case;                 // the text is shown and stored in upper case
};

constexpr std::string_view kPrinterHelp1 =
    "ALT-1 Printer string. code<spc>code<spc>code etc,  Do Not Leave Blank.";
constexpr std::string_view kPrinterHelp2 =
    "ALT-2 Printer string. code<spc>code<spc>code etc,  Do Not Leave Blank.";
constexpr std::string_view kPrinterHelp3 =
    "ALT-3 Printer string. code<spc>code<spc>code etc,  Do Not Leave Blank.";

const std::array<FormField, 13> kFields{{
    {3, "Warning Message, Text Not Found etc. This will be Blinking.",
     &ConfigRecord::BlinkWarningColor, nullptr, 0, false},
    {4, "Header and Status foreground color, Normal.", &ConfigRecord::HeaderColor, nullptr, 0,
     false},
    {5, "Header, Status Highlighted color.", &ConfigRecord::HeaderHighlightColor, nullptr, 0,
     false},
    {6, "Status line messages, Printing etc.", &ConfigRecord::MessageColor, nullptr, 0, false},
    {7, "Error Warning color, make it stand out!", &ConfigRecord::ErrorColor, nullptr, 0, false},
    {8, "Normal Text in view window.", &ConfigRecord::NormalTextColor, nullptr, 0, false},
    {9, "Found Text highlight color.", &ConfigRecord::FoundTextColor, nullptr, 0, false},
    {11, "Color of Help Screen display.", &ConfigRecord::HelpColor, nullptr, 0, false},
    {12, "Name of Editor to call. Must be in a \"PATH\" directory", nullptr,
     &ConfigRecord::EditorName, kEditorNameMax, true},
    {13, "Parameters to pass to Editor, if none, enter in one space.", nullptr,
     &ConfigRecord::EditorParams, kEditorParamsMax, true},
    {14, kPrinterHelp1, nullptr, &ConfigRecord::PrinterString1, kPrinterStringMax, false},
    {15, kPrinterHelp2, nullptr, &ConfigRecord::PrinterString2, kPrinterStringMax, false},
    {16, kPrinterHelp3, nullptr, &ConfigRecord::PrinterString3, kPrinterStringMax, false},
}};

const FormField* FieldOfRow(uint8_t row) {
  for (const FormField& field : kFields) {
    if (field.row == row) return &field;
  }
  return nullptr;
}

// A colour as the form shows it: BlinkWarningColor without its blink bit.
uint16_t ShownColour(const FormField& field, const ConfigRecord& settings) {
  return config::ShownColour(settings.*field.colour, field.row == kBlinkRow);
}

}  // namespace

ConfigForm::ConfigForm(Toolkit& toolkit, ProgramState& state) : tk_(toolkit), state_(state) {}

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
  for (const FormField& field : kFields) {
    if (field.colour != nullptr) {
      CursorToRow(field.row);
      tk_.console.WriteNumber(ShownColour(field, base), kColourWidth);
    } else {
      if (field.upper_case) input::UpperCaseString(base.*field.text);
      WriteSettingText(field.row, base.*field.text);
    }
  }
}

void ConfigForm::ShowFieldHelp(uint8_t row) {
  const FormField* field = FieldOfRow(row);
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
  const FormField* field = FieldOfRow(row);
  if (field == nullptr) return;
  if (field->colour != nullptr) {
    EditColourRow(row);
  } else {
    EditTextRow(row);
  }
}

void ConfigForm::EditColourRow(uint8_t row) {
  const FormField& field = *FieldOfRow(row);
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
  stored = StoredColour(stored, row == kBlinkRow);
  CursorToRow(row);
  if (stored != state_.BaseSettings.*field.colour) state_.SettingsChanged = true;
}

void ConfigForm::EditTextRow(uint8_t row) {
  const FormField& field = *FieldOfRow(row);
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

}  // namespace rore::config
