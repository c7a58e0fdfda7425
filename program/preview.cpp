/*
 * Paints a mock-up of the reader's screen over the "display" library frame, each part in the
 * colour setting it stands for, so the chosen colours can be judged on the form. The lines are
 * built from code page 437 characters and written straight into the cells. The window is pushed
 * before painting and popped after a key, which brings the form back.
 */
#include "program/preview.h"

#include <array>
#include <string>

#include "program/settings.h"
#include "input/text_utils.h"

namespace rore::program {
namespace {

// Code page 437 characters of the mock-up.
constexpr char kMenuMark = '\xF0';   // three horizontal bars
constexpr char kTeeRight = '\xC3';   // left end of the status line
constexpr char kTeeLeft = '\xB4';    // right end of the status line
constexpr char kVertical = '\xB3';
constexpr char kDot = '\xF9';
constexpr char kArrowUp = '\x18';
constexpr char kArrowDown = '\x19';

// The title row's labels; the numbers beside them are painted separately at columns 41 and 68 of
// row 2.
std::string TitleLine() {
  std::string s = "  ";
  s += kMenuMark;
  s += "The Tovar Lister 2.0";
  s += kMenuMark;
  s += std::string(5, ' ') + "Top Line:" + std::string(14, ' ') + "Total Lines:" +
       std::string(14, ' ');
  return s;
}

std::string FileLine() {
  return std::string(3, ' ') + "File:" + std::string(44, ' ') + "Print Mode:" +
         std::string(15, ' ');
}

// The status row; its "S" and "p" highlights at columns 60 and 68 are painted over it afterwards.
std::string StatusLine() {
  std::string s;
  s += kTeeRight;
  s += std::string(2, kDot);
  s += kArrowUp;
  s += kArrowDown;
  s += kDot;
  s += "< Normal Status Color >J:Jump";
  s += std::string(2, kDot);
  s += "Esc:Quit";
  s += std::string(7, kDot);
  s += kVertical;
  s += "Case: ";
  s += kVertical;
  s += "Print: ";
  s += kVertical;
  s += kDot;
  s += "F1:Help";
  s += kDot;
  s += kTeeLeft;
  return s;
}

// Only the low byte becomes the attribute: 0x0102 gives 0x02.
uint8_t Attr(uint16_t colour) { return static_cast<uint8_t>(colour & 0xFF); }

}  // namespace

void ShowPreview(toolkit::Toolkit& tk, ProgramState& state) {
  tk.field.CursorOff();
  // The mock-up reads BaseSettings, so it is brought up to date first, or a changed setting would
  // not show.
  if (state.SettingsChanged) SyncBaseSettings(state);
  tk.windows.PushWindow(1, 1, 80, 25);
  tk.PopLibMem("display");

  const ConfigRecord& s = state.BaseSettings;
  auto paint = [&tk](std::string_view text, uint8_t col, uint8_t row, uint16_t colour) {
    tk.direct.WriteAt(text, col, row, Attr(colour));
  };
  // Order matters: later writes cover earlier cells, so each highlight follows the line it sits
  // in.
  paint(StatusLine(), 2, 12, s.HeaderColor);
  paint("S", 60, 12, s.HeaderHighlightColor);
  paint("p", 68, 12, s.HeaderHighlightColor);
  paint(TitleLine(), 2, 2, s.HeaderColor);
  paint(FileLine(), 2, 3, s.HeaderColor);
  paint("FileName", 11, 3, s.HeaderHighlightColor);
  paint("127", 41, 2, s.HeaderHighlightColor);
  paint("3252", 68, 2, s.HeaderHighlightColor);
  paint("NORMAL    ", 68, 3, s.HeaderHighlightColor);
  paint(" Error Warning Color       ", 2, 11, s.ErrorColor);
  paint(" Message Color            ", 29, 11, s.MessageColor);
  paint(" Blinking Status Color   ", 55, 11, s.BlinkWarningColor);
  const std::string normal_text = input::PadRight("    Normal Text Color", ' ', 39);
  // Rows 4 to 10: normal text in columns 3 to 41, help text in columns 41 to 78.
  for (uint8_t row = 4; row <= 10; ++row) paint(normal_text, 3, row, s.NormalTextColor);
  const std::string help_text = input::PadRight("        Help Screen Text Color", ' ', 38);
  for (uint8_t row = 4; row <= 10; ++row) paint(help_text, 41, row, s.HelpColor);
  // Painted last, so this sample lies over the normal-text block on row 7.
  paint(" Highlighted Found Text: Find/Next ", 4, 7, s.FoundTextColor);

  // After any key the pop restores the form under the window.
  tk.WaitAndSwallowKeys();
  tk.windows.PopWindow();
  tk.field.CursorOn();
}

}  // namespace rore::program
