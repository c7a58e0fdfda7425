/*
 * Chooses and sets the display's text row count, blink mode and border colour according to the
 * adapter class that Video reports. AdjustScreenRows reads the current rows from the BIOS data
 * area and the maximum rows from the adapter class. It looks both up in RowModeTable through
 * RowModeSwitch and passes the result to SetScreenRows, which re-enters the console's last text
 * mode with or without the 8x8 font. SetBlink and SetBorderColor reach the hardware either through
 * mode-control ports or through the video interrupt, depending on the class.
 */
#include "video/text_rows.h"

#include <vector>

#include "pc/bios_data_area.h"
#include "pc/bios_services.h"
#include "pc/registers.h"

namespace rore::video {
namespace {

using pc::bios::kVideoInt;
namespace service = pc::bios::video;

constexpr uint8_t kNormalRows = 25;
constexpr uint8_t kBrightBackgrounds = 9;  // mode-control value: 80 columns, display on, no blink
constexpr uint8_t kFullScreen24 = 1;       // ScreenKind of the 24-row full screen
constexpr uint16_t kBlankCell = 0x0720;

}  // namespace

// Scans the table for the first exact match on all four keys. For example, a screen that is not
// tall, with 25 rows current, a maximum of 50 and row code 43, switches to 50.
uint8_t RowModeSwitch(bool tall, uint8_t current, uint8_t max, uint8_t row_code) {
  for (const RowModeEntry& e : RowModeTable) {
    if (e.Tall == (tall ? 1 : 0) && e.CurrentRows == current && e.MaxRows == max &&
        e.RowCode == row_code) {
      return e.SwitchTo;
    }
  }
  return 0;
}

TextRows::TextRows(Video& video, pc::Console& console) : video_(video), console_(console) {}

uint8_t TextRows::CurrentRows() {
  // The BIOS byte holds the row count minus one, so 42 gives 43 rows; any value of 25 or less is
  // read as 25.
  const uint8_t rows_minus_one = video_.pc().Peek(pc::bda::At(pc::bda::kRowsMinusOne));
  return rows_minus_one > kNormalRows ? rows_minus_one + 1 : kNormalRows;
}

uint8_t TextRows::MaxScreenRows() {
  switch (video_.AdapterClass()) {
    case kEga: return 43;
    case kVga:
    case kMcga: return 50;
    default: return kNormalRows;
  }
}

void TextRows::AdjustScreenRows(uint8_t bottom_row, uint8_t row_code) {
  // A screen counts as tall when its bottom row lies below row 25.
  const bool tall = bottom_row > kNormalRows;
  SetScreenRows(RowModeSwitch(tall, CurrentRows(), MaxScreenRows(), row_code));
}

void TextRows::SetScreenRows(uint8_t rows) {
  // A table result of 0 means the present mode is kept.
  if (rows == 0) return;
  // Clears the font flag from the last mode, so 25 rows gives the plain base mode and any other
  // count gives the base mode with the 8x8 font.
  const uint16_t base_mode = console_.LastMode() & ~pc::Console::kFont8x8;
  console_.TextMode(rows == kNormalRows ? base_mode : base_mode | pc::Console::kFont8x8);
}

void TextRows::SetBlink(uint8_t mode_value) {
  switch (video_.AdapterClass()) {
    case kMda:
    case kHercules:
      // The mono adapters and CGA take the mode value straight on their mode-control port.
      video_.pc().Out(pc::port::kMonoModeControl, mode_value);
      break;
    case kCga:
      video_.pc().Out(pc::port::kColorModeControl, mode_value);
      break;
    case kEga:
    case kMcga: {
      pc::Registers r;
      r.ax = service::Ax(service::kPaletteRegisters, service::kToggleBlink);
      // EGA and MCGA use the toggle-blink service instead: BL 0 for bright backgrounds (value 9)
      // and 1 for any other value.
      r.set_bl(mode_value == kBrightBackgrounds ? 0 : 1);
      video_.pc().Intr(kVideoInt, r);
      break;
    }
    default:  // VGA and anything unknown: the blink mode stays
      break;
  }
}

void TextRows::SetBorderColor(uint8_t colour, uint8_t screen_kind) {
  uint16_t cell = kBlankCell;
  const uint8_t cls = video_.AdapterClass();
  // Only CGA, VGA and MCGA set the border through the palette service with BH 0; other classes
  // keep the plain 0720h blank.
  if (cls == kCga || cls == kVga || cls == kMcga) {
    pc::Registers r;
    r.set_ah(service::kSetPalette);
    r.set_bh(0);
    r.set_bl(colour);
    video_.pc().Intr(kVideoInt, r);
    // The border colour becomes the cell's background; colour 3 gives attribute 30h and cell
    // 3020h.
    uint8_t attr = static_cast<uint8_t>(colour * 16);
    if (colour > 7) attr |= 0x80;
    cell = static_cast<uint16_t>(attr << 8 | ' ');
  }
  // Only the 24-row full screen leaves row 1 free, so that row alone is filled with ScreenCols
  // cells starting at VideoBase.
  if (screen_kind == kFullScreen24) {
    const std::vector<uint16_t> row(video_.settings.ScreenCols, cell);
    video_.PutCells(row, video_.settings.VideoBase);
  }
}

}  // namespace rore::video
