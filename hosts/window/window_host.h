#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "hosts/window/console_font.h"
#include "hosts/window/window_render.h"
#include "hosts/window/window_sound.h"
#include "pc/host.h"
#include "pc/machine.h"

struct SDL_Window;
union SDL_Event;

namespace rore::host {

struct WindowOptions {
  bool sound = true;                   // the speaker plays through the audio device
  // The picture keeps the frame's own dots and lines, one pixel each, in
  // place of the monitor's 4:3 shape.
  bool square_pixels = false;
  Phosphor phosphor = Phosphor::kGreen;  // monochrome monitors
  std::string font_dir = kConsoleFontDir;
  // Where Print Screen writes the window's picture; with `screenshot_at_start`
  // it is also written when the program first waits for a key.
  std::string screenshot_path = "rorerovi-screen.png";
  bool screenshot_at_start = false;
  std::string title = "rorerovi";
};

// The PC's host in an SDL window: it shows the PC's text screen as its monitor
// did (WindowRender), plays the speaker, and types the window's keys on the
// PC's keyboard. The picture has the monitor's shape and is drawn on the
// CPU straight into the window's surface (no GPU, no GL library loaded); it
// grows by whole factors, and the window is never smaller than it at 1x.
class WindowHost : public pc::Host {
 public:
  // Loads the fonts and opens the window for a PC of `adapter`. Empty with a
  // one-line reason in `error` when there is no display or no font.
  static std::unique_ptr<WindowHost> Open(const WindowOptions& options, pc::Adapter adapter, std::string& error);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Lets the sound play out and closes the window. Once.
  void Close();

  void Wait(pc::Machine& pc, pc::WaitKind kind, uint32_t ms) override;
  // The real time since the window opened, less the time timed waits ran
  // over their end: a wait that wakes late ends at its deadline on this
  // clock, so a 100 ms tone lasts 100 ms of sound however busy the machine.
  uint64_t Now() const override;
  void Speaker(uint32_t hz) override;

  // The picture shown last (for tests and screenshots).
  const Frame& shown() const { return shown_; }
  // Why the sound is off, when it is ("" when it plays, was not asked for,
  // or has not been started yet: the device is opened after the first
  // picture, or at the first tone).
  const std::string& sound_note() const { return sound_note_; }

  // Called at every wait before events are read: tests inject SDL events here.
  std::function<void(pc::Machine&, pc::WaitKind)> on_wait;

  // While the program waits, the window's events and the blink phases are
  // looked at this often: a key is seen this long after it is typed at most.
  static constexpr uint32_t kPollMs = 8;

 private:
  WindowHost(const WindowOptions& options, FontSet fonts);
  bool Start(pc::Adapter adapter, std::string& error);
  void StartSound();

  // Now(), but a clock past `deadline` is set back to it (see Now).
  uint64_t LandAt(uint64_t deadline);
  void Present(pc::Machine& pc);
  void HandleEvent(pc::Machine& pc, const SDL_Event& event);
  bool FeedKeys(pc::Machine& pc);
  // Throws pc::CloseRequested at a wait for a key once the window was
  // closed and the keys typed before it were read.
  void DeliverClose(pc::Machine& pc, pc::WaitKind kind);
  void SaveScreenshot();

  WindowOptions options_;
  FontSet fonts_;
  SpeakerSound sound_;
  bool sound_on_ = false;
  bool sound_tried_ = false;
  std::string sound_note_;
  SDL_Window* window_ = nullptr;
  PictureSize minimum_;  // the window's smallest size: the picture at 1x
  bool open_ = false;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  uint64_t late_ms_ = 0;  // how far Now() lags the real clock

  Frame shown_;
  pc::Adapter shown_adapter_ = pc::Adapter::kVgaColor;
  BlinkPhase shown_phase_;
  bool drawn_ = false;  // the window shows shown_
  bool screenshot_pending_ = false;
  std::deque<uint16_t> keys_;  // typed keys the BIOS buffer had no room for yet
  bool close_pending_ = false;  // the window was closed; the program has not been told yet
};

}  // namespace rore::host
