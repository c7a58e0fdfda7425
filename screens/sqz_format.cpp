/*
 * Converts between the two byte layouts of an SQZ header and one SqzHeader: ReadSqzHeader parses
 * type 4 from fixed offsets and derives what type 3 lacks, while MakeType4Screen and
 * MakeType3Screen lay a header and an encoded stream out as bytes. Words are little-endian
 * throughout.
 */
#include "screens/sqz_format.h"

#include <algorithm>
#include <stdexcept>

namespace rore::screens {
namespace {

uint16_t Word(std::span<const uint8_t> b, size_t at) {
  // Low byte first: bytes 34h 12h read as 1234h.
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

void PutWord(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

constexpr uint16_t kCells24Rows = 80 * 24;
constexpr uint16_t kCells25Rows = 80 * 25;

}  // namespace

std::optional<uint16_t> KindCellCount(uint8_t screen_kind) {
  switch (screen_kind) {
    case kind::kFull24: return kCells24Rows;
    case kind::kFull25: return kCells25Rows;
    case kind::kFull43: return 80 * 43;
    case kind::kFull50: return 80 * 50;
    case kind::kFull66: return 80 * 66;
    default: return std::nullopt;
  }
}

uint16_t KindRowOffset(uint8_t screen_kind, uint16_t row_bytes) {
  // Only a 24-row full screen is moved down, by one row's bytes, so that it is drawn from row 2.
  return screen_kind == kind::kFull24 ? row_bytes : 0;
}

uint8_t NormalRowCode(uint8_t row_code) {
  switch (row_code) {
    case 43:
    case 50:
    case 60:
    case 66: return row_code;
    default: return kRowCode25;
  }
}

// A rectangle of (1,1)-(80,25) gives 25 * 80 = 2000; a product above 65535 keeps only its low 16
// bits.
uint16_t SqzHeader::CellCount16() const {
  // Unsigned 32-bit: two 16-bit factors promoted to int could overflow it
  // (an inverted rectangle gives factors near 65536).
  return static_cast<uint16_t>(uint32_t{static_cast<uint16_t>(y2 - y1 + 1)} *
                               static_cast<uint16_t>(x2 - x1 + 1));
}

std::optional<SqzHeader> ReadSqzHeader(std::span<const uint8_t> screen) {
  if (screen.size() < 2 || screen[0] != kSqzSignature) return std::nullopt;
  SqzHeader h;
  h.type = screen[1];
  if (h.type == kSqzType4) {
    if (screen.size() < kType4HeaderSize) return std::nullopt;
    h.stream_offset = Word(screen, type4::kStreamOffset);
    h.stream_length = Word(screen, type4::kStreamLength);
    h.kind = screen[type4::kKind];
    h.y1 = screen[type4::kY1];
    h.x1 = screen[type4::kX1];
    h.y2 = screen[type4::kY2];
    h.x2 = screen[type4::kX2];
    h.border = screen[type4::kBorder];
    // Zero means blink and any other value means bright backgrounds, so a type-4 header yields
    // only these two mode values.
    h.blink_mode = screen[type4::kBrightBackgrounds] == 0 ? kModeBlink : kModeBrightBackgrounds;
    h.menu_y1 = screen[type4::kMenuY1];
    h.menu_x1 = screen[type4::kMenuX1];
    h.menu_y2 = screen[type4::kMenuY2];
    h.menu_x2 = screen[type4::kMenuX2];
    h.menu_flag = screen[type4::kMenuFlag] != 0;
    h.menu_attr = screen[type4::kMenuAttr];
    h.row_code = screen[type4::kRowCode];
    return h;
  }
  if (h.type == kSqzType3) {
    if (screen.size() < kType3HeaderSize) return std::nullopt;
    // Type 3 has no offset field: its stream starts right after the 12-byte header, and no stream
    // length is set.
    h.stream_offset = kType3HeaderSize;
    h.y1 = screen[type3::kY1];
    h.x1 = screen[type3::kX1];
    h.y2 = screen[type3::kY2];
    h.x2 = screen[type3::kX2];
    h.border = screen[type3::kBorder];
    h.menu_attr = screen[type3::kMenuAttr];
    h.blink_mode = screen[type3::kModeValue];
    h.menu_flag = (screen[type3::kFlags] & 1) != 0;
    h.row_code = kRowCode25;
    const uint16_t cells = h.CellCount16();
    // Type 3 has no kind byte: a rectangle of exactly 1920 cells reads as a 24-row full screen,
    // 2000 cells as a 25-row one, and any other size as a window.
    h.kind = cells == kCells24Rows ? kind::kFull24
             : cells == kCells25Rows ? kind::kFull25
                                     : kind::kWindow;
    return h;
  }
  return std::nullopt;
}

std::vector<uint8_t> MakeType4Screen(const SqzHeader& header, std::span<const uint8_t> stream) {
  // The header and the stream must fit the 16-bit length word together, so the stream is at most
  // 65535 - 36 bytes.
  if (stream.size() > 0xFFFF - kType4HeaderSize) {
    throw std::length_error("cell stream too long for an SQZ screen");
  }
  // Zero-filled, so the GET offset and size and the unnamed bytes before the kind stay 0.
  std::vector<uint8_t> b(kType4HeaderSize + stream.size(), 0);
  b[type4::kSignature] = kSqzSignature;
  b[type4::kType] = kSqzType4;
  PutWord(b, type4::kStreamOffset, static_cast<uint16_t>(kType4HeaderSize));
  PutWord(b, type4::kStreamLength, static_cast<uint16_t>(stream.size()));
  b[type4::kKind] = header.kind;
  b[type4::kY1] = header.y1;
  b[type4::kX1] = header.x1;
  b[type4::kY2] = header.y2;
  b[type4::kX2] = header.x2;
  b[type4::kBorder] = header.border;
  // Any blink_mode other than kModeBlink is written as bright backgrounds.
  b[type4::kBrightBackgrounds] = header.blink_mode == kModeBlink ? 0 : 1;
  b[type4::kMenuY1] = header.menu_y1;
  b[type4::kMenuX1] = header.menu_x1;
  b[type4::kMenuY2] = header.menu_y2;
  b[type4::kMenuX2] = header.menu_x2;
  b[type4::kMenuFlag] = header.menu_flag ? 1 : 0;
  b[type4::kMenuAttr] = header.menu_attr;
  b[type4::kRowCode] = header.row_code;
  b[type4::kLast] = 0xFF;
  std::copy(stream.begin(), stream.end(), b.begin() + kType4HeaderSize);
  return b;
}

std::vector<uint8_t> MakeType3Screen(const SqzHeader& header, std::span<const uint8_t> stream) {
  std::vector<uint8_t> b(kType3HeaderSize, 0);
  // Leaves room for the four menu bytes that may follow the stream.
  b.reserve(kType3HeaderSize + stream.size() + 4);
  b[0] = kSqzSignature;
  b[1] = kSqzType3;
  b[type3::kY1] = header.y1;
  b[type3::kX1] = header.x1;
  b[type3::kY2] = header.y2;
  b[type3::kX2] = header.x2;
  b[type3::kBorder] = header.border;
  b[type3::kMenuAttr] = header.menu_attr;
  b[type3::kModeValue] = header.blink_mode;
  b[type3::kFlags] = header.menu_flag ? 1 : 0;
  b.insert(b.end(), stream.begin(), stream.end());
  if (header.menu_flag) {
    // Written as top, left, bottom, right, the order in which the renderer reads them back after
    // the stream.
    for (const uint8_t v : {header.menu_y1, header.menu_x1, header.menu_y2, header.menu_x2}) {
      b.push_back(v);
    }
  }
  return b;
}

}  // namespace rore::screens
