#pragma once
#include <cstdint>
#include <string_view>

#include "program/program_state.h"
#include "toolkit/toolkit.h"

namespace rore::program {

// The configuration form: the "cfgmain" screen with the settings in its value
// column, a help line for the current row, and a key loop that moves between
// the thirteen rows, edits them, opens the help screen, the colour chart and
// the preview, and ends on End.
class ConfigForm {
 public:
  static constexpr uint8_t kValueColumn = 39;
  static constexpr uint8_t kFormAttr = 0x02;  // green on black: the values
  static constexpr uint8_t kFirstRow = 3;
  static constexpr uint8_t kLastRow = 16;
  static constexpr uint8_t kHeadingRow = 10;  // "Commands:", never current
  static constexpr uint8_t kHelpRow = 21;
  static constexpr uint8_t kHelpColumn = 3;
  static constexpr uint8_t kHelpWidth = 75;
  static constexpr uint8_t kHelpAttr = 0x70;  // black on light grey

  ConfigForm(toolkit::Toolkit& toolkit, ProgramState& state);

  // Shows the form and runs its loop until End is pressed.
  void RunConfigForm();
  // Writes the value column from BaseSettings, upper-casing its editor name
  // and parameters in place.
  void PaintFormValues();
  // Writes the help line of `row` (nothing for a row without one).
  void ShowFieldHelp(uint8_t row);
  // The form's refusal: 150 Hz for 100 ms, then 100 Hz for 200 ms.
  void ErrorBeep();

  uint8_t FormRow() const { return form_row_; }

 private:
  void MoveDown();
  void MoveUp();
  void EditRow(uint8_t row);
  void EditColourRow(uint8_t row);
  void EditTextRow(uint8_t row);
  // Shows a library screen over the form until a key is pressed.
  void ShowLibraryWindow(std::string_view name);
  // Writes a setting's text at (kValueColumn, row) in the current text
  // attribute, every byte as its glyph.
  void WriteSettingText(uint8_t row, std::string_view text);
  void CursorToRow(uint8_t row);

  toolkit::Toolkit& tk_;
  ProgramState& state_;
  uint8_t form_row_ = kFirstRow;
};

}  // namespace rore::program
