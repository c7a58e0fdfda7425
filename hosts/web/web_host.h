#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "hosts/window/console_font.h"
#include "hosts/window/window_render.h"
#include "pc/host.h"
#include "pc/machine.h"

// The PC's host in a web page (WebAssembly): the screen drawn on the page's
// canvas by the window host's renderer and mirrored as text in its live
// region, the page's keys and pointer typed on the PC's keyboard and mouse,
// the speaker through Web Audio. The page (page.js) queues its events; the
// host takes them while the program waits, and sleeps there (ASYNCIFY), so
// the program's code runs unchanged.
namespace rore::host {

class WebHost : public pc::Host {
 public:
  explicit WebHost(FontSet fonts);

  void Wait(pc::Machine& pc, pc::WaitKind kind, uint32_t ms) override;
  uint64_t Now() const override;
  void Speaker(uint32_t hz) override;

  // The page asked for a new run (a file opened, another adapter chosen,
  // "start again"): the current run is told to close at its next wait for a
  // key, as a window's close button does. True until BeginRun.
  bool restart_requested() const { return restart_requested_; }

  // Between runs: sleeps until the page asks for a new run.
  void AwaitRestart();
  // Forgets the last run: its keys, its restart, the picture shown.
  void BeginRun();

  // While the program waits, the page's events are looked at this often.
  static constexpr uint32_t kPollMs = 8;

 private:
  // Takes the page's queued events: keys into keys_, the pointer into the
  // PC's mouse, a restart into restart_requested_.
  void TakeEvents(pc::Machine* pc);
  bool FeedKeys(pc::Machine& pc);
  // Draws the screen when it differs from the one shown (cells, cursor,
  // pointer, blink phase, mode), and its text when that differs.
  void Present(pc::Machine& pc);
  // Lets the browser run (events, drawing) when the program has not slept
  // for a while, so a polling loop cannot freeze the page.
  void Yield();

  FontSet fonts_;
  double start_ms_;
  double last_sleep_ms_;
  double presented_ms_ = 0;  // when the canvas was last brought up to date
  std::deque<uint16_t> keys_;
  bool restart_requested_ = false;
  bool close_delivered_ = false;

  // What the canvas shows, to draw again only on a change.
  std::vector<uint8_t> shown_cells_;
  std::vector<int> shown_state_;
  std::string shown_text_;
  PictureSize picture_;
  pc::Adapter adapter_ = pc::Adapter::kVgaColor;
  int rows_ = 25;
};

}  // namespace rore::host
