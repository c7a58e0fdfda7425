/*
 * Answers INT 10h text-mode calls and the display adapter's ports for the profile's adapter. Its
 * state lives both in these fields (mode, rows, blink, border, cursor shape, CRT controller
 * registers) and in the BIOS data area in memory, which programs read directly, so every change
 * updates both. The constructor writes the adapter's equipment bits and switches, then sets its
 * start mode. Service dispatches on AH to handlers whose answers depend on the adapter's traits.
 * In and Out answer the CRT controller, status, mode-control and colour-select ports at 3B4h in
 * mode 7, else at 3D4h. Screen gives the host the result.
 */
#include "pc/video_bios.h"

#include <vector>

#include "pc/bios_data_area.h"
#include "pc/bios_services.h"
#include "pc/machine.h"
#include "pc/memory.h"

namespace rore::pc {
namespace {

constexpr uint8_t kMonoMode = 7;
constexpr uint16_t kColorCursor = 0x0607;
constexpr uint16_t kMonoCursor = 0x0B0C;
constexpr uint16_t kBlank = 0x0720;
constexpr uint32_t kVideoRamBytes = 0x8000;  // cleared by a mode set
constexpr uint16_t kEquipmentVideoBits = 0x0030;
constexpr uint8_t kModeControlText80 = 0x29;     // 80x25 text, video on, blink
constexpr uint8_t kModeControlText80Bw = 0x2D;   // the same, colour burst off (mode 2)
constexpr uint8_t kBlinkBit = 0x20;
constexpr uint8_t kCgaPalette = 0x30;
constexpr uint8_t kEgaMemory256K = 3;
constexpr uint8_t kKeepScreenBit = 0x80;  // mode number bit 7, kept in 0040:0087 bit 7
constexpr uint8_t kEgaSwitchBits = 0x0F;

// Offsets from the CRT controller's index port.
constexpr uint16_t kCrtcDataOffset = 1;
constexpr uint16_t kModeControlOffset = 4;
constexpr uint16_t kColorSelectOffset = 5;
constexpr uint16_t kStatusOffset = 6;

// CRT controller registers the BIOS sets.
constexpr uint8_t kCrtcCursorStart = 0x0A;
constexpr uint8_t kCrtcCursorEnd = 0x0B;
constexpr uint8_t kCrtcCursorHigh = 0x0E;
constexpr uint8_t kCrtcCursorLow = 0x0F;

// Status port bits.
constexpr uint8_t kStatusDisplayDisabled = 0x01;  // MDA: horizontal drive
constexpr uint8_t kStatusVerticalRetrace = 0x08;  // MDA: video
constexpr uint8_t kStatusRetrace = kStatusDisplayDisabled | kStatusVerticalRetrace;
constexpr uint8_t kStatusHerculesSync = 0x80;

}  // namespace

VideoBios::VideoBios(Memory& memory, const Profile& profile)
    : memory_(memory), profile_(profile), traits_(TraitsOf(profile.adapter)) {
  // Only bits 4-5 of the equipment word are replaced by the adapter's; the other bits are kept.
  const uint16_t equipment = memory_.PeekWord(bda::At(bda::kEquipment)) & ~kEquipmentVideoBits;
  memory_.PokeWord(bda::At(bda::kEquipment), equipment | traits_.equipment_video);
  memory_.Poke(bda::At(bda::kEgaSwitches), traits_.ega_switches);
  memory_.Poke(bda::At(bda::kVideoFlags), traits_.video_flags);
  // Cleared, so video memory starts as blanks.
  SetMode(traits_.start_mode, true);
}

// Rows a ROM font of this height gives in text mode, or 0 when the adapter
// has no such font.
uint8_t VideoBios::FontRows(uint8_t char_height) const {
  switch (char_height) {
    case 8: return traits_.rows_8x8;
    case 14: return traits_.rows_8x14;
    case 16: return traits_.rows_8x16;
    default: return 0;
  }
}

FarPtr VideoBios::ScreenBase() const {
  return FarPtr{mode_ == kMonoMode ? kMonoSegment : kColorSegment, 0};
}

uint16_t VideoBios::CrtcPort() const {
  return mode_ == kMonoMode ? port::kMonoCrtcIndex : port::kColorCrtcIndex;
}

void VideoBios::SetMode(uint8_t mode, bool clear) {
  // Any non-text mode is ignored outright: mode, fields and data area stay as they were.
  if (mode != 2 && mode != 3 && mode != kMonoMode) return;  // text modes only
  // A mode the card (or its display) cannot show gives the one it starts in.
  if (!(traits_.modes & ModeBit(mode))) mode = traits_.start_mode;
  const bool mono = mode == kMonoMode;
  mode_ = mode;
  rows_ = 25;
  char_height_ = traits_.char_height;
  blink_ = true;
  border_ = 0;
  cursor_shape_ = mono ? kMonoCursor : kColorCursor;
  // All CRT registers return to zero except cursor start and end, so the hardware cursor location
  // is 0 again.
  crtc_ = {};
  crtc_index_ = 0;
  crtc_[kCrtcCursorStart] = static_cast<uint8_t>(cursor_shape_ >> 8);
  crtc_[kCrtcCursorEnd] = static_cast<uint8_t>(cursor_shape_);

  memory_.Poke(bda::At(bda::kVideoMode), mode_);
  memory_.PokeWord(bda::At(bda::kColumns), 80);
  // 1000h bytes per page: 80 x 25 x 2 = 4000 bytes, rounded up to 4096.
  memory_.PokeWord(bda::At(bda::kPageSize), 0x1000);
  memory_.PokeWord(bda::At(bda::kPageStart), 0);
  for (uint16_t page = 0; page < 8; ++page) {
    memory_.PokeWord(bda::At(bda::kCursorPosition + 2 * page), 0);
  }
  memory_.PokeWord(bda::At(bda::kCursorShape), cursor_shape_);
  memory_.Poke(bda::At(bda::kActivePage), 0);
  memory_.PokeWord(bda::At(bda::kCrtcPort), CrtcPort());
  memory_.Poke(bda::At(bda::kModeControl), mode_ == 2 ? kModeControlText80Bw : kModeControlText80);
  memory_.Poke(bda::At(bda::kPalette), mono ? 0 : kCgaPalette);
  // Only EGA-class BIOSes fill in rows minus one; for the others the byte stays 0.
  memory_.Poke(bda::At(bda::kRowsMinusOne), traits_.ega_bios ? rows_ - 1 : 0);
  memory_.PokeWord(bda::At(bda::kCharHeight), char_height_);
  // The keep-screen bit is set only when the adapter has an EGA info byte and this mode set did
  // not clear the screen.
  const bool kept = !clear && traits_.ega_misc != 0;
  memory_.Poke(bda::At(bda::kEgaInfo), traits_.ega_misc | (kept ? kKeepScreenBit : 0));

  if (clear) {
    const FarPtr base = ScreenBase();
    // 8000h bytes from the screen base, written as 4000h words of a space on attribute 07h.
    for (uint32_t i = 0; i < kVideoRamBytes; i += 2) {
      memory_.PokeWord(base + static_cast<uint16_t>(i), kBlank);
    }
  }
}

void VideoBios::LoadFont(uint8_t char_height) {
  const uint8_t rows = FontRows(char_height);
  // Without recalculation (MCGA) the font goes to the character generator
  // and the screen keeps its rows and scan lines.
  if (rows == 0 || !traits_.font_recalculates_rows) return;
  rows_ = rows;
  char_height_ = char_height;
  memory_.Poke(bda::At(bda::kRowsMinusOne), rows_ - 1);
  memory_.PokeWord(bda::At(bda::kCharHeight), char_height_);
  // The page size follows the new rows: a font giving 50 rows makes it 50 x 160 = 8000 bytes.
  memory_.PokeWord(bda::At(bda::kPageSize), static_cast<uint16_t>(rows_ * 160));
}

void VideoBios::SetBlink(bool blink) {
  blink_ = blink;
  uint8_t control = memory_.Peek(bda::At(bda::kModeControl));
  // Only bit 5 of the data area's mode-control byte changes.
  control = blink ? (control | kBlinkBit) : (control & ~kBlinkBit);
  memory_.Poke(bda::At(bda::kModeControl), control);
}

FarPtr VideoBios::ShadowBase() const {
  return profile_.shadow_buffer.value_or(kShadowBuffer);
}

void VideoBios::CopyShadowToScreen() {
  // Copies one screen of rows_ x 160 bytes, not the whole 50-row buffer.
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
    // An AH it does not know is reported with sub-function 0.
    default: return bios::UnknownCall{bios::kVideoInt, regs.ah(), 0};
  }
  return std::nullopt;
}

