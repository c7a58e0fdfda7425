/*
 * Turns PC text attributes into terminal cell styles at the colour depth the terminal offers. It
 * also picks that depth from the terminal's colour and pair counts, numbers colour pairs as they
 * are first used, and maps a BIOS cursor shape to a cursor look. A plan from PlanColors sizes the
 * PairTable, and a style's fg and bg can then be looked up there for a pair number.
 */
#include "hosts/terminal/terminal_style.h"

#include <cstddef>

namespace rore::host {
namespace {

constexpr uint8_t kIntensity = 0x08;
constexpr uint8_t kHighBit = 0x80;  // blink, or bright background
constexpr uint8_t kLightGrey = 7;
constexpr uint8_t kBlack = 0;
constexpr int kAnsiWhite = 7;  // pair 0's colours when the terminal's defaults are not kept
constexpr int kAnsiBlack = 0;

int ColorCount(ColorDepth depth) {
  switch (depth) {
    case ColorDepth::kSixteen: return 16;
    case ColorDepth::kEight: return 8;
    case ColorDepth::kNone: break;
  }
  return 0;
}

// Puts PC colours 0-15 into the style as the terminal can show them.
void SetColors(CellStyle& style, uint8_t fg, uint8_t bg, ColorDepth depth) {
  switch (depth) {
    case ColorDepth::kSixteen:
      style.fg = AnsiColor(fg);
      style.bg = AnsiColor(bg);
      break;
    case ColorDepth::kEight:
      // With eight colours, the intensity bit becomes bold: fg 0Eh shows as colour 6 in bold.
      style.fg = AnsiColor(fg & 7);
      style.bg = AnsiColor(bg & 7);
      style.bold = style.bold || (fg & kIntensity) != 0;
      break;
    case ColorDepth::kNone:
      style.fg = -1;
      style.bg = -1;
      style.bold = style.bold || (fg & kIntensity) != 0;
      // Without colours, a light background reads best as reverse video.
      style.reverse = style.reverse || (bg & 7) != kBlack;
      break;
  }
}

CellStyle MonochromeStyle(uint8_t attr, bool blink_mode, ColorDepth depth) {
  const uint8_t fg = attr & 7;
  const uint8_t bg = (attr >> 4) & 7;
  const bool high = (attr & kHighBit) != 0;
  CellStyle style;
  if (fg == 0 && bg == 0) {  // 00h, 08h, 80h, 88h
    style.invisible = true;
    SetColors(style, kBlack, kBlack, depth);
    return style;
  }
  style.blink = high && blink_mode;
  const uint8_t bright_bg = (high && !blink_mode) ? kIntensity : 0;
  if (fg == 0 && bg == 7) {  // 70h: reverse video
    SetColors(style, kBlack, kLightGrey | bright_bg, depth);
    return style;
  }
  // Foreground 1 is the underlined attribute, as on a monochrome adapter: 09h gives underlined
  // bright light grey on black.
  style.underline = fg == 1;
  SetColors(style, kLightGrey | (attr & kIntensity), kBlack, depth);
  return style;
}

}  // namespace

CellStyle StyleFor(uint8_t attr, bool monochrome, bool blink_mode, ColorDepth depth) {
  if (monochrome) return MonochromeStyle(attr, blink_mode, depth);
  CellStyle style;
  uint8_t bg = (attr >> 4) & 7;
  // The high bit blinks, or with blinking off brightens the background: 9Fh gives bg 1|8 = 9 when
  // blink_mode is false.
  if (attr & kHighBit) {
    if (blink_mode) {
      style.blink = true;
    } else {
      bg |= kIntensity;
    }
  }
  SetColors(style, attr & 0x0F, bg, depth);
  return style;
}

ColorPlan PlanColors(int colors, int pairs) {
  for (const ColorDepth depth : {ColorDepth::kSixteen, ColorDepth::kEight}) {
    const int count = ColorCount(depth);
    if (colors < count) continue;
    // One pair to spare beyond count*count leaves pair 0 to the terminal's defaults. 16 colours
    // with 256 pairs miss that by one and give {kSixteen, false}.
    if (pairs - 1 >= count * count) return {depth, true};
    if (pairs >= count * count) return {depth, false};
  }
  return {};
}

PairTable::PairTable(ColorPlan plan) : colors_(ColorCount(plan.depth)) {
  numbers_.assign(static_cast<std::size_t>(colors_ * colors_), -1);
  // Without a spare pair, white on black takes pair 0 here and is never numbered anew.
  if (colors_ > 0 && !plan.default_pair) numbers_[kAnsiWhite * colors_ + kAnsiBlack] = 0;
}

PairTable::Pair PairTable::For(int fg, int bg) {
  // Colours the table does not index, such as -1 for no colour, get an empty Pair.
  if (fg < 0 || bg < 0 || fg >= colors_ || bg >= colors_) return {};
  int& number = numbers_[static_cast<std::size_t>(fg * colors_ + bg)];
  if (number >= 0) return {number, false};
  // true marks a number handed out for the first time.
  number = next_++;
  return {number, true};
}

CursorLook CursorLookFor(uint16_t shape) {
  const uint8_t start = shape >> 8;
  const uint8_t end = shape & 0x1F;
  // Bit 5 of the start line hides the cursor. Otherwise a start at most half the end is a block:
  // 0007h gives a block, while 0607h (12 > 7) gives the normal cursor.
  if (start & 0x20) return CursorLook::kHidden;
  return (start & 0x1F) * 2 <= end ? CursorLook::kBlock : CursorLook::kNormal;
}

}  // namespace rore::host
