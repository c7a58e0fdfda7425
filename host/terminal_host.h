#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/terminal_signals.h"
#include "host/terminal_style.h"
#include "pc/host.h"
#include "pc/machine.h"

// ncurses' screen handle.
struct screen;

namespace rore::host {

struct TerminalOptions {
  bool sound = true;  // tones ring the terminal bell
};

// The PC's host in a real terminal: it shows the PC's active text screen, turns
// typed keys into BIOS key codes, sleeps while the program waits, and rings the
// bell for tones. The terminal is put back as it was by Close, by the
// destructor, and by the signal handlers on every other way out.
class TerminalHost : public pc::Host {
 public:
  // Sets up the terminal of standard input and output, or /dev/tty when either
  // of them is not a terminal. Empty with a one-line reason in `error` when
  // there is no terminal to use.
  static std::unique_ptr<TerminalHost> Open(const TerminalOptions& options, std::string& error);
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Puts the terminal back: modes, colours, cursor, the normal screen. Once.
  void Close();

  void Wait(pc::Machine& pc, pc::WaitKind kind, uint32_t ms) override;
  uint64_t Now() const override;
  void Speaker(uint32_t hz) override;

  // How long after an Esc byte the rest of a sequence may come; after that a
  // lone Esc is the Esc key.
  static constexpr uint64_t kEscDelayMs = 50;
  // Bells closer together than this are merged into one.
  static constexpr uint64_t kBellGapMs = 250;

 private:
  struct Tty {
    int in_fd = -1;
    int out_fd = -1;
    int owned_fd = -1;  // /dev/tty, when opened here
  };
  TerminalHost(const TerminalOptions& options, Tty tty, const termios& shell_modes);
  bool Start(std::string& error);

  // Drawing.
  void Draw(pc::Machine& pc);
  void DrawSizeNotice(int need_cols, int need_rows);
  void DrawBorder(const pc::TextScreen& screen);
  void ShowCursor(const pc::TextScreen& screen);
  void SetCursorLook(CursorLook look);
  int PairFor(int fg, int bg);
  void Invalidate() { frame_valid_ = false; }

  // Input and events.
  void ReadInput();
  void DecodeInput(bool final);
  bool FeedKeys(pc::Machine& pc);
  void HandleEvents(pc::Machine& pc);
  void Resize();
  void Resume();

  TerminalOptions options_;
  Tty tty_;
  termios shell_modes_{};
  std::optional<SignalGuard> guard_;
  screen* screen_ = nullptr;
  FILE* in_file_ = nullptr;
  FILE* out_file_ = nullptr;
  bool open_ = false;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();

  ColorDepth depth_ = ColorDepth::kNone;
  std::vector<int> pairs_;  // (fg + 1) * 17 + (bg + 1) -> colour pair, 0 when not made yet
  int next_pair_ = 1;

  // What the terminal shows now.
  bool frame_valid_ = false;
  pc::TextScreen shown_{};
  std::vector<uint16_t> cells_;  // character low byte, attribute high byte
  std::optional<CursorLook> cursor_look_;
  bool cursor_style_set_ = false;  // a cursor style was sent and must be reset at the end

  std::string input_;                    // bytes read, not decoded yet
  std::optional<uint64_t> input_since_;  // when the incomplete bytes began to wait
  std::deque<uint16_t> keys_;            // decoded keys the BIOS buffer had no room for yet
  std::optional<uint64_t> last_bell_;
};

}  // namespace rore::host
