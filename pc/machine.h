#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "pc/bios_services.h"
#include "pc/dos.h"
#include "pc/far_ptr.h"
#include "pc/heap.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/mouse.h"
#include "pc/profile.h"
#include "pc/registers.h"
#include "pc/speaker.h"

namespace rore::pc {

class VideoBios;

// Ports the PC answers.
namespace port {
inline constexpr uint16_t kTimerChannel2 = 0x42;
inline constexpr uint16_t kTimerControl = 0x43;
inline constexpr uint16_t kSpeakerGate = 0x61;
// The CRT controller and its neighbours lie at 3B4h-3BAh in mode 7 and at
// 3D4h-3DAh otherwise.
inline constexpr uint16_t kMonoCrtcIndex = 0x3B4;
inline constexpr uint16_t kMonoCrtcData = 0x3B5;
inline constexpr uint16_t kMonoModeControl = 0x3B8;  // bit 5: blink enable
inline constexpr uint16_t kMonoStatus = 0x3BA;       // bit 7: vertical sync (Hercules)
inline constexpr uint16_t kColorCrtcIndex = 0x3D4;
inline constexpr uint16_t kColorCrtcData = 0x3D5;
inline constexpr uint16_t kColorModeControl = 0x3D8;  // bit 5: blink enable
inline constexpr uint16_t kColorSelect = 0x3D9;       // CGA: bits 0-3 border colour
inline constexpr uint16_t kColorStatus = 0x3DA;       // bit 0: display disabled, bit 3: vertical retrace
}  // namespace port

inline constexpr uint16_t kMonoSegment = 0xB000;
inline constexpr uint16_t kColorSegment = 0xB800;

// The part of video memory the display shows now.
struct TextScreen {
  FarPtr base;         // B000:0000 in mode 7, B800:0000 otherwise
  uint8_t columns;     // 80
  uint8_t rows;        // 25, 43 or 50
  bool monochrome;     // mode 7: monochrome attributes
  bool blink;          // attribute bit 7 blinks (else: bright background)
  uint8_t border;      // border colour 0-15
  uint16_t cursor;     // cursor position, row high byte, column low byte, 0-based
  uint16_t cursor_shape;  // start line high byte (bit 5: hidden), end line low byte
};

// A virtual IBM PC: memory, BIOS data area, video and keyboard BIOS, ports,
// timer, speaker, heap and DOS. There is no CPU: the program calls it as DOS
// code calls the BIOS.
class Machine {
 public:
  Machine(const Profile& profile, Host& host);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const Profile& profile() const { return profile_; }
  Host& host() { return host_; }
  Memory& memory() { return memory_; }
  const Memory& memory() const { return memory_; }
  Keyboard& keyboard() { return keyboard_; }
  Mouse& mouse() { return mouse_; }
  const Mouse& mouse() const { return mouse_; }
  Speaker& speaker() { return speaker_; }
  Heap& heap() { return heap_; }
  Dos& dos() { return dos_; }

  uint8_t Peek(FarPtr at) const { return memory_.Peek(at); }
  uint16_t PeekWord(FarPtr at) const { return memory_.PeekWord(at); }
  uint32_t PeekDword(FarPtr at) const { return memory_.PeekDword(at); }
  void Poke(FarPtr at, uint8_t v) { memory_.Poke(at, v); }
  void PokeWord(FarPtr at, uint16_t v) { memory_.PokeWord(at, v); }

  // Software interrupt: 10h video, 11h equipment, 16h keyboard, 1Ah time of
  // day, 33h mouse. Unknown vectors and services leave the registers as they were, and
  // are recorded.
  void Intr(uint8_t vector, Registers& regs);

  // The distinct calls made so far that the virtual PC does not answer (the
  // first kMaxUnknownKept of them), and how many such calls there were.
  static constexpr size_t kMaxUnknownKept = 64;
  std::span<const bios::UnknownCall> UnknownCalls() const { return unknown_calls_; }
  uint64_t UnknownCallCount() const { return unknown_count_; }

  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);

  void Cli() { interrupts_ = false; }
  void Sti() { interrupts_ = true; }
  bool InterruptsEnabled() const { return interrupts_; }

  // Hands control to the host (the program waits), then brings the timer
  // ticks up to date.
  void Wait(WaitKind kind, uint32_t ms);
  uint64_t Now() const { return host_.Now(); }
  // Recomputes 0040:006C (and the midnight flag) from the host clock.
  void SyncTicks();

  TextScreen ActiveScreen() const;

  // Reads of a status port so far (3BAh or 3DAh), and how many of them
  // reported a retrace (bit 0 or bit 3 set on an EGA-style or CGA status
  // port): with the usual status cycle, one per finished wait.
  uint64_t StatusReads(uint16_t port) const;
  uint64_t RetraceReads() const;

  // Where the multitasker's shadow buffer lies (nil without one).
  FarPtr ShadowBufferAddress() const;

 private:
  Profile profile_;
  Host& host_;
  Memory memory_;
  Keyboard keyboard_;
  Mouse mouse_;
  Speaker speaker_;
  Heap heap_;
  Dos dos_;
  std::unique_ptr<VideoBios> video_;
  void RecordUnknown(const bios::UnknownCall& call);
  void EquipmentService(Registers& regs) const;
  std::optional<bios::UnknownCall> KeyboardService(Registers& regs);
  std::optional<bios::UnknownCall> TimeService(Registers& regs);
  void ReadTicksService(Registers& regs);
  void SetTicksService(const Registers& regs);

  std::vector<bios::UnknownCall> unknown_calls_;
  uint64_t unknown_count_ = 0;

  bool interrupts_ = true;
  uint64_t tick_adjust_ = 0;  // ticks added by INT 1Ah 01h (set time)
  uint64_t days_seen_ = 0;    // midnights already flagged at 0040:0070
};

}  // namespace rore::pc
