#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/screen_source.h"

namespace rore::tools {

// Raw text-mode screen dumps (.bin) as text-mode art editors save them: 80
// cells a row, each its character then its attribute, 160 bytes a row.
inline constexpr size_t kDumpRowBytes = 160;

// The screen as it lies on an 80-column screen: a window at its place in
// rows 1 to its bottom row (blanks in 07h around it), a full screen as the
// rows of its kind.
std::vector<uint8_t> DumpScreen(const SourceScreen& screen);

// A rectangle to cut out of a dump: rows and columns, 1-based, inclusive.
struct DumpRect {
  uint8_t top = 0, left = 0, bottom = 0, right = 0;
};

// A type-4 screen made from a dump: the window `rect` cut out of it, or
// without one the whole dump (a full screen when it has 24, 25, 43, 50 or 66
// rows, else a window of rows 1 to its last). The row mode is the least that
// holds the screen's rows. `error` says why when the dump cannot be used.
struct DumpImport {
  std::optional<SourceScreen> screen;
  std::string error;
};
DumpImport ScreenFromDump(std::span<const uint8_t> dump, std::string_view name,
                          std::optional<DumpRect> rect);

}  // namespace rore::tools
