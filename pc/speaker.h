#pragma once
#include <cstdint>
#include <vector>

namespace rore::pc {

// One tone as it sounded: frequency, and start and stop on the host's clock
// (ms). A tone still sounding has stop_ms 0.
struct Tone {
  uint32_t hz = 0;
  uint64_t start_ms = 0;
  uint64_t stop_ms = 0;
  friend bool operator==(const Tone&, const Tone&) = default;
};

// The PC speaker: timer channel 2 (ports 43h, 42h) sets the frequency, bits
// 0-1 of port 61h gate it. Every tone is kept in a log.
class Speaker {
 public:
  static constexpr uint32_t kTimerHz = 1193182;

  // Port writes; `now_ms` is the host clock. Returns the frequency that starts
  // sounding, 0 when the sound stops, or nullopt-like -1 when nothing changed.
  int64_t Out(uint16_t port, uint8_t value, uint64_t now_ms);
  uint8_t In(uint16_t port) const;

  const std::vector<Tone>& log() const { return log_; }
  void ClearLog() { log_.clear(); }
  bool sounding() const { return sounding_; }

 private:
  uint16_t divisor_ = 0;
  uint8_t access_ = 0x30;  // control word bits 4-5: 10h low byte, 20h high byte, 30h both
  bool low_byte_next_ = true;
  uint8_t port61_ = 0;
  bool sounding_ = false;
  std::vector<Tone> log_;
};

}  // namespace rore::pc