void VideoBios::ModeService(const Registers& regs) {
  // Bit 7 of the mode asks EGA and later BIOSes to keep the screen's content.
  SetMode(regs.al() & ~kKeepScreenBit, !(traits_.ega_bios && (regs.al() & kKeepScreenBit)));
}

void VideoBios::CursorShapeService(const Registers& regs) {
  cursor_shape_ = regs.cx;
  crtc_[kCrtcCursorStart] = regs.ch();
  crtc_[kCrtcCursorEnd] = regs.cl();
  // CX is not checked: it goes as given to both CRT cursor registers and to the data area.
  memory_.PokeWord(bda::At(bda::kCursorShape), regs.cx);
}

void VideoBios::CursorPositionService(const Registers& regs) {
  // The page is masked to 0-7, so BH = 9 writes page 1's position.
  const uint8_t page = regs.bh() & 7;
  memory_.PokeWord(bda::At(bda::kCursorPosition + 2 * page), regs.dx);
  // The position is stored for any page, but the CRT cursor moves only when the page is the active
  // one.
  if (page != memory_.Peek(bda::At(bda::kActivePage))) return;
  // The CRT controller's cursor location: a character offset in video memory.
  const uint16_t columns = memory_.PeekWord(bda::At(bda::kColumns));
  // The page start is in bytes, halved to characters: page start 0, row 2, column 10 and 80
  // columns give 170, so high 00h and low AAh.
  const uint16_t at = static_cast<uint16_t>(memory_.PeekWord(bda::At(bda::kPageStart)) / 2 +
                                            regs.dh() * columns + regs.dl());
  crtc_[kCrtcCursorHigh] = static_cast<uint8_t>(at >> 8);
  crtc_[kCrtcCursorLow] = static_cast<uint8_t>(at);
}

