/*
 * Models the PC speaker from port writes. Control words on 43h choose how bytes on 42h fill timer
 * channel 2's divisor, and bits 0-1 of port 61h gate the sound. Out updates that state, then
 * compares the sounding state before and after the write. From that it opens or closes an entry in
 * the tone log and reports the change. In answers only port 61h.
 */
#include "pc/speaker.h"

#include "pc/machine.h"

namespace rore::pc {
namespace {

// Control word (port 43h): bits 6-7 the channel, bits 4-5 how the divisor is written.
constexpr uint8_t kChannelMask = 0xC0;
constexpr uint8_t kChannel2 = 0x80;
constexpr uint8_t kAccessMask = 0x30;
constexpr uint8_t kLowOnly = 0x10;
constexpr uint8_t kHighOnly = 0x20;
constexpr uint8_t kLowThenHigh = 0x30;
constexpr uint8_t kGateAndData = 0x03;  // port 61h: timer 2 gate and speaker data

// Rounds the timer clock over the divisor to the nearest hertz, with divisor 0 counting as 65536:
// divisor 1193 gives (1193182 + 596) / 1193 = 1000 Hz, divisor 0 gives 18 Hz.
uint32_t Frequency(uint16_t divisor) {
  const uint32_t d = divisor == 0 ? 0x10000 : divisor;
  return (Speaker::kTimerHz + d / 2) / d;
}

}  // namespace

int64_t Speaker::Out(uint16_t port, uint8_t value, uint64_t now_ms) {
  const bool was_sounding = sounding_;
  switch (port) {
    case port::kTimerControl:
      // Only channel-2 words with a nonzero access field change the write mode; each restarts a
      // low-then-high pair at its low byte, and access 00h leaves everything as it was.
      if ((value & kChannelMask) == kChannel2 && (value & kAccessMask) != 0) {
        access_ = value & kAccessMask;
        low_byte_next_ = true;
      }
      break;
    case port::kTimerChannel2:
      if (access_ == kLowOnly) {
        divisor_ = (divisor_ & 0xFF00) | value;
      } else if (access_ == kHighOnly) {
        divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8));
      } else if (low_byte_next_) {
        divisor_ = (divisor_ & 0xFF00) | value;
        low_byte_next_ = false;
      } else {
        divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8));
        low_byte_next_ = true;
      }
      break;
    case port::kSpeakerGate:
      port61_ = value;
      break;
    default:
      return -1;
  }
  // Recomputed after every handled port, so a divisor write alone can retune a tone already
  // sounding.
  sounding_ = (port61_ & kGateAndData) == kGateAndData;
  // A divisor half written does not change the tone yet.
  const bool divisor_settled = access_ != kLowThenHigh || low_byte_next_;
  const uint32_t hz = Frequency(divisor_);
  if (!sounding_) {
    if (!was_sounding) return -1;
    if (!log_.empty()) log_.back().stop_ms = now_ms;
    return 0;
  }
  if (was_sounding) {
    // While sounding, a half-written divisor or the last logged frequency reports nothing; a new
    // frequency closes the old entry at now_ms before the new one opens with stop 0.
    if (!divisor_settled || (!log_.empty() && hz == log_.back().hz)) return -1;
    if (!log_.empty()) log_.back().stop_ms = now_ms;  // a new frequency ends the old tone
  }
  log_.push_back(Tone{hz, now_ms, 0});
  return hz;
}

uint8_t Speaker::In(uint16_t port) const {
  if (port == port::kSpeakerGate) return port61_;
  return 0xFF;
}

}  // namespace rore::pc
