/*
 * Detects the display adapter, records the video settings that other modules read, and moves cells
 * and attributes into screen memory. Startup has to run before the copy and fill methods, because
 * they rely on settings.VideoBase and SnowCheck. On a CGA, SnowCheck makes each cell write wait
 * for a display retrace first. Each copy is clipped by ClipToScreen, which only shortens copies
 * that start inside the current screen area. ScreenMemoryBytes gives the room left in the text
 * area from any address.
 */
#include "video/video.h"

#include <algorithm>

#include "pc/bios_data_area.h"
#include "pc/bios_services.h"
#include "pc/registers.h"

namespace rore::video {
namespace {

using pc::bios::kVideoInt;
namespace service = pc::bios::video;

// Active display codes of the display-combination service.
constexpr uint8_t kDisplayMcgaMono = 0x0B;
constexpr uint8_t kDisplayMcgaColor = 0x0C;
constexpr uint8_t kDisplayVgaMono = 0x07;

constexpr uint8_t kCrtcColorBit = 0x40;   // low byte of 3D4h, clear in 3B4h
constexpr uint8_t kMonoSyncBit = 0x80;    // 3BAh: vertical sync (Hercules)
constexpr uint8_t kHerculesIdMask = 0x30; // 3BAh bits 4-5: Hercules sub-type
constexpr uint8_t kHerculesId1 = 0x10;
constexpr int kSyncReads = 16384;

constexpr uint8_t kRetraceVertical = 0x08;    // 3DAh bit 3
constexpr uint8_t kRetraceHorizontal = 0x01;  // 3DAh bit 0
// A status port that never reports a retrace would hang the wait; a real CGA
// reports one many times within this many reads.
constexpr uint32_t kMaxRetraceReads = 0x10000;

constexpr uint8_t kVideoModeMono = 7;
constexpr pc::FarPtr kMonoBase{pc::kMonoSegment, 0x0000};
constexpr pc::FarPtr kColorBase{pc::kMonoSegment, 0x8000};  // = B800:0000

// FillAttr's fixed row length.
constexpr int32_t kFillRowBytes = 160;

constexpr uint32_t kMonoAreaLinear = uint32_t{pc::kMonoSegment} << 4;
constexpr uint32_t kColorAreaLinear = uint32_t{pc::kColorSegment} << 4;

}  // namespace

// The room runs from base to the end of its area. In the mono area it ends where the colour area
// starts; in the colour area it ends after kTextAreaBytes. Any other address, such as a shadow
// buffer, gets kShadowScreenBytes.
uint32_t ScreenMemoryBytes(pc::FarPtr base) {
  const uint32_t linear = base.Linear();
  if (linear >= kMonoAreaLinear && linear < kColorAreaLinear) return kColorAreaLinear - linear;
  if (linear >= kColorAreaLinear && linear < kColorAreaLinear + kTextAreaBytes) {
    return kColorAreaLinear + kTextAreaBytes - linear;
  }
  return kShadowScreenBytes;
}

Video::Video(pc::Machine& pc) : pc_(pc) {}

// The high byte of the result is the adapter class, which Startup compares with kCga, and the low
// byte is a sub-type. The checks run in order: display combination, EGA information, the CRTC
// port, Hercules sync, and finally the 0100h fallback.
uint16_t Video::DetectAdapter() {
  pc::Registers dcc;
  dcc.ax = service::Ax(service::kDisplayCombination, service::kReadCombination);
  pc_.Intr(kVideoInt, dcc);
  // AL echoes the function number only when the display-combination service exists; any display
  // code not listed is taken as colour VGA.
  if (dcc.al() == service::kDisplayCombination) {
    switch (dcc.bl()) {
      case kDisplayMcgaColor: return 0x0600;
      case kDisplayMcgaMono: return 0x0601;
      case kDisplayVgaMono: return 0x0501;
      default: return 0x0500;
    }
  }

  pc::Registers ega;
  ega.set_ah(service::kAlternateSelect);
  ega.set_bl(service::kEgaInformation);
  pc_.Intr(kVideoInt, ega);
  const bool ega_inactive = pc_.Peek(pc::bda::At(pc::bda::kEgaInfo)) & pc::bda::kEgaInactiveBit;
  // An EGA answers by changing BL, and the BIOS data area must not mark it inactive; BH 0 gives
  // 0400h, otherwise 0401h.
  if (ega.bl() != service::kEgaInformation && !ega_inactive) {
    return ega.bh() == 0 ? 0x0400 : 0x0401;
  }

  const uint16_t crtc = pc_.PeekWord(pc::bda::At(pc::bda::kCrtcPort));
  // A CRTC address with bit 40h set is the colour port, which is reported as class 03h.
  if (crtc & kCrtcColorBit) return 0x0300;

  // Up to 16384 reads are watched for the vertical-sync bit on the mono status port to change.
  // When it changes, bits 4 to 5 choose the Hercules sub-type; if it never changes, the result is
  // 0100h.
  const uint8_t sync = pc_.In(pc::port::kMonoStatus) & kMonoSyncBit;
  for (int i = 0; i < kSyncReads; ++i) {
    if ((pc_.In(pc::port::kMonoStatus) & kMonoSyncBit) != sync) {
      const uint8_t id = pc_.In(pc::port::kMonoStatus) & kHerculesIdMask;
      return id == kHerculesId1 ? 0x0201 : 0x0200;
    }
  }
  return 0x0100;
}

uint8_t Video::GetVideoMode() {
  pc::Registers r;
  r.set_ah(service::kGetMode);
  pc_.Intr(kVideoInt, r);
  return r.al();
}

void Video::Startup() {
  settings.VideoBase = GetVideoMode() == kVideoModeMono ? kMonoBase : kColorBase;
  settings.ShadowBuffer = false;

  // Only class 03h turns on the wait for retrace.
  settings.SnowCheck = (DetectAdapter() >> 8) == kCga;

  settings.StartCursor = pc_.PeekWord(pc::bda::At(pc::bda::kCursorShape));

  pc::Registers shadow;
  shadow.set_ah(service::kShadowBufferQuery);
  shadow.set_al(0);
  shadow.es = settings.VideoBase.segment;
  shadow.di = settings.VideoBase.offset;
  pc_.Intr(kVideoInt, shadow);
  // Both bases use kMonoSegment as their segment, so comparing ES and DI with that segment and the
  // base offset shows whether the query moved the screen to a shadow buffer. Writes to a shadow
  // buffer need no retrace wait.
  if (shadow.es != pc::kMonoSegment || shadow.di != settings.VideoBase.offset) {
    settings.VideoBase = pc::FarPtr{shadow.es, shadow.di};
    settings.SnowCheck = false;
    settings.ShadowBuffer = true;
  }

  settings.EnhancedKbd =
      pc_.Peek(pc::bda::At(pc::bda::kKeyboardType)) & pc::bda::kEnhancedKeyboardBit;
}

// Returns as soon as vertical retrace is seen. Inside a horizontal retrace it reads again, since
// that retrace may be ending; otherwise it spins until the next horizontal retrace begins. No more
// than kMaxRetraceReads reads are made in all.
void Video::WaitRetrace() {
  for (uint32_t reads = 0; reads < kMaxRetraceReads;) {
    const uint8_t status = pc_.In(pc::port::kColorStatus);
    ++reads;
    if (status & kRetraceVertical) return;
    if (status & kRetraceHorizontal) continue;  // may be about to end: look again
    while (reads < kMaxRetraceReads) {
      ++reads;
      if (pc_.In(pc::port::kColorStatus) & kRetraceHorizontal) return;
    }
  }
}

// An address outside the screen area keeps its full count. Inside the area, the count is cut to
// the bytes left: with 100 bytes left, a request of 160 becomes 100.
uint32_t Video::ClipToScreen(pc::FarPtr at, uint32_t bytes) const {
  const uint32_t base = settings.VideoBase.Linear();
  const uint32_t size = ScreenBytes();
  const uint32_t linear = at.Linear();
  if (linear < base || linear >= base + size) return bytes;
  return std::min(bytes, base + size - linear);
}

void Video::MoveCells(pc::FarPtr src, pc::FarPtr dst, uint16_t count) {
  uint32_t bytes = uint32_t{count} * 2;
  // Both ends are clipped and the result is rounded down to whole two-byte cells.
  bytes = std::min(ClipToScreen(src, bytes), ClipToScreen(dst, bytes)) & ~1u;
  if (!settings.SnowCheck) {
    pc_.memory().Copy(src, dst, bytes);
    return;
  }
  // With SnowCheck on, the copy moves one cell per retrace.
  for (uint32_t i = 0; i + 1 < bytes; i += 2) {
    WaitRetrace();
    pc_.memory().Copy(Advance(src, i), Advance(dst, i), 2);
  }
}

void Video::PutCells(pc::FarPtr src, pc::FarPtr dst, uint16_t count) {
  uint32_t bytes = uint32_t{count} * 2;
  bytes = std::min(ClipToScreen(src, bytes), ClipToScreen(dst, bytes)) & ~1u;
  if (!settings.SnowCheck) {
    pc_.memory().Copy(src, dst, bytes);
    return;
  }
  for (uint32_t i = 0; i + 1 < bytes; i += 2) {
    // The source cell is read before the wait, so the write follows the retrace as closely as
    // possible.
    const uint16_t cell = pc_.PeekWord(Advance(src, i));
    WaitRetrace();
    pc_.PokeWord(Advance(dst, i), cell);
  }
}

void Video::PutCells(std::span<const uint16_t> cells, pc::FarPtr dst) {
  // The count is clipped in bytes and then halved, so only whole cells are written.
  const uint32_t words = ClipToScreen(dst, static_cast<uint32_t>(cells.size()) * 2) / 2;
  for (uint32_t i = 0; i < words; ++i) {
    const uint16_t cell = cells[i];
    if (settings.SnowCheck) WaitRetrace();
    pc_.PokeWord(Advance(dst, i * 2), cell);
  }
}

// The offset uses a fixed 160-byte row rather than RowBytes; for example, row 2, column 3 points
// at byte 160+4+1=165, which is an attribute byte.
void Video::FillAttr(uint16_t count, uint8_t row, uint16_t col, uint8_t attr) {
  // Byte offset of the first attribute from VideoBase; row or column 0 would
  // lie before the screen, and those cells are skipped.
  const int64_t first = (int64_t{row} - 1) * kFillRowBytes + (int64_t{col} - 1) * 2 + 1;
  const int64_t limit = ScreenBytes();
  for (int64_t i = 0; i < count; ++i) {
    const int64_t at = first + 2 * i;
    if (at < 0) continue;
    if (at >= limit) break;
    const pc::FarPtr p = Advance(settings.VideoBase, static_cast<uint32_t>(at));
    // Interrupts stay off from the wait until the poke, so the write lands inside the retrace that
    // was found.
    if (settings.SnowCheck) {
      pc_.Cli();
      WaitRetrace();
      pc_.Poke(p, attr);
      pc_.Sti();
    } else {
      pc_.Poke(p, attr);
    }
  }
}

// Row and column are 1-based and RowBytes sets the row stride, so column 1, row 1 is VideoBase
// itself; the offset is added as a 16-bit value.
pc::FarPtr Video::CellAddress(uint8_t col, uint8_t row) const {
  const int offset = (row - 1) * settings.RowBytes + (col - 1) * 2;
  return settings.VideoBase + static_cast<uint16_t>(offset);
}

}  // namespace rore::video
