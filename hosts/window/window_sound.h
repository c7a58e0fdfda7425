#pragma once
#include <SDL_audio.h>

#include <cstdint>
#include <string>
#include <vector>

// The PC speaker through SDL audio: a square wave at the frequency the
// program set, for exactly as long as it sounded on the host's clock.
namespace rore::host {

// A square wave generator that keeps its phase between calls.
class SquareWave {
 public:
  explicit SquareWave(int sample_rate) : rate_(sample_rate) {}
  // Appends `count` samples at `hz` (silence when 0).
  void Append(std::vector<int16_t>& out, size_t count, uint32_t hz);

  static constexpr int16_t kAmplitude = 6000;

 private:
  int rate_;
  uint64_t phase_ = 0;  // in units of 1/rate_ of a period, times hz
};

class SpeakerSound {
 public:
  SpeakerSound() = default;
  ~SpeakerSound();
  SpeakerSound(const SpeakerSound&) = delete;
  SpeakerSound& operator=(const SpeakerSound&) = delete;

  // Opens the default audio device; false (and silent from then on) when
  // there is none. `now_ms` is the host's clock.
  bool Open(uint64_t now_ms, std::string& error);

  // The speaker changes to `hz` (0: off) at `now_ms`.
  void Set(uint32_t hz, uint64_t now_ms);
  // Queues the sound up to `now_ms` (and a little ahead, so that the device
  // never runs dry while the program computes).
  void Pump(uint64_t now_ms);
  // Plays what is queued to the end and closes the device.
  void Close(uint64_t now_ms);

  static constexpr int kSampleRate = 44100;
  static constexpr uint64_t kLeadMs = 120;

 private:
  void QueueUntil(uint64_t ms);

  SDL_AudioDeviceID device_ = 0;
  bool audio_started_ = false;
  uint64_t start_ms_ = 0;
  uint64_t queued_samples_ = 0;
  uint32_t hz_ = 0;
  SquareWave wave_{kSampleRate};
  std::vector<int16_t> buffer_;
};

}  // namespace rore::host
