#include "hosts/terminal/terminal_text.h"

#include <algorithm>
#include <utility>

#include "pc/cp437.h"

namespace rore::host {
namespace {

// The closest ASCII character of each code page 437 glyph, 20h-7Eh being
// themselves: letters without their accents, arrows as < > ^ v, line drawing
// as | - = +, blocks and shades as #.
constexpr std::string_view kAsciiLow = " oo*****#o#oodd*><|!PS-|^v><L-^v";  // 00h-1Fh
constexpr std::string_view kAsciiHigh =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"   // 80h-9Fh
    "aiounNao?--%%!<>###|++++++|+++++"   // A0h-BFh
    "++++-++++++++=+++++++++++++#####"   // C0h-DFh
    "aBGnEsutOOOd8oen=+><()/~o..vn2# ";  // E0h-FFh
constexpr char kHouseAscii = '^';        // 7Fh
constexpr uint8_t kFirstHigh = 0x80;
constexpr uint8_t kHouse = 0x7F;
static_assert(kAsciiLow.size() == 0x20 && kAsciiHigh.size() == 0x80);

// Glyphs that the terminal's line-drawing set has (ncurses' ACS letters):
// single and double lines alike as its single lines, shades as its
// checkerboard, blocks as its solid block, dots as its bullet. Arrows stay
// ASCII: the DEC line-drawing set has none, and terminals that list ACS
// arrows in terminfo (screen, tmux) show them as a plain "-" or ".".
constexpr std::pair<uint8_t, char> kAcsLetters[] = {
    {0x04, '`'}, {0x07, '~'}, {0x9C, '}'}, {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'}, {0xB3, 'x'}, {0xB4, 'u'},
    {0xB5, 'u'}, {0xB6, 'u'}, {0xB7, 'k'}, {0xB8, 'k'}, {0xB9, 'u'}, {0xBA, 'x'}, {0xBB, 'k'}, {0xBC, 'j'},
    {0xBD, 'j'}, {0xBE, 'j'}, {0xBF, 'k'}, {0xC0, 'm'}, {0xC1, 'v'}, {0xC2, 'w'}, {0xC3, 't'}, {0xC4, 'q'},
    {0xC5, 'n'}, {0xC6, 't'}, {0xC7, 't'}, {0xC8, 'm'}, {0xC9, 'l'}, {0xCA, 'v'}, {0xCB, 'w'}, {0xCC, 't'},
    {0xCD, 'q'}, {0xCE, 'n'}, {0xCF, 'v'}, {0xD0, 'v'}, {0xD1, 'w'}, {0xD2, 'w'}, {0xD3, 'm'}, {0xD4, 'm'},
    {0xD5, 'l'}, {0xD6, 'l'}, {0xD7, 'n'}, {0xD8, 'n'}, {0xD9, 'j'}, {0xDA, 'l'}, {0xDB, '0'}, {0xDC, '0'},
    {0xDD, '0'}, {0xDE, '0'}, {0xDF, '0'}, {0xE3, '{'}, {0xF1, 'g'}, {0xF2, 'z'}, {0xF3, 'y'}, {0xF8, 'f'},
    {0xF9, '~'}, {0xFA, '~'}, {0xFE, '0'},
};

char ClosestAscii(uint8_t code) {
  if (code < kAsciiLow.size()) return kAsciiLow[code];
  if (code == kHouse) return kHouseAscii;
  if (code >= kFirstHigh) return kAsciiHigh[code - kFirstHigh];
  return static_cast<char>(code);
}

}  // namespace

AsciiGlyph AsciiGlyphFor(uint8_t code) {
  AsciiGlyph glyph;
  glyph.ascii = ClosestAscii(code);
  for (const auto& [cp437, letter] : kAcsLetters) {
    if (cp437 == code) glyph.acs = letter;
  }
  return glyph;
}

std::string ClosingText(const pc::Machine& pc, bool utf8) {
  return ClosingText(pc, utf8 ? pc::Charset() : pc::Charset::Named("ANSI_X3.4-1968"));
}

std::string ClosingText(const pc::Machine& pc, const pc::Charset& charset) {
  const pc::TextScreen screen = pc.ActiveScreen();
  std::vector<uint8_t> cells(size_t{screen.rows} * screen.columns * 2);
  pc.memory().Read(screen.base, cells);
  const auto code_at = [&](size_t row, size_t col) { return cells[(row * screen.columns + col) * 2]; };
  std::vector<std::string> lines;
  size_t last = 0;  // rows up to here are printed
  for (size_t row = 0; row < screen.rows; ++row) {
    std::string text;
    for (size_t col = 0; col < screen.columns; ++col) {
      const uint8_t code = code_at(row, col);
      if (charset.utf8()) {
        text += pc::Cp437Utf8(code).view();
      } else if (const std::optional<uint8_t> byte = charset.TextByteFor(pc::kCp437[code])) {
        text += static_cast<char>(*byte);
      } else {
        text += ClosestAscii(code);
      }
    }
    text.erase(text.find_last_not_of(' ') + 1);  // 00h and FFh are blanks too
    if (!text.empty()) last = row + 1;
    lines.push_back(std::move(text));
  }
  // A line longer than the PC's screen went on in the next row; the shell's
  // terminal wraps it where it is as wide as it is. A row ending in text
  // followed by a row that is not blank is such a line: a line that only
  // filled its row leaves a blank row after it (the cursor wrapped before its
  // line break), and frames end and start in line drawing.
  const auto is_drawing = [](uint8_t code) { return code >= 0xB0 && code <= 0xDF; };
  const auto is_blank = [](uint8_t code) { return code == 0x00 || code == ' ' || code == 0xFF; };
  std::string out;
  for (size_t row = 0; row < last; ++row) {
    out += lines[row];
    const uint8_t end = code_at(row, screen.columns - 1);
    const bool wrapped = row + 1 < last && !lines[row + 1].empty() && !is_blank(end) && !is_drawing(end) &&
                         !is_drawing(code_at(row + 1, 0));
    if (!wrapped) out += "\n";
  }
  return out;
}

std::vector<std::string> SizeNotice(std::string_view program, int min_cols, int min_rows, int cols, int rows) {
  const std::string paragraphs[] = {
      std::string(program) + " needs a terminal of at least " + std::to_string(min_cols) + "x" +
          std::to_string(min_rows) + ";",
      "this one is " + std::to_string(cols) + "x" + std::to_string(rows) + ". Make it larger to go on.",
      "Keys typed meanwhile are ignored.",
      "Ctrl+C leaves without saving.",
  };
  std::vector<std::string> lines;
  for (const std::string& paragraph : paragraphs) {
    for (std::string& line : WrapWords(paragraph, cols)) lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> WrapWords(std::string_view text, int width) {
  const size_t room = static_cast<size_t>(std::max(width, 1));
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(at, end - at);
    at = end;
    if (!line.empty() && line.size() + 1 + word.size() > room) lines.push_back(std::exchange(line, {}));
    if (!line.empty()) line += ' ';
    // A word wider than the line is cut where the line ends.
    while (line.size() + word.size() > room) {
      const size_t fits = room - line.size();
      line.append(word.substr(0, fits));
      lines.push_back(std::exchange(line, {}));
      word.remove_prefix(fits);
    }
    line.append(word);
  }
  if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string StripPadding(std::string_view capability) {
  std::string out;
  size_t at = 0;
  while (at < capability.size()) {
    if (capability.substr(at, 2) == "$<") {
      const size_t end = capability.find('>', at);
      const std::string_view delay =
          end == std::string_view::npos ? std::string_view() : capability.substr(at + 2, end - at - 2);
      if (!delay.empty() && delay.find_first_not_of("0123456789.*/") == std::string_view::npos) {
        at = end + 1;
        continue;
      }
    }
    out += capability[at++];
  }
  return out;
}

}  // namespace rore::host
