#include "pc/video_bios.h"

#include <span>

#include "pc/bios_data_area.h"
#include "pc/bios_services.h"
#include "pc/machine.h"
#include "pc/memory.h"

namespace rore::pc {
namespace {

constexpr uint16_t kColorCursor = 0x0607;
constexpr uint16_t kMonoCursor = 0x0B0C;
constexpr uint16_t kBlank = 0x0720;
constexpr uint32_t kVideoRamBytes = 0x8000;  // cleared by a mode set
constexpr uint16_t kEgaSwitches = 0x88;
constexpr uint8_t kModeControlText80 = 0x29;     // 80x25 text, video on, blink
constexpr uint8_t kModeControlText80Bw = 0x2D;   // the same, colour burst off (mode 2)
constexpr uint8_t kBlinkBit = 0x20;
constexpr uint8_t kCgaPalette = 0x30;
constexpr uint8_t kEgaInfoActive = 0x60;  // 256K, EGA active (bit 3 clear)
constexpr uint8_t kEgaMemory256K = 3;
constexpr uint16_t kColorSelect = 0x3D9;
// CGA status port 3DAh: bit 0 horizontal retrace (display disabled), bit 3
// vertical retrace.
constexpr uint8_t kStatusHorizontalRetrace = 0x01;
constexpr uint8_t kStatusVerticalRetrace = 0x08;
constexpr uint8_t kStatusRetrace = kStatusHorizontalRetrace | kStatusVerticalRetrace;
constexpr uint8_t kStatusDisplayActive = 0x00;

}  // namespace

VideoBios::VideoBios(Memory& memory, const Profile& profile)
    : memory_(memory), profile_(profile) {
  const bool mono = IsMonochrome(profile_.adapter);
  uint16_t equipment = memory_.PeekWord(bda::At(bda::kEquipment)) & ~0x0030;
  equipment |= mono ? 0x0030 : 0x0020;
  memory_.PokeWord(bda::At(bda::kEquipment), equipment);
  if (HasEgaInfo()) memory_.Poke(bda::At(kEgaSwitches), mono ? 0x0B : 0x09);
  SetMode(mono ? 7 : 3, true);
}

bool VideoBios::IsEgaClass() const {
  switch (profile_.adapter) {
    case Adapter::kEgaColor:
    case Adapter::kEgaMono:
    case Adapter::kVgaColor:
    case Adapter::kVgaMono:
    case Adapter::kMcgaColor:
    case Adapter::kMcgaMono:
      return true;
    default:
      return false;
  }
}

bool VideoBios::IsVgaClass() const {
  switch (profile_.adapter) {
    case Adapter::kVgaColor:
    case Adapter::kVgaMono:
    case Adapter::kMcgaColor:
    case Adapter::kMcgaMono:
      return true;
    default:
      return false;
  }
}

bool VideoBios::HasEgaInfo() const {
  switch (profile_.adapter) {
    case Adapter::kEgaColor:
    case Adapter::kEgaMono:
    case Adapter::kVgaColor:
    case Adapter::kVgaMono:
      return true;
    default:
      return false;
  }
}

bool VideoBios::HasMonoCrtc() const { return IsMonochrome(profile_.adapter); }

uint8_t VideoBios::DefaultCharHeight() const {
  switch (profile_.adapter) {
    case Adapter::kEgaColor:
    case Adapter::kEgaMono:
      return 14;
    case Adapter::kVgaColor:
    case Adapter::kVgaMono:
    case Adapter::kMcgaColor:
    case Adapter::kMcgaMono:
      return 16;
    default:
      return 0;  // older BIOSes do not keep the character height
  }
}

// Rows a ROM font of this height gives in text mode, or 0 when the adapter
// has no such font: the EGA shows 350 scan lines, the VGA and MCGA 400.
uint8_t VideoBios::FontRows(uint8_t char_height) const {
  switch (profile_.adapter) {
    case Adapter::kEgaColor:
    case Adapter::kEgaMono:
      return char_height == 8 ? 43 : char_height == 14 ? 25 : 0;
    case Adapter::kVgaColor:
    case Adapter::kVgaMono:
      return char_height == 8 ? 50 : char_height == 14 ? 28 : char_height == 16 ? 25 : 0;
    case Adapter::kMcgaColor:
    case Adapter::kMcgaMono:
      return char_height == 8 ? 50 : char_height == 16 ? 25 : 0;
    default:
      return 0;
  }
}

FarPtr VideoBios::ScreenBase() const {
  return FarPtr{mode_ == 7 ? kMonoSegment : kColorSegment, 0};
}

void VideoBios::SetMode(uint8_t mode, bool clear) {
  if (mode != 2 && mode != 3 && mode != 7) return;  // text modes only
  // A monochrome display shows only mode 7; a colour one only modes 2 and 3.
  const bool mono = IsMonochrome(profile_.adapter);
  if (mono) mode = 7;
  if (!mono && mode == 7) mode = 3;
  mode_ = mode;
  rows_ = 25;
  char_height_ = DefaultCharHeight();
  blink_ = true;
  border_ = 0;
  cursor_shape_ = mono ? kMonoCursor : kColorCursor;

  memory_.Poke(bda::At(bda::kVideoMode), mode_);
  memory_.PokeWord(bda::At(bda::kColumns), 80);
  memory_.PokeWord(bda::At(bda::kPageSize), 0x1000);
  memory_.PokeWord(bda::At(0x4E), 0);  // start of the active page
  for (uint16_t page = 0; page < 8; ++page) {
    memory_.PokeWord(bda::At(bda::kCursorPosition + 2 * page), 0);
  }
  memory_.PokeWord(bda::At(bda::kCursorShape), cursor_shape_);
  memory_.Poke(bda::At(bda::kActivePage), 0);
  memory_.PokeWord(bda::At(bda::kCrtcPort), mono ? port::kMonoCrtcIndex : port::kColorCrtcIndex);
  memory_.Poke(bda::At(bda::kModeControl), mode_ == 2 ? kModeControlText80Bw : kModeControlText80);
  memory_.Poke(bda::At(bda::kPalette), mono ? 0 : kCgaPalette);
  memory_.Poke(bda::At(bda::kRowsMinusOne), IsEgaClass() ? rows_ - 1 : 0);
  memory_.PokeWord(bda::At(bda::kCharHeight), char_height_);
  memory_.Poke(bda::At(bda::kEgaInfo), HasEgaInfo() ? kEgaInfoActive : 0);

  if (clear) {
    const FarPtr base = ScreenBase();
    for (uint32_t i = 0; i < kVideoRamBytes; i += 2) {
      memory_.PokeWord(base + static_cast<uint16_t>(i), kBlank);
    }
  }
}

void VideoBios::LoadFont(uint8_t char_height) {
  const uint8_t rows = FontRows(char_height);
  if (rows == 0) return;
  rows_ = rows;
  char_height_ = char_height;
  memory_.Poke(bda::At(bda::kRowsMinusOne), rows_ - 1);
  memory_.PokeWord(bda::At(bda::kCharHeight), char_height_);
  memory_.PokeWord(bda::At(bda::kPageSize), static_cast<uint16_t>(rows_ * 160));
}

void VideoBios::SetBlink(bool blink) {
  blink_ = blink;
  uint8_t control = memory_.Peek(bda::At(bda::kModeControl));
  control = blink ? (control | kBlinkBit) : (control & ~kBlinkBit);
  memory_.Poke(bda::At(bda::kModeControl), control);
}

FarPtr VideoBios::ShadowBase() const {
  return profile_.shadow_buffer.value_or(kShadowBuffer);
}

void VideoBios::CopyShadowToScreen() {
  memory_.Copy(ShadowBase(), ScreenBase(), uint32_t{rows_} * 160);
}

std::optional<bios::UnknownCall> VideoBios::Service(Registers& regs) {
  using namespace bios::video;
  switch (regs.ah()) {
    case kSetMode: ModeService(regs); break;
    case kSetCursorShape: CursorShapeService(regs); break;
    case kSetCursorPosition: CursorPositionService(regs); break;
    case kGetCursor: GetCursorService(regs); break;
    case kSetPalette: BorderService(regs); break;
    case kGetMode: GetModeService(regs); break;
    case kPaletteRegisters: return PaletteService(regs);
    case kCharacterGenerator: return FontService(regs);
    case kAlternateSelect: return AlternateSelectService(regs);
    case kDisplayCombination: return DisplayCombinationService(regs);
    case kShadowBufferQuery: ShadowQueryService(regs); break;
    case kShadowRefresh: return ShadowRefreshService(regs);
    default: return bios::UnknownCall{bios::kVideoInt, regs.ah(), 0};
  }
  return std::nullopt;
}

void VideoBios::ModeService(const Registers& regs) {
  // Bit 7 of the mode asks EGA and later BIOSes to keep the screen's content.
  SetMode(regs.al() & 0x7F, !(IsEgaClass() && (regs.al() & 0x80)));
}

void VideoBios::CursorShapeService(const Registers& regs) {
  cursor_shape_ = regs.cx;
  memory_.PokeWord(bda::At(bda::kCursorShape), regs.cx);
}

void VideoBios::CursorPositionService(const Registers& regs) {
  memory_.PokeWord(bda::At(bda::kCursorPosition + 2 * (regs.bh() & 7)), regs.dx);
}

void VideoBios::GetCursorService(Registers& regs) const {
  regs.dx = memory_.PeekWord(bda::At(bda::kCursorPosition + 2 * (regs.bh() & 7)));
  regs.cx = memory_.PeekWord(bda::At(bda::kCursorShape));
}

void VideoBios::BorderService(const Registers& regs) {
  // The MDA and Hercules have no border; BH = 1 selects a graphics palette.
  if (regs.bh() == 0 && !HasMonoCrtc()) {
    border_ = regs.bl() & 0x0F;
    const uint8_t palette = memory_.Peek(bda::At(bda::kPalette));
    memory_.Poke(bda::At(bda::kPalette), (palette & 0xE0) | (regs.bl() & 0x1F));
  }
}

void VideoBios::GetModeService(Registers& regs) const {
  regs.set_al(memory_.Peek(bda::At(bda::kVideoMode)));
  regs.set_ah(memory_.Peek(bda::At(bda::kColumns)));
  regs.set_bh(memory_.Peek(bda::At(bda::kActivePage)));
}

std::optional<bios::UnknownCall> VideoBios::PaletteService(const Registers& regs) {
  if (regs.al() != bios::video::kToggleBlink) {
    return bios::UnknownCall{bios::kVideoInt, regs.ah(), regs.al()};
  }
  if (IsEgaClass() && regs.bl() <= 1) SetBlink(regs.bl() == 1);
  return std::nullopt;
}

std::optional<bios::UnknownCall> VideoBios::FontService(const Registers& regs) {
  using namespace bios::video;
  uint8_t height = 0;
  switch (regs.al()) {
    case kLoadFont8x14: height = 14; break;
    case kLoadFont8x8: height = 8; break;
    case kLoadFont8x16: height = 16; break;
    default: return bios::UnknownCall{bios::kVideoInt, regs.ah(), regs.al()};
  }
  if (IsEgaClass()) LoadFont(height);
  return std::nullopt;
}

std::optional<bios::UnknownCall> VideoBios::AlternateSelectService(Registers& regs) {
  if (regs.bl() != bios::video::kEgaInformation) {
    return bios::UnknownCall{bios::kVideoInt, regs.ah(), regs.bl()};
  }
  if (HasEgaInfo()) {
    const bool mono = IsMonochrome(profile_.adapter);
    regs.set_bh(mono ? 1 : 0);
    regs.set_bl(kEgaMemory256K);
    regs.set_ch(0);
    regs.set_cl(memory_.Peek(bda::At(kEgaSwitches)) & 0x0F);
  }
  return std::nullopt;
}

std::optional<bios::UnknownCall> VideoBios::DisplayCombinationService(Registers& regs) {
  if (regs.al() != bios::video::kReadCombination) {
    return bios::UnknownCall{bios::kVideoInt, regs.ah(), regs.al()};
  }
  if (IsVgaClass()) {
    uint8_t code = 0;
    switch (profile_.adapter) {
      case Adapter::kVgaColor: code = 0x08; break;
      case Adapter::kVgaMono: code = 0x07; break;
      case Adapter::kMcgaColor: code = 0x0C; break;
      default: code = 0x0B; break;
    }
    regs.set_al(bios::video::kDisplayCombination);
    regs.set_bl(profile_.display_code.value_or(code));
    regs.set_bh(0);
  }
  return std::nullopt;
}

void VideoBios::ShadowQueryService(Registers& regs) {
  if (!profile_.multitasker) return;
  // The buffer starts as a copy of what the screen shows.
  const FarPtr shadow = ShadowBase();
  memory_.Copy(ScreenBase(), shadow, uint32_t{rows_} * 160);
  regs.es = shadow.segment;
  regs.di = shadow.offset;
}

std::optional<bios::UnknownCall> VideoBios::ShadowRefreshService(const Registers& regs) {
  if (regs.al() != 0) return bios::UnknownCall{bios::kVideoInt, regs.ah(), regs.al()};
  if (profile_.multitasker) CopyShadowToScreen();
  return std::nullopt;
}

bool VideoBios::In(uint16_t port, uint8_t& value) {
  const bool mono = IsMonochrome(profile_.adapter);
  if (port == port::kMonoStatus && mono) {
    ++mono_status_reads_;
    hercules_sync_ = !hercules_sync_;
    switch (profile_.adapter) {
      case Adapter::kHercules:
        value = hercules_sync_ ? 0x81 : 0x00;  // bit 7 vertical sync toggles
        break;
      case Adapter::kHercules1:
        value = (hercules_sync_ ? 0x81 : 0x00) | 0x10;  // bits 4-5: 01b
        break;
      default:
        // Bit 7 stays put; horizontal sync and retrace come and go.
        value = hercules_sync_ ? 0xF9 : 0xF0;
        break;
    }
    return true;
  }
  if (port == port::kColorStatus && !mono) {
    // Unless the profile says otherwise, alternates "vertical retrace" and
    // "display active", so that every retrace wait ends, on exactly one read
    // that reports the retrace.
    static constexpr uint8_t kUsualCycle[] = {kStatusRetrace, kStatusDisplayActive};
    const std::span<const uint8_t> cycle =
        profile_.cga_status_cycle.empty() ? std::span<const uint8_t>(kUsualCycle)
                                          : std::span<const uint8_t>(profile_.cga_status_cycle);
    ++color_status_reads_;
    value = cycle[cga_status_phase_];
    cga_status_phase_ = (cga_status_phase_ + 1) % cycle.size();
    if (value & kStatusRetrace) ++retrace_reads_;
    return true;
  }
  return false;
}

bool VideoBios::Out(uint16_t port, uint8_t value) {
  const bool mode_control_here =
      (port == port::kMonoModeControl &&
       (profile_.adapter == Adapter::kMda || profile_.adapter == Adapter::kHercules ||
        profile_.adapter == Adapter::kHercules1)) ||
      (port == port::kColorModeControl && profile_.adapter == Adapter::kCga);
  if (mode_control_here) {
    blink_ = (value & kBlinkBit) != 0;
    memory_.Poke(bda::At(bda::kModeControl), value);
    return true;
  }
  if (port == kColorSelect && profile_.adapter == Adapter::kCga) {
    border_ = value & 0x0F;
    memory_.Poke(bda::At(bda::kPalette), value);
    return true;
  }
  return (port >= 0x3B0 && port <= 0x3BF) || (port >= 0x3D0 && port <= 0x3DF);
}

TextScreen VideoBios::Screen() const {
  TextScreen screen{};
  screen.base = ScreenBase();
  screen.columns = 80;
  screen.rows = rows_;
  screen.monochrome = mode_ == 7;
  screen.blink = blink_;
  screen.border = border_;
  screen.cursor = memory_.PeekWord(bda::At(bda::kCursorPosition));
  screen.cursor_shape = cursor_shape_;
  return screen;
}

uint64_t VideoBios::StatusReads(uint16_t port) const {
  if (port == port::kMonoStatus) return mono_status_reads_;
  if (port == port::kColorStatus) return color_status_reads_;
  return 0;
}

FarPtr VideoBios::ShadowBufferAddress() const {
  return profile_.multitasker ? ShadowBase() : kNil;
}

}  // namespace rore::pc