void VideoBios::GetCursorService(Registers& regs) const {
  // Masks the page as the setter does, so it reads back what CursorPositionService stored.
  regs.dx = memory_.PeekWord(bda::At(bda::kCursorPosition + 2 * (regs.bh() & 7)));
  regs.cx = memory_.PeekWord(bda::At(bda::kCursorShape));
}

void VideoBios::BorderService(const Registers& regs) {
  // Mode 7 has no border; BH = 1 selects a graphics palette.
  if (regs.bh() == 0 && traits_.border && mode_ != kMonoMode) {
    border_ = regs.bl() & 0x0F;
    const uint8_t palette = memory_.Peek(bda::At(bda::kPalette));
    memory_.Poke(bda::At(bda::kPalette), (palette & 0xE0) | (regs.bl() & 0x1F));
  }
}

void VideoBios::GetModeService(Registers& regs) const {
  regs.set_al(memory_.Peek(bda::At(bda::kVideoMode)));
  // AH gets only the low byte of the column word.
  regs.set_ah(memory_.Peek(bda::At(bda::kColumns)));
  regs.set_bh(memory_.Peek(bda::At(bda::kActivePage)));
}

std::optional<bios::UnknownCall> VideoBios::PaletteService(const Registers& regs) {
  if (regs.al() != bios::video::kToggleBlink) {
    return bios::UnknownCall{bios::kVideoInt, regs.ah(), regs.al()};
  }
  // BL = 1 turns blinking on and BL = 0 gives intensity; other BL values, and adapters without an
  // EGA BIOS, are answered with nothing done.
  if (traits_.ega_bios && regs.bl() <= 1) SetBlink(regs.bl() == 1);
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
  // Adapters without an EGA BIOS accept the call and leave the font and rows alone.
  if (traits_.ega_bios) LoadFont(height);
  return std::nullopt;
}

std::optional<bios::UnknownCall> VideoBios::AlternateSelectService(Registers& regs) {
  if (regs.bl() != bios::video::kEgaInformation) {
    return bios::UnknownCall{bios::kVideoInt, regs.ah(), regs.bl()};
  }
  // Without EGA information the registers are left as passed, so the caller still sees its own BL.
  if (traits_.ega_information) {
    regs.set_bh(traits_.mono_display ? 1 : 0);
    regs.set_bl(kEgaMemory256K);
    regs.set_ch(0);
    regs.set_cl(memory_.Peek(bda::At(bda::kEgaSwitches)) & kEgaSwitchBits);
  }
  return std::nullopt;
}

std::optional<bios::UnknownCall> VideoBios::DisplayCombinationService(Registers& regs) {
  if (regs.al() != bios::video::kReadCombination) {
    return bios::UnknownCall{bios::kVideoInt, regs.ah(), regs.al()};
  }
  // Display code 0 means the adapter has no such service, so the registers stay unchanged; the
  // profile's code, when set, overrides the adapter's.
  if (traits_.display_code != 0) {
    regs.set_al(bios::video::kDisplayCombination);
    regs.set_bl(profile_.display_code.value_or(traits_.display_code));
    regs.set_bh(0);
  }
  return std::nullopt;
}

void VideoBios::ShadowQueryService(Registers& regs) {
  // Without a multitasker ES:DI come back as passed.
  if (!profile_.multitasker) return;
  // The buffer starts as a copy of what the screen shows.
  const FarPtr shadow = ShadowBase();
  // Each query overwrites the buffer with the current screen.
  memory_.Copy(ScreenBase(), shadow, uint32_t{rows_} * 160);
  regs.es = shadow.segment;
  regs.di = shadow.offset;
}

