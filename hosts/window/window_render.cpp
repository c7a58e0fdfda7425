#include "hosts/window/window_render.h"

#include <algorithm>
#include <array>

#include "pc/adapter_traits.h"

namespace rore::host {
namespace {

constexpr int kColumnsShown = 80;
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kBrightBit = 0x08;
constexpr uint8_t kCursorHiddenBit = 0x20;
constexpr uint8_t kScanLineMask = 0x1F;
constexpr uint8_t kPointerAttrMask = 0x77;
// The VGA and MDA repeat a glyph's eighth column in the ninth for these codes,
// so that lines and blocks join up.
constexpr uint8_t kFirstLineDrawing = 0xC0, kLastLineDrawing = 0xDF;
// The CGA-style shapes the EGA/VGA BIOS scales: lines 0-7 of an 8-line cell.
constexpr int kCgaCellLines = 8;
// The CGA underline cursor's first line; from here on, lines count from the
// bottom of the cell when they are scaled.
constexpr int kCgaUnderlineLine = 6;

constexpr std::array<uint32_t, 16> kPalette{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// A monochrome monitor's three levels: off, normal and intense.
struct PhosphorLevels {
  uint32_t normal, bright;
};
constexpr PhosphorLevels kGreen{0x1AAA3A, 0x5CFF7A};
constexpr PhosphorLevels kAmber{0xC07800, 0xFFB42C};

// Foreground and background of one cell, and whether it is underlined.
struct CellLook {
  uint32_t fg, bg;
  bool underline = false;
};

CellLook ColourLook(uint8_t attr, bool blink_mode, bool text_on) {
  const int bg = blink_mode ? (attr >> 4) & 0x07 : attr >> 4;
  CellLook look{kPalette[attr & 0x0F], kPalette[static_cast<size_t>(bg)]};
  if (blink_mode && (attr & kBlinkBit) && !text_on) look.fg = look.bg;
  return look;
}

// Mode 7 attributes: 00h (and 08h, 80h, 88h) show nothing, 70h is reverse
// video, a foreground of 1 underlines, bit 3 is intensity; with blink off,
// bit 7 makes a reverse background intense.
CellLook MonoLook(uint8_t attr, bool blink_mode, bool text_on, const PhosphorLevels& p) {
  const uint8_t fore = attr & 0x07, back = (attr >> 4) & 0x07;
  const bool intense_back = !blink_mode && (attr & kBlinkBit);
  CellLook look{0, 0};
  if (back == 0x07 && fore == 0) {
    look.bg = intense_back ? p.bright : p.normal;
  } else if (fore != 0 || back != 0) {
    look.fg = (attr & kBrightBit) ? p.bright : p.normal;
    look.underline = fore == 0x01;
  }
  if (blink_mode && (attr & kBlinkBit) && !text_on) {
    look.fg = look.bg;
    look.underline = false;
  }
  return look;
}

}  // namespace

CellSize CellFor(pc::Adapter adapter, int rows) {
  const pc::AdapterTraits& traits = pc::TraitsOf(adapter);
  // More than 25 rows come from the 8x8 font.
  return {traits.cell_width, rows > 25 ? kCgaCellLines : traits.cell_height};
}

bool HasBorderColour(pc::Adapter adapter) { return pc::TraitsOf(adapter).border_shown; }

BlinkPhase PhaseAt(pc::Adapter adapter, uint64_t ms) {
  const uint64_t frame = ms * pc::TraitsOf(adapter).frames_per_second / 1000;
  return BlinkPhase{(frame / 16) % 2 == 0, (frame / 8) % 2 == 0};
}

uint32_t PaletteColour(int index) { return kPalette[static_cast<size_t>(index & 0x0F)]; }

uint32_t CursorLines(pc::Adapter adapter, uint16_t shape, int height) {
  const int start_byte = shape >> 8;
  if (start_byte & kCursorHiddenBit) return 0;
  int first = start_byte & kScanLineMask;
  int last = shape & kScanLineMask;
  // The EGA, VGA and MCGA BIOS scale a CGA-style shape to the cell.
  const bool ega_class = pc::TraitsOf(adapter).ega_bios;
  if (ega_class && height > kCgaCellLines && first < kCgaCellLines && last < kCgaCellLines &&
      first <= last) {
    if (first >= kCgaUnderlineLine) {
      // The underline keeps its distance from the cell's bottom: 6-7 becomes
      // 13-14 in a 16-line cell.
      first = height - 1 - (kCgaCellLines - first);
      last = height - 1 - (kCgaCellLines - last);
    } else {
      first = first * height / kCgaCellLines;
      last = last == kCgaCellLines - 1 ? height - 1 : (last + 1) * height / kCgaCellLines - 1;
    }
  }
  const auto span = [height](int from, int to) {
    uint32_t bits = 0;
    for (int line = from; line <= to && line < height; ++line) bits |= 1u << line;
    return bits;
  };
  if (first <= last) return span(first, last);
  if (ega_class) return 0;
  return span(first, height - 1) | span(0, last);
}

Frame RenderScreen(const pc::Machine& pc, const FontSet& fonts, BlinkPhase phase, Phosphor phosphor) {
  const pc::TextScreen screen = pc.ActiveScreen();
  const pc::Adapter adapter = pc.profile().adapter;
  const CellSize cell = CellFor(adapter, screen.rows);
  const Cp437Font& font = fonts.ForHeight(cell.height);
  const PhosphorLevels& levels = phosphor == Phosphor::kAmber ? kAmber : kGreen;
  const bool mono = screen.monochrome;
  const int columns = kColumnsShown;
  const int rows = screen.rows;

  Frame frame;
  frame.width = columns * cell.width + 2 * kBorderDots;
  frame.height = rows * cell.height + 2 * kBorderDots;
  const uint32_t border = HasBorderColour(adapter) && !mono ? kPalette[screen.border & 0x0F] : 0;
  frame.pixels.assign(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height), border);

