#include "screens/sqz_renderer.h"

#include <algorithm>
#include <array>

#include "pc/bios_services.h"
#include "pc/registers.h"

namespace rore::screens {
namespace {

constexpr uint8_t kShadowAttr = 0x08;        // dark grey on black
constexpr uint8_t kShadowRows = 25;          // ScreenRows as window shadows see it
constexpr int kTallestRows = 66;             // rows of the tallest screen the format describes
constexpr size_t kMenuRectBytes = 4;         // type 3: top, left, bottom, right after the stream

}  // namespace

SqzRenderer::SqzRenderer(video::Video& video, video::TextRows& rows, menus::MenuVars& menu_vars)
    : video_(video), rows_(rows), menu_vars_(menu_vars) {}

void SqzRenderer::ShowSqzScreen(std::span<const uint8_t> screen) {
  const std::optional<SqzHeader> header = ReadSqzHeader(screen);
  if (!header) return;
  const SqzHeader& h = *header;

  // 1-3: the menu variables, the rectangle, the kind.
  menu_vars_.MenuAttr = h.menu_attr;
  menu_vars_.MenuPending = h.menu_flag;
  const uint16_t cells = h.CellCount16();
  state_.ScreenKind = h.kind;
  state_.RowOffset = KindRowOffset(h.kind, video_.settings.RowBytes);

  // 4-5: the text rows, then the window's shadow.
  rows_.AdjustScreenRows(h.y2, NormalRowCode(h.row_code));
  if (h.IsWindow() && state_.Shadows) DrawShadow(h.x1, h.y1, h.x2, h.y2);

  // 6: the cells.
  const std::span<const uint8_t> stream =
      screen.subspan(std::min<size_t>(h.stream_offset, screen.size()));
  const size_t consumed = h.IsWindow() ? DecodeWindow(h, stream) : DecodeFullScreen(h, stream);

  // 7: border and blink after a full screen, a kind not in the table included.
  if (!h.IsWindow()) {
    rows_.SetBorderColor(h.border, h.kind);
    rows_.SetBlink(h.blink_mode);
  }

  // 8: a multitasker brings the real screen up to date from its shadow buffer.
  if (video_.settings.ShadowBuffer) {
    pc::Registers r;
    r.ax = pc::bios::video::Ax(pc::bios::video::kShadowRefresh, 0);
    r.cx = cells;
    const pc::FarPtr first =
        h.IsWindow() ? video_.CellAddress(h.x1, h.y1) : video_.settings.VideoBase + state_.RowOffset;
    r.es = first.segment;
    r.di = first.offset;
    video_.pc().Intr(pc::bios::kVideoInt, r);
  }

  // 9: the menu. A type-3 screen keeps its menu rectangle after the stream; a
  // screen whose data ends before it has no menu to run.
  uint8_t menu_y1 = h.menu_y1, menu_x1 = h.menu_x1, menu_y2 = h.menu_y2, menu_x2 = h.menu_x2;
  if (h.type == kSqzType3 && menu_vars_.MenuPending) {
    const std::span<const uint8_t> rest = stream.subspan(consumed);
    if (rest.size() < kMenuRectBytes) {
      menu_vars_.MenuPending = false;
    } else {
      menu_y1 = rest[0];
      menu_x1 = rest[1];
      menu_y2 = rest[2];
      menu_x2 = rest[3];
    }
  }
  if (menu_vars_.MenuPending && menu_vars_.MenusEnabled && RunScreenMenu) {
    RunScreenMenu(menu_x1, menu_y1, menu_x2, menu_y2);
  }
}

size_t SqzRenderer::DecodeWindow(const SqzHeader& h, std::span<const uint8_t> stream) {
  SqzReader reader(stream);
  if (h.x2 < h.x1 || h.y2 < h.y1) return 0;
  const int width = h.x2 - h.x1 + 1;
  const int height = h.y2 - h.y1 + 1;
  const int screen_cols = video_.settings.ScreenCols;
  // The rows the screen memory holds: video memory has room for the tallest
  // screen, a multitasker's shadow buffer for 50 rows only.
  const int last_row = std::min<int>(
      kTallestRows, static_cast<int>(video_.ScreenBytes() / std::max<uint32_t>(video_.settings.RowBytes, 1)));
  WalkSqzStream(reader, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                [&](uint16_t row_index, uint16_t pos, const SqzCode& code, uint16_t fit) {
                  const int row = h.y1 + row_index;
                  if (row < 1 || row > last_row) return;
                  const int col = h.x1 + pos;
                  const int from = std::max(col, 1);
                  const int to = std::min(col + fit - 1, screen_cols);
                  if (from > to) return;
                  WriteCells(reader, code, static_cast<uint16_t>(from - col),
                             static_cast<uint16_t>(to - from + 1),
                             video_.CellAddress(static_cast<uint8_t>(from),
                                                static_cast<uint8_t>(row)));
                });
  return reader.Position();
}

size_t SqzRenderer::DecodeFullScreen(const SqzHeader& h, std::span<const uint8_t> stream) {
  SqzReader reader(stream);
  const std::optional<uint16_t> count = KindCellCount(h.kind);
  if (!count) return 0;
  const pc::FarPtr base = video_.settings.VideoBase + state_.RowOffset;
  // The cells the screen memory holds from there (a shadow buffer has fewer
  // than the tallest screen); the rest of the stream is decoded, not written.
  const uint32_t screen_bytes = video_.ScreenBytes();
  const uint32_t room = screen_bytes > state_.RowOffset ? (screen_bytes - state_.RowOffset) / 2 : 0;
  WalkSqzStream(reader, *count, 1,
                [&](uint16_t, uint16_t pos, const SqzCode& code, uint16_t fit) {
                  if (fit == 0 || pos >= room) return;
                  WriteCells(reader, code, 0, static_cast<uint16_t>(std::min<uint32_t>(fit, room - pos)),
                             base + static_cast<uint16_t>(2 * pos));
                });
  return reader.Position();
}

void SqzRenderer::WriteCells(const SqzReader& reader, const SqzCode& code, uint16_t skip,
                             uint16_t count, pc::FarPtr dst) {
  std::array<uint16_t, kMaxCodeCells> buffer;  // only the first `count` cells are filled and written
  switch (code.kind) {
    case SqzCode::Kind::kSingle:
      video_.PutCells(std::span<const uint16_t>(&code.value, 1), dst);
      return;
    case SqzCode::Kind::kRun:
      std::fill_n(buffer.begin(), count, code.value);
      break;
    case SqzCode::Kind::kBlock:
      for (uint16_t i = 0; i < count; ++i) buffer[i] = reader.WordAt(code.cells_at + 2u * (skip + i));
      break;
  }
  video_.PutCells(std::span<const uint16_t>(buffer.data(), count), dst);
}

void SqzRenderer::DrawShadow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  const int cols = video_.settings.ScreenCols;
  // Bottom band: one row down, shifted two columns right, ending in column 80.
  if (y2 + 1 <= kShadowRows) {
    const int m = std::min<int>(x2, cols - 2);
    if (m >= x1) {
      video_.FillAttr(static_cast<uint16_t>(m - x1 + 1), static_cast<uint8_t>(y2 + 1),
                      static_cast<uint16_t>(x1 + 2), kShadowAttr);
    }
  }
  // Right band: up to two columns, never past column 80.
  const int w = x2 >= cols ? 0 : x2 == cols - 1 ? 1 : 2;
  if (w == 0) return;
  const int last_row = std::min<int>(y2, kShadowRows);
  for (int row = y1 + 1; row <= last_row; ++row) {
    video_.FillAttr(static_cast<uint16_t>(w), static_cast<uint8_t>(row),
                    static_cast<uint16_t>(x2 + 1), kShadowAttr);
  }
}

}  // namespace rore::screens
