#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screens/screen_image.h"
#include "screens/sqz_format.h"

namespace rore::tools {

// A screen as a screen source file describes it: its library name, its SQZ
// header values and its cells, row after row. A window's layers are its
// rectangle; a full screen's are 80 columns by the rows of its kind.
struct SourceScreen {
  std::string name;  // upper case, 1 to 8 characters
  screens::SqzHeader header;
  uint16_t width = 0, height = 0;
  std::vector<screens::Cell> cells;

  friend bool operator==(const SourceScreen&, const SourceScreen&) = default;
};

// The size of the layers a header asks for; nullopt for a full-screen kind
// not in the table.
struct LayerSize {
  uint16_t width = 0, height = 0;
};
std::optional<LayerSize> LayersOf(const screens::SqzHeader& header);

// Where a source went wrong: 1-based line and column (in characters).
struct SourceError {
  size_t line = 0, column = 0;
  std::string message;
};

struct SourceParse {
  std::vector<SourceScreen> screens;  // empty when there is an error
  std::vector<size_t> lines;          // the line each screen starts on
  std::optional<SourceError> error;
};

// Reads every screen of a source file. The first fault ends the reading.
SourceParse ParseScreenSource(std::string_view text);

// The source text of one screen: every header value, a legend of the
// attributes it uses, the text layer and the attribute layer.
std::string WriteScreenSource(const SourceScreen& screen);

// The screen as an SQZ screen of its type: header and a shortest encoding of
// its cells (row by row for a window); a type-3 screen with its menu on keeps
// its menu rectangle after the stream.
std::vector<uint8_t> EncodeSourceScreen(const SourceScreen& screen);

// The character a text layer shows for a code page 437 code, as UTF-8. 00h
// and FFh, which the PC shows as blanks like 20h, have glyphs of their own
// (U+2400 and U+2423) so that every cell reads back exactly.
std::string_view TextGlyph(uint8_t code);

}  // namespace rore::tools
