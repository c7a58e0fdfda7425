/*
 * Machine answers the program's BIOS calls, port reads and port writes, and keeps the BIOS data
 * area's timer ticks in step with the host clock. Intr first brings the ticks up to date, then
 * hands each vector to the video, equipment, keyboard, time or mouse service; any call a service
 * does not answer comes back as an UnknownCall and is counted and remembered. The tick count is
 * always start_ticks + tick_adjust_ + the host time converted to ticks, rewritten by SyncTicks
 * before every interrupt and after every wait. Key reads loop on Wait until the host has supplied
 * a key.
 */
#include "pc/machine.h"

#include <algorithm>

#include "pc/bios_data_area.h"
#include "pc/bios_services.h"
#include "pc/video_bios.h"

namespace rore::pc {
namespace {

// The heap lies between the program's notional code and data and the
// multitasker's shadow buffer, clear of the BIOS data area and video memory.
constexpr uint32_t kHeapBase = 0x10000;
// Stored as a far pointer in one dword: segment C800h in the high word, offset 0 in the low word,
// so the vector is nonzero and a reader that checks for a driver finds one.
constexpr uint32_t kMouseDriverEntry = 0xC8000000;  // C800:0000, an option ROM's place
constexpr uint32_t kHeapLimit = 0x90000;

uint32_t HeapSize(const Profile& profile) {
  // The heap must end at or below kHeapLimit, so it gets at most 80000h bytes; the default 40000h
  // fits whole.
  return std::min(profile.heap_bytes, kHeapLimit - kHeapBase);
}

// Timer ticks in `ms` of host time: the PIT input clock over 65536 per tick.
uint64_t TicksIn(uint64_t ms) {
  // Multiplying before dividing keeps the fractions of a tick that a division per millisecond
  // would lose.
  return ms * Speaker::kTimerHz / (uint64_t{65536} * 1000);
}

}  // namespace

Machine::Machine(const Profile& profile, Host& host)
    : profile_(profile),
      host_(host),
      memory_(),
      keyboard_(memory_, profile.keyboard),
      mouse_(profile.mouse),
      speaker_(),
      heap_(kHeapBase, HeapSize(profile)),
      dos_(),
      video_(std::make_unique<VideoBios>(memory_, profile)) {
  // Reducing the start value modulo a day keeps the first sync from reporting a midnight that
  // never passed.
  profile_.start_ticks %= bda::kTicksPerDay;
  SyncTicks();
  // Each disk write DOS performs becomes a wait, so the host gets control and the ticks are
  // brought up to date afterwards.
  dos_.OnDiskWrite([this] { Wait(WaitKind::kDiskWrite, 0); });
  // The mouse driver's entry, where its vector points; nothing runs there.
  if (profile_.mouse) memory_.PokeDword(bios::VectorOf(bios::kMouseInt), kMouseDriverEntry);
}

Machine::~Machine() = default;

void Machine::SyncTicks() {
  // The total may span several days; only the part within the current day goes to 0040:006C.
  const uint64_t total = profile_.start_ticks + tick_adjust_ + TicksIn(host_.Now());
  const uint64_t days = total / bda::kTicksPerDay;
  memory_.PokeDword(bda::At(bda::kTimerTicks), static_cast<uint32_t>(total % bda::kTicksPerDay));
  // The flag is set to 1, not counted up, so several midnights passed between two reads show as
  // one.
  if (days > days_seen_) {
    memory_.Poke(bda::At(bda::kTimerMidnight), 1);
    days_seen_ = days;
  }
}

void Machine::Wait(WaitKind kind, uint32_t ms) {
  host_.Wait(*this, kind, ms);
  SyncTicks();
}

void Machine::Intr(uint8_t vector, Registers& regs) {
  // Syncing first lets every service, the time service above all, see the ticks as they are at
  // this call.
  SyncTicks();
  std::optional<bios::UnknownCall> unknown;
  switch (vector) {
    case bios::kVideoInt: unknown = video_->Service(regs); break;
    case bios::kEquipmentInt: EquipmentService(regs); break;
    case bios::kKeyboardInt: unknown = KeyboardService(regs); break;
    case bios::kTimeInt: unknown = TimeService(regs); break;
    case bios::kMouseInt: unknown = mouse_.Service(regs); break;
    // An unanswered vector is recorded with its AH and a subfunction of 0; the registers stay as
    // they were.
    default: unknown = bios::UnknownCall{vector, regs.ah(), 0}; break;
  }
  if (unknown) RecordUnknown(*unknown);
}

void Machine::RecordUnknown(const bios::UnknownCall& call) {
  // Every unknown call is counted, but only distinct ones (by UnknownCall equality) are kept, and
  // only until the list holds kMaxUnknownKept.
  ++unknown_count_;
  if (unknown_calls_.size() < kMaxUnknownKept &&
      std::find(unknown_calls_.begin(), unknown_calls_.end(), call) == unknown_calls_.end()) {
    unknown_calls_.push_back(call);
  }
}

void Machine::EquipmentService(Registers& regs) const {
  // INT 11h hands back the equipment word from the BIOS data area unchanged in AX.
  regs.ax = memory_.PeekWord(bda::At(bda::kEquipment));
}

std::optional<bios::UnknownCall> Machine::KeyboardService(Registers& regs) {
  using namespace bios::keyboard;
  const uint8_t function = regs.ah();
  // The enhanced read 10h is waited on only when the profile has the 101-key keyboard; on the
  // 84-key profile it goes straight to Keyboard::Service.
  const bool enhanced = profile_.keyboard == KeyboardKind::kEnhanced101;
  // A read waits for a key; the host is the only one who can bring it.
  if (function == kRead || (function == kEnhancedRead && enhanced)) {
    while (!keyboard_.HasKey(function == kEnhancedRead)) Wait(WaitKind::kKeyRead, 0);
  }
  return keyboard_.Service(regs);
}

std::optional<bios::UnknownCall> Machine::TimeService(Registers& regs) {
  switch (regs.ah()) {
    case bios::time::kReadTicks: ReadTicksService(regs); break;
    case bios::time::kSetTicks: SetTicksService(regs); break;
    default: return bios::UnknownCall{bios::kTimeInt, regs.ah(), 0};
  }
  return std::nullopt;
}

void Machine::ReadTicksService(Registers& regs) {
  const uint32_t ticks = memory_.PeekDword(bda::At(bda::kTimerTicks));
  // Ticks 0001_00A0h come back as CX 0001h and DX 00A0h; AL receives the midnight flag, which is
  // then cleared.
  regs.cx = static_cast<uint16_t>(ticks >> 16);
  regs.dx = static_cast<uint16_t>(ticks);
  regs.set_al(memory_.Peek(bda::At(bda::kTimerMidnight)));
  memory_.Poke(bda::At(bda::kTimerMidnight), 0);
}

void Machine::SetTicksService(const Registers& regs) {
  // Later ticks follow on from the value given.
  const uint32_t wanted = (uint32_t{regs.cx} << 16 | regs.dx) % bda::kTicksPerDay;
  const uint64_t now = profile_.start_ticks + tick_adjust_ + TicksIn(host_.Now());
  const uint64_t today = now % bda::kTicksPerDay;
  // Adding wanted + day - today makes the new total congruent to wanted modulo a day while never
  // making it smaller: with today 100 and wanted 40, the total grows by a day less 60.
  tick_adjust_ += wanted + bda::kTicksPerDay - today;  // keeps the total moving forward
  // The day that adjustment adds is recorded as already seen, so setting the time does not raise
  // the midnight flag.
  days_seen_ = (profile_.start_ticks + tick_adjust_ + TicksIn(host_.Now())) / bda::kTicksPerDay;
  memory_.Poke(bda::At(bda::kTimerMidnight), 0);
  SyncTicks();
}

uint8_t Machine::In(uint16_t port) {
  // Only the speaker answers the gate port; the video BIOS may answer any other port, and
  // unanswered ports read FFh.
  if (port == port::kSpeakerGate) return speaker_.In(port);
  uint8_t value = 0xFF;
  if (video_->In(port, value)) return value;
  return 0xFF;  // nothing answers: the bus floats high
}

void Machine::Out(uint16_t port, uint8_t value) {
  switch (port) {
    case port::kTimerChannel2:
    case port::kTimerControl:
    case port::kSpeakerGate: {
      // A negative result means the speaker's output did not change; otherwise the host receives
      // the new value.
      const int64_t change = speaker_.Out(port, value, host_.Now());
      if (change >= 0) host_.Speaker(static_cast<uint32_t>(change));
      break;
    }
    default:
      // Every port other than the three timer and speaker ports is offered to the video BIOS,
      // which may ignore it.
      video_->Out(port, value);
      break;
  }
}

TextScreen Machine::ActiveScreen() const { return video_->Screen(); }

uint64_t Machine::StatusReads(uint16_t port) const { return video_->StatusReads(port); }

uint64_t Machine::RetraceReads() const { return video_->RetraceReads(); }

FarPtr Machine::ShadowBufferAddress() const { return video_->ShadowBufferAddress(); }

}  // namespace rore::pc
