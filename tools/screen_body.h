#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "screens/sqz_format.h"
#include "screens/sqz_stream.h"
#include "tools/screen_source.h"

namespace rore::tools {

// One screen body checked whole: a readable header, a rectangle on the
// screen or a known full-screen kind, and a stream that holds every cell with
// no code crossing a row's end.
struct CheckedScreen {
  std::optional<screens::SqzHeader> header;
  uint16_t width = 0, rows = 0;  // the decoded layout (a full screen: one row of its cells)
  screens::DecodedCells decoded;
  std::string error;  // empty when the screen is whole
};
CheckedScreen CheckScreen(std::span<const uint8_t> body);

// A whole screen body as a source screen named `name`: its header values
// and its cells in layers. `error` says why when the body is not whole.
struct BodySource {
  std::optional<SourceScreen> screen;
  std::string error;
};
BodySource SourceFromBody(std::string_view name, std::span<const uint8_t> body);

}  // namespace rore::tools