  const int cursor_row = screen.cursor >> 8, cursor_col = screen.cursor & 0xFF;
  const uint32_t cursor_lines = phase.cursor_on ? CursorLines(adapter, screen.cursor_shape, cell.height) : 0;
  const int glyph_rows = font.height < cell.height ? font.height : cell.height;
  // The mouse driver's text pointer, as its default masks draw it: the
  // cell's character kept, its attribute inverted (XOR 77h).
  const pc::Mouse& mouse = pc.mouse();
  const bool pointer_shown = mouse.PointerShown();

  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < columns; ++col) {
      const pc::FarPtr at = screen.base + static_cast<uint16_t>(2 * (row * screen.columns + col));
      const uint8_t ch = pc.Peek(at);
      uint8_t attr = pc.Peek(at + 1);
      if (pointer_shown && row == mouse.row() && col == mouse.column()) attr ^= kPointerAttrMask;
      const CellLook look = mono ? MonoLook(attr, screen.blink, phase.text_on, levels)
                                 : ColourLook(attr, screen.blink, phase.text_on);
      const auto glyph = font.Glyph(ch);
      const bool repeat_ninth = ch >= kFirstLineDrawing && ch <= kLastLineDrawing;
      const bool cursor_here = row == cursor_row && col == cursor_col && col < screen.columns;
      const int x0 = kBorderDots + col * cell.width, y0 = kBorderDots + row * cell.height;
      for (int line = 0; line < cell.height; ++line) {
        const uint8_t bits = line < glyph_rows ? glyph[static_cast<size_t>(line)] : 0;
        const bool underline = look.underline && line == cell.height - 2;
        const bool cursor = cursor_here && (cursor_lines >> line & 1u);
        uint32_t* out = &frame.pixels[static_cast<size_t>(y0 + line) * static_cast<size_t>(frame.width) +
                                      static_cast<size_t>(x0)];
        for (int dot = 0; dot < cell.width; ++dot) {
          bool on;
          if (dot < 8) on = (bits >> (7 - dot)) & 1;
          else on = repeat_ninth && (bits & 1);
          out[dot] = (on || underline || cursor) ? look.fg : look.bg;
        }
      }
    }
  }
  return frame;
}

PictureSize PictureFor(int frame_width, int frame_height, pc::Adapter adapter, bool square_pixels) {
  if (square_pixels) return {frame_width, frame_height};
  const pc::AdapterTraits& traits = pc::TraitsOf(adapter);
  // Rounded to the nearest line.
  const int height = (frame_width * traits.aspect_height * 2 + traits.aspect_width) / (traits.aspect_width * 2);
  return {frame_width, height};
}

Placement PlaceIn(PictureSize picture, PictureSize window) {
  Placement place;
  if (picture.width <= 0 || picture.height <= 0 || window.width <= 0 || window.height <= 0) return place;
  const int whole = std::min(window.width / picture.width, window.height / picture.height);
  if (whole >= 1) {
    place.size = {picture.width * whole, picture.height * whole};
  } else if (window.width * picture.height <= window.height * picture.width) {  // the width limits
    place.size = {window.width, std::max(1, window.width * picture.height / picture.width)};
  } else {
    place.size = {std::max(1, window.height * picture.width / picture.height), window.height};
  }
  place.x = (window.width - place.size.width) / 2;
  place.y = (window.height - place.size.height) / 2;
  return place;
}

void ScaleInto(const Frame& frame, PictureSize size, uint32_t* out, size_t pitch) {
  std::vector<int> from_x(static_cast<size_t>(size.width));
  for (int x = 0; x < size.width; ++x) {
    from_x[static_cast<size_t>(x)] = static_cast<int>(int64_t{x} * frame.width / size.width);
  }
  for (int y = 0; y < size.height; ++y) {
    const int from_y = static_cast<int>(int64_t{y} * frame.height / size.height);
    const uint32_t* in = &frame.pixels[static_cast<size_t>(from_y) * static_cast<size_t>(frame.width)];
    uint32_t* row = out + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < size.width; ++x) row[x] = in[from_x[static_cast<size_t>(x)]];
  }
}

Frame Scaled(const Frame& frame, PictureSize size) {
  Frame out;
  out.width = size.width;
  out.height = size.height;
  out.pixels.resize(static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
  ScaleInto(frame, size, out.pixels.data(), static_cast<size_t>(size.width));
  return out;
}

}  // namespace rore::host
