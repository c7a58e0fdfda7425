/*
 * Builds the text left in the shell when the program ends, and the notice shown when the terminal
 * is too small. ClosingText reads the active screen's cells from PC memory, keeps only the
 * character bytes, and converts them from code page 437.
 */
#include "host/terminal_text.h"

#include <vector>

#include "host/cp437.h"

namespace rore::host {

std::string ClosingText(const pc::Machine& pc) {
  const pc::TextScreen screen = pc.ActiveScreen();
  std::vector<uint8_t> cells(size_t{screen.rows} * screen.columns * 2);
  pc.memory().Read(screen.base, cells);
  std::vector<std::string> lines;
  size_t last = 0;  // rows up to here are printed
  for (size_t row = 0; row < screen.rows; ++row) {
    std::string codes;
    for (size_t col = 0; col < screen.columns; ++col) {
      // Each cell is two bytes, character then attribute, so the character of row 1, column 3 on
      // an 80-column screen is at byte (1*80+3)*2 = 166.
      codes += static_cast<char>(cells[(row * screen.columns + col) * 2]);
    }
    std::string text = Cp437ToUtf8(codes);
    // On an all-blank row, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row
    // is erased.
    text.erase(text.find_last_not_of(' ') + 1);  // 00h and FFh are blanks too
    // Blank rows between text rows are kept as empty lines. With text on rows 0 and 2 of 25, last
    // is 3 and the result is "a\n\nb\n".
    if (!text.empty()) last = row + 1;
    lines.push_back(std::move(text));
  }
  std::string out;
  for (size_t row = 0; row < last; ++row) out += lines[row] + "\n";
  return out;
}

std::string SizeNotice(int need_cols, int need_rows, int cols, int rows) {
  return "rorerovi needs a terminal of " + std::to_string(need_cols) + "x" + std::to_string(need_rows) +
         "; this one is " + std::to_string(cols) + "x" + std::to_string(rows) + ". Please make it larger.";
}

}  // namespace rore::host
