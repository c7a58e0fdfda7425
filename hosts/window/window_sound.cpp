/*
 * Plays the PC speaker as a square wave through SDL's audio queue. SpeakerSound counts the samples
 * queued since Open. Each Set, Pump and Close tops the queue up to a target time on the host's
 * clock, using SquareWave at the frequency in force. Keeping the queue kLeadMs ahead of now delays
 * each change by that much, but every tone keeps its exact length. Nothing is queued unless Open
 * found a device. Close sounds out what is left, up to a time limit, then releases the device and
 * the audio subsystem.
 */
#include "hosts/window/window_sound.h"

#include <SDL.h>

namespace rore::host {
namespace {
// This is the device buffer size requested from SDL.
constexpr uint16_t kDeviceBufferSamples = 1024;
// Closing waits for the queue to play out, but no longer than this.
constexpr uint64_t kDrainLimitMs = 2000;
// Close polls the queue at this interval, so the 2000 ms limit allows at most 400 polls.
constexpr uint32_t kDrainStepMs = 5;
}  // namespace

void SquareWave::Append(std::vector<int16_t>& out, size_t count, uint32_t hz) {
  // phase_ advances by hz per sample and wraps at rate_, so a period lasts rate_/hz samples. For
  // example, at 44100 and 441 Hz a period is 100 samples, high while phase_ is below 22050, which
  // is the first 50.
  const uint64_t period = static_cast<uint64_t>(rate_);  // phase units per period, times hz
  for (size_t i = 0; i < count; ++i) {
    if (hz == 0) {
      out.push_back(0);
      continue;
    }
    out.push_back(phase_ < period / 2 ? kAmplitude : static_cast<int16_t>(-kAmplitude));
    phase_ = (phase_ + hz) % period;
  }
  // Resetting the phase after silence makes the next tone start on its high half.
  if (hz == 0) phase_ = 0;
}

SpeakerSound::~SpeakerSound() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  // This covers an object destroyed without Close, or one whose Open failed after the subsystem
  // started.
  if (audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SpeakerSound::Open(uint64_t now_ms, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no audio: ") + SDL_GetError();
    return false;
  }
  // This is set before the device is opened, so a failed device open still quits the subsystem
  // later.
  audio_started_ = true;
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kDeviceBufferSamples;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device_ == 0) {
    error = std::string("no audio device: ") + SDL_GetError();
    return false;
  }
  start_ms_ = now_ms;
  SDL_PauseAudioDevice(device_, 0);
  // Queues the first lead of silence so the device has data the moment it is unpaused.
  QueueUntil(now_ms + kLeadMs);
  return true;
}

void SpeakerSound::QueueUntil(uint64_t ms) {
  // Nothing is queued without a device or for a time before Open.
  if (device_ == 0 || ms < start_ms_) return;
  // Converts the time since Open into a total sample count: 250 ms gives 250*44100/1000 = 11025.
  // Only the difference from queued_samples_ is generated.
  const uint64_t target = (ms - start_ms_) * kSampleRate / 1000;
  if (target <= queued_samples_) return;
  buffer_.clear();
  wave_.Append(buffer_, static_cast<size_t>(target - queued_samples_), hz_);
  SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(buffer_.size() * sizeof(int16_t)));
  queued_samples_ = target;
}

void SpeakerSound::Set(uint32_t hz, uint64_t now_ms) {
  // Everything before the change is queued at the old frequency; the change
  // sounds the same lead later, so every tone keeps its length.
  QueueUntil(now_ms + kLeadMs);
  hz_ = hz;
}

void SpeakerSound::Pump(uint64_t now_ms) { QueueUntil(now_ms + kLeadMs); }

void SpeakerSound::Close(uint64_t now_ms) {
  if (device_ != 0) {
    // Sounds the current frequency up to now, then a lead of silence, so the last tone is not cut.
    QueueUntil(now_ms);
    hz_ = 0;
    QueueUntil(now_ms + kLeadMs);
    for (uint64_t waited = 0; SDL_GetQueuedAudioSize(device_) > 0 && waited < kDrainLimitMs;
         waited += kDrainStepMs) {
      SDL_Delay(kDrainStepMs);
    }
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audio_started_ = false;
}

}  // namespace rore::host
