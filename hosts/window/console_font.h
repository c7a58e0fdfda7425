#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

// The PC's character set drawn by a Linux console font (PSF1 or PSF2, plain
// or gzipped): each code page 437 code gets the font's glyph for the Unicode
// character that code shows.
namespace rore::host {

// 256 glyphs, 8 dots wide, `height` rows each; one byte a row, bit 7 leftmost.
struct Cp437Font {
  int height = 0;
  std::vector<uint8_t> rows;  // 256 * height bytes

  std::span<const uint8_t> Glyph(uint8_t code) const {
    return std::span<const uint8_t>(rows).subspan(size_t{code} * static_cast<size_t>(height),
                                                  static_cast<size_t>(height));
  }
};

// A console font as its file holds it: glyphs in the font's own order and
// the Unicode characters each one shows.
struct PsfFont {
  int height = 0;
  uint32_t count = 0;
  std::vector<uint8_t> glyphs;                   // count * height bytes
  std::unordered_map<char32_t, uint32_t> table;  // character -> glyph; empty without a table

  std::optional<std::span<const uint8_t>> GlyphOf(char32_t cp) const;
};

// Parses a PSF1 or PSF2 font (not compressed). Empty with a reason in
// `error` for anything that is not a whole PSF font 8 dots wide.
std::optional<PsfFont> ParsePsf(std::span<const uint8_t> bytes, std::string& error);

// Reads and parses a .psf or .psf.gz file.
std::optional<PsfFont> LoadPsf(const std::string& path, std::string& error);

// The code page: each code gets the glyph of its character from the first of
// `fonts` (all of one height) that has it, then U+FFFD's, then a blank. A
// font without a Unicode table holds its glyphs in code page order.
Cp437Font PickCp437(std::span<const PsfFont> fonts);

// The three cell heights the PC's cards use: 8 (CGA, 43/50 rows), 14 (EGA,
// MDA, Hercules) and 16 (VGA, MCGA).
struct FontSet {
  Cp437Font font8, font14, font16;
  const Cp437Font& ForHeight(int height) const;
};

// Where the console fonts lie unless RORE_FONT_DIR names another folder.
inline constexpr const char* kConsoleFontDir = "/usr/share/consolefonts";
// The Debian package that ships them.
inline constexpr const char* kConsoleFontPackage = "console-setup-linux";

// Loads the VGA-style console fonts of the three heights from `dir`. Empty
// with a one-line reason (naming the package to install) when one is missing.
std::optional<FontSet> LoadConsoleFonts(const std::string& dir, std::string& error);

}  // namespace rore::host
