/*
 * Validates an SQZ screen body step by step: header, stream offset, rectangle or kind, the decoded
 * cells, the stated stream length, and a type-3 menu rectangle. It stops at the first failure and
 * puts its message in error. SourceFromBody runs that check, then turns a valid body into a
 * SourceScreen. It reads the menu rectangle that follows the cell stream, resets the body-only
 * header values to a source's defaults, and sizes the layers from the header.
 */
#include "tools/screen_body.h"

namespace rore::tools {
namespace {

using screens::SqzHeader;

std::string Rectangle(const SqzHeader& h) {
  return "rows " + std::to_string(h.y1) + "-" + std::to_string(h.y2) + ", columns " +
         std::to_string(h.x1) + "-" + std::to_string(h.x2);
}

}  // namespace

CheckedScreen CheckScreen(std::span<const uint8_t> body) {
  CheckedScreen c;
  c.header = screens::ReadSqzHeader(body);
  if (!c.header) {
    c.error = "not an SQZ screen of type 3 or 4 (or shorter than its header)";
    return c;
  }
  const SqzHeader& h = *c.header;
  if (h.stream_offset > body.size()) {
    c.error = "its cell stream would start at byte " + std::to_string(h.stream_offset) +
              ", past the end of its " + std::to_string(body.size()) + " bytes";
    return c;
  }
  if (h.IsWindow()) {
    // A window must start at row and column 1 or later, must not be inverted and must end by
    // column 80; for example, columns 3 to 50 give a width of 48.
    if (h.x1 < 1 || h.y1 < 1 || h.x2 < h.x1 || h.y2 < h.y1 || h.x2 > 80) {
      c.error = "its rectangle (" + Rectangle(h) + ") is not on the screen";
      return c;
    }
    c.width = static_cast<uint16_t>(h.x2 - h.x1 + 1);
    c.rows = static_cast<uint16_t>(h.y2 - h.y1 + 1);
  } else {
    const std::optional<uint16_t> count = screens::KindCellCount(h.kind);
    if (!count) {
      c.error = "unknown screen kind " + std::to_string(h.kind);
      return c;
    }
    // Full screens decode as a single row holding all of the kind's cells.
    c.width = *count;
    c.rows = 1;
  }
  const std::span<const uint8_t> stream = body.subspan(h.stream_offset);
  c.decoded = screens::DecodeSqzCells(stream, c.width, c.rows);
  if (c.decoded.overrun) {
    c.error = "a code of its cell stream runs past the end of a row";
  } else if (!c.decoded.complete) {
    c.error = "its cell stream ends before its " + std::to_string(size_t{c.width} * c.rows) +
              " cells are decoded";
  } else if (h.stream_length && *h.stream_length != c.decoded.consumed) {
    c.error = "its header gives a stream of " + std::to_string(*h.stream_length) +
              " bytes, its cells take " + std::to_string(c.decoded.consumed);
  } else if (h.type == screens::kSqzType3 && h.menu_flag &&
             stream.size() - c.decoded.consumed < 4) {
    c.error = "its menu rectangle is missing after the cell stream";
  }
  return c;
}

BodySource SourceFromBody(std::string_view name, std::span<const uint8_t> body) {
  BodySource r;
  const CheckedScreen c = CheckScreen(body);
  if (!c.error.empty()) {
    r.error = c.error;
    return r;
  }
  SourceScreen s;
  s.name = std::string(name);
  s.header = *c.header;
  if (s.header.type == screens::kSqzType3 && s.header.menu_flag) {
    // The bytes come in the order top row, left column, bottom row, right column.
    const std::span<const uint8_t> menu = body.subspan(s.header.stream_offset + c.decoded.consumed, 4);
    s.header.menu_y1 = menu[0];
    s.header.menu_x1 = menu[1];
    s.header.menu_y2 = menu[2];
    s.header.menu_x2 = menu[3];
  }
  // The values a source does not hold take the defaults a source gives them.
  s.header.stream_offset = screens::SqzHeader{}.stream_offset;
  s.header.stream_length.reset();
  // CheckScreen has already rejected inverted rectangles and unknown kinds, the only cases in
  // which LayersOf gives nothing.
  const LayerSize size = *LayersOf(s.header);
  s.width = size.width;
  s.height = size.height;
  s.cells = c.decoded.cells;
  r.screen = std::move(s);
  return r;
}

}  // namespace rore::tools
