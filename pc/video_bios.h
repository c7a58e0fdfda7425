#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "pc/adapter_traits.h"
#include "pc/bios_services.h"
#include "pc/far_ptr.h"
#include "pc/profile.h"
#include "pc/registers.h"

namespace rore::pc {

class Memory;
struct TextScreen;

// The video BIOS (INT 10h) and the display adapter's registers as this
// profile's adapter has them (its AdapterTraits): text modes 2, 3 and 7, the
// ROM fonts, cursor, border, blink/intensity, the detection services, the
// CRT controller, the status and mode-control ports, and a multitasker's
// shadow buffer.
class VideoBios {
 public:
  // Where a multitasker keeps its shadow screen buffer (room for 50 rows)
  // unless the profile says otherwise.
  static constexpr FarPtr kShadowBuffer{0x9000, 0x0000};
  static constexpr uint32_t kShadowBufferBytes = 80 * 50 * 2;

  VideoBios(Memory& memory, const Profile& profile);

  // INT 10h: nullopt when answered (as this adapter would, which may be
  // by doing nothing), else the call the virtual PC does not know.
  std::optional<bios::UnknownCall> Service(Registers& regs);

  // Ports 3B4h-3BFh and 3D4h-3DFh; false when the adapter does not answer the port.
  bool In(uint16_t port, uint8_t& value);
  bool Out(uint16_t port, uint8_t value);

  TextScreen Screen() const;
  uint64_t StatusReads(uint16_t port) const;
  uint64_t RetraceReads() const { return retrace_reads_; }
  FarPtr ShadowBufferAddress() const;

 private:
  uint8_t FontRows(uint8_t char_height) const;
  uint16_t CrtcPort() const;  // 3B4h in mode 7, else 3D4h

  void ModeService(const Registers& regs);
  void CursorShapeService(const Registers& regs);
  void CursorPositionService(const Registers& regs);
  void GetCursorService(Registers& regs) const;
  void BorderService(const Registers& regs);
  void GetModeService(Registers& regs) const;
  std::optional<bios::UnknownCall> PaletteService(const Registers& regs);
  std::optional<bios::UnknownCall> FontService(const Registers& regs);
  std::optional<bios::UnknownCall> AlternateSelectService(Registers& regs);
  std::optional<bios::UnknownCall> DisplayCombinationService(Registers& regs);
  void ShadowQueryService(Registers& regs);
  std::optional<bios::UnknownCall> ShadowRefreshService(const Registers& regs);

  void SetMode(uint8_t mode, bool clear);
  void LoadFont(uint8_t char_height);
  void SetBlink(bool blink);
  void CopyShadowToScreen();
  FarPtr ScreenBase() const;
  FarPtr ShadowBase() const;

  Memory& memory_;
  Profile profile_;
  const AdapterTraits& traits_;
  uint8_t mode_ = 3;
  uint8_t rows_ = 25;
  uint8_t char_height_ = 16;
  bool blink_ = true;
  uint8_t border_ = 0;
  uint16_t cursor_shape_ = 0x0607;
  std::array<uint8_t, 0x19> crtc_{};  // CRT controller registers 00h-18h
  uint8_t crtc_index_ = 0;
  size_t status_phase_ = 0;
  uint64_t mono_status_reads_ = 0;
  uint64_t color_status_reads_ = 0;
  uint64_t retrace_reads_ = 0;
};

}  // namespace rore::pc