std::optional<bios::UnknownCall> VideoBios::ShadowRefreshService(const Registers& regs) {
  // Only AL = 0 is known here.
  if (regs.al() != 0) return bios::UnknownCall{bios::kVideoInt, regs.ah(), regs.al()};
  if (profile_.multitasker) CopyShadowToScreen();
  return std::nullopt;
}

bool VideoBios::In(uint16_t port, uint8_t& value) {
  const uint16_t crtc = CrtcPort();
  if (port == crtc) {
    // Returning false lets the caller treat the port as one no adapter answers.
    if (!traits_.crtc_index_readable) return false;
    value = crtc_index_;
    return true;
  }
  if (port == crtc + kCrtcDataOffset) {
    // A data read needs an index within 00h-18h whose bit is set in the adapter's crtc_readable
    // mask.
    if (crtc_index_ >= crtc_.size() || !(traits_.crtc_readable >> crtc_index_ & 1)) return false;
    value = crtc_[crtc_index_];
    return true;
  }
  // The status port sits 6 above the index port: 3BAh or 3DAh.
  if (port != crtc + kStatusOffset) return false;

  ++(port == port::kMonoStatus ? mono_status_reads_ : color_status_reads_);
  switch (traits_.status) {
    case StatusKind::kMda:
      status_phase_ ^= 1;
      // MDA status alternates: every other read has bits 0 and 3 set.
      value = traits_.status_fixed | (status_phase_ ? kStatusRetrace : 0);
      return true;
    case StatusKind::kHercules:
      status_phase_ ^= 1;
      // Hercules alternates its sync bit 7 together with bit 0.
      value = traits_.status_fixed | (status_phase_ ? kStatusHerculesSync | kStatusDisplayDisabled : 0);
      return true;
    case StatusKind::kRetrace:
      break;
  }
  // A profile's cycle replaces the computed status on 3DAh only, and each read steps to the next
  // of its bytes, wrapping at the end.
  if (port == port::kColorStatus && !profile_.cga_status_cycle.empty()) {
    const std::vector<uint8_t>& cycle = profile_.cga_status_cycle;
    const size_t phase = status_phase_ % cycle.size();
    value = cycle[phase];
    status_phase_ = (phase + 1) % cycle.size();
  } else {
    // Display enable comes and goes on every read; the vertical retrace
    // comes once a cycle, on a read with display enable off.
    const size_t phase = status_phase_ % kRetraceCycle;
    status_phase_ = (phase + 1) % kRetraceCycle;
    value = traits_.status_fixed;
    if (phase % 2 == 1) value |= kStatusDisplayDisabled;
    if (phase == kRetraceCycle - 1) value |= kStatusVerticalRetrace;
  }
  // Counts any read showing bit 0 or bit 3, which includes the MDA and Hercules patterns.
  if (value & kStatusRetrace) ++retrace_reads_;
  return true;
}

bool VideoBios::Out(uint16_t port, uint8_t value) {
  const uint16_t crtc = CrtcPort();
  if (port == crtc) {
    // Any index is stored; out-of-range indexes are dropped on data writes and refused on reads.
    crtc_index_ = value;
    return true;
  }
  if (port == crtc + kCrtcDataOffset) {
    if (crtc_index_ < crtc_.size()) crtc_[crtc_index_] = value;
    return true;
  }
  // Answered only by adapters with blink_by_port; the whole byte goes to the data area, and blink_
  // follows bit 5.
  if (port == crtc + kModeControlOffset && traits_.blink_by_port) {
    blink_ = (value & kBlinkBit) != 0;
    memory_.Poke(bda::At(bda::kModeControl), value);
    return true;
  }
  if (port == crtc + kColorSelectOffset && traits_.color_select) {
    border_ = value & 0x0F;
    memory_.Poke(bda::At(bda::kPalette), value);
    return true;
  }
  // Other ports in the two blocks, including the other adapter's CRT ports, are accepted and
  // ignored; ports outside both are refused.
  return (port >= 0x3B0 && port <= 0x3BF) || (port >= 0x3D0 && port <= 0x3DF);
}

TextScreen VideoBios::Screen() const {
  TextScreen screen{};
  screen.base = ScreenBase();
  screen.columns = 80;
  screen.rows = rows_;
  screen.monochrome = mode_ == kMonoMode;
  screen.blink = blink_;
  screen.border = border_;
  // Always page 0's cursor, whichever page is active.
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
  // kNil when the profile has no multitasker.
  return profile_.multitasker ? ShadowBase() : kNil;
}

}  // namespace rore::pc
