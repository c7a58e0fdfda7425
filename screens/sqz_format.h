#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rore::screens {

// The SQZ screen format: a header giving the screen's rectangle and display
// options, followed by a stream of cells in runs, literal blocks and single
// cells.

inline constexpr uint8_t kSqzSignature = 'S';
inline constexpr uint8_t kSqzType3 = 3;
inline constexpr uint8_t kSqzType4 = 4;
inline constexpr size_t kType3HeaderSize = 12;
inline constexpr size_t kType4HeaderSize = 36;

// Byte offsets of the type-4 header.
namespace type4 {
inline constexpr size_t kSignature = 0;
inline constexpr size_t kType = 1;
inline constexpr size_t kStreamOffset = 2;  // word
inline constexpr size_t kStreamLength = 4;  // word; not read when drawing
inline constexpr size_t kGetOffset = 6;     // word
inline constexpr size_t kGetSize = 8;       // word, a multiple of 183
inline constexpr size_t kKind = 21;
inline constexpr size_t kY1 = 22;
inline constexpr size_t kX1 = 23;
inline constexpr size_t kY2 = 24;
inline constexpr size_t kX2 = 25;
inline constexpr size_t kBorder = 26;
inline constexpr size_t kBrightBackgrounds = 27;
inline constexpr size_t kMenuY1 = 28;
inline constexpr size_t kMenuX1 = 29;
inline constexpr size_t kMenuY2 = 30;
inline constexpr size_t kMenuX2 = 31;
inline constexpr size_t kMenuFlag = 32;
inline constexpr size_t kMenuAttr = 33;
inline constexpr size_t kRowCode = 34;
inline constexpr size_t kLast = 35;  // FFh in the screens of this library; not read
}  // namespace type4

// Byte offsets of the type-3 header.
namespace type3 {
inline constexpr size_t kY1 = 2;
inline constexpr size_t kX1 = 3;
inline constexpr size_t kY2 = 4;
inline constexpr size_t kX2 = 5;
inline constexpr size_t kBorder = 6;
inline constexpr size_t kMenuAttr = 7;
inline constexpr size_t kModeValue = 8;
inline constexpr size_t kFlags = 11;  // bit 0: menu flag
}  // namespace type3

// ScreenKind: a window, or a full screen of a number of rows.
namespace kind {
inline constexpr uint8_t kWindow = 0;
inline constexpr uint8_t kFull24 = 1;  // drawn from row 2
inline constexpr uint8_t kFull25 = 2;
inline constexpr uint8_t kFull43 = 3;
inline constexpr uint8_t kFull50 = 4;
inline constexpr uint8_t kFull66 = 6;
}  // namespace kind

// The values SetBlink takes: the CGA mode-control values for 80-column text
// with the display on, blink bit set or clear.
inline constexpr uint8_t kModeBlink = 41;
inline constexpr uint8_t kModeBrightBackgrounds = 9;

inline constexpr uint8_t kRowCode25 = 25;

// Cells a full screen of this kind decodes; nullopt for a window and for a
// kind not in the table.
std::optional<uint16_t> KindCellCount(uint8_t screen_kind);
// Bytes of video memory by which a screen of this kind is drawn lower.
uint16_t KindRowOffset(uint8_t screen_kind, uint16_t row_bytes);
// 43, 50, 60 and 66 count as they are; every other code counts as 25.
uint8_t NormalRowCode(uint8_t row_code);

// A screen's header, in one form for both types.
struct SqzHeader {
  uint8_t type = kSqzType4;
  uint8_t kind = kind::kWindow;
  uint8_t y1 = 1, x1 = 1, y2 = 25, x2 = 80;
  uint8_t border = 0;
  uint8_t blink_mode = kModeBlink;  // what SetBlink gets after a full screen
  bool menu_flag = false;
  uint8_t menu_attr = 0;
  // Type 4: from the header. Type 3: after the stream, read when drawing.
  uint8_t menu_y1 = 0, menu_x1 = 0, menu_y2 = 0, menu_x2 = 0;
  uint8_t row_code = kRowCode25;  // as the header holds it (type 3: 25)
  uint16_t stream_offset = kType4HeaderSize;
  std::optional<uint16_t> stream_length;  // type 4 only

  // (y2 - y1 + 1) * (x2 - x1 + 1) in 16 bits, as the multitasker refresh takes it.
  uint16_t CellCount16() const;
  bool IsWindow() const { return kind == kind::kWindow; }

  friend bool operator==(const SqzHeader&, const SqzHeader&) = default;
};

// Reads the header of a type-3 or type-4 screen; nullopt when the data does
// not start with "S", has another type, or is shorter than its header.
std::optional<SqzHeader> ReadSqzHeader(std::span<const uint8_t> screen);

// A type-4 screen: the header's fields (stream at offset 36, its length in
// bytes 4-5, no GET area, FFh in byte 35), then the stream.
std::vector<uint8_t> MakeType4Screen(const SqzHeader& header, std::span<const uint8_t> stream);

// A type-3 screen: the 12-byte header (mode value from blink_mode as it is),
// the stream, and with the menu flag set the menu rectangle after it.
std::vector<uint8_t> MakeType3Screen(const SqzHeader& header, std::span<const uint8_t> stream);

}  // namespace rore::screens
