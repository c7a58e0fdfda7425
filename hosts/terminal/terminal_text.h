#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/charset.h"
#include "pc/machine.h"

namespace rore::host {

// A code page 437 glyph on a terminal whose locale is not UTF-8, where no byte
// above 7Fh may be sent.
struct AsciiGlyph {
  char acs = 0;      // the letter of the terminal's line-drawing set (ncurses' ACS) that draws it, or 0
  char ascii = ' ';  // the closest ASCII character, for a terminal without that ACS glyph
};
AsciiGlyph AsciiGlyphFor(uint8_t code);

// What the PC's screen shows at the end, for the shell: the rows from the top
// down to the last one that is not blank, without trailing blanks, each
// ending in a line break; a line the PC's screen wrapped (text to its last
// column, text again at the start of the next row) is one line again. As
// UTF-8, or as the closest ASCII when `utf8` is false. Empty when the screen
// is blank.
std::string ClosingText(const pc::Machine& pc, bool utf8 = true);
// The same in the locale's `charset`: a glyph it has as its text, others as
// the closest ASCII.
std::string ClosingText(const pc::Machine& pc, const pc::Charset& charset);

// What the terminal shows while it is smaller than `min_cols` x `min_rows`:
// a few short lines, the way to leave among them, wrapped by words to the
// terminal's `cols`.
std::vector<std::string> SizeNotice(std::string_view program, int min_cols, int min_rows, int cols, int rows);

// `text` (ASCII) in lines of at most `width` characters, broken between
// words; a word longer than a line is cut. Blanks between words are one.
std::vector<std::string> WrapWords(std::string_view text, int width);

// The exit code of a run left from the size notice with Ctrl+C.
inline constexpr int kLeftAtNoticeExitCode = 130;

// A terminfo string without its "$<...>" padding delays, which only slow
// hardware terminals needed and which must never reach a terminal as text.
std::string StripPadding(std::string_view capability);

}  // namespace rore::host
