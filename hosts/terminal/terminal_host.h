#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/screen_window.h"
#include "hosts/terminal/terminal_caps.h"
#include "hosts/terminal/terminal_signals.h"
#include "hosts/terminal/terminal_style.h"
#include "hosts/terminal/terminal_writer.h"
#include "pc/charset.h"
#include "pc/host.h"
#include "pc/machine.h"

// ncurses' screen handle.
struct screen;

namespace rore::host {

struct TerminalOptions {
  bool sound = true;              // tones ring the terminal bell
  std::string name = "rorerovi";  // the program, as the size notice names it
  // How long after an Esc byte the rest of a sequence may come; after that a
  // lone Esc is the Esc key.
  uint64_t esc_delay_ms = 50;
  // Whether the terminal is asked to report the mouse (where it can): its
  // clicks and wheel then reach the PC's mouse driver. Shift with a click
  // stays the terminal's own, for selecting text.
  bool mouse = true;
};

// Thrown out of a wait when the user leaves from the size notice (Ctrl+C):
// the program is abandoned where it waited, and nothing is saved.
class LeftAtSizeNotice : public std::exception {
 public:
  const char* what() const noexcept override { return "left without saving while the terminal was too small"; }
};

// The PC's host in a real terminal: it shows the PC's active text screen, turns
// typed keys into BIOS key codes, sleeps while the program waits, and rings the
// bell for tones. The terminal is put back as it was by Close, by the
// destructor, and by the signal handlers on every other way out.
class TerminalHost : public pc::Host {
 public:
  // Sets up the terminal of standard input and output, or /dev/tty when either
  // of them is not a terminal. Empty with a one-line reason in `error` when
  // there is no terminal to use or it cannot place its cursor; nothing has
  // been written to the terminal then.
  static std::unique_ptr<TerminalHost> Open(const TerminalOptions& options, std::string& error);
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Puts the terminal back: modes, colours, cursor, paste mode, the normal
  // screen (or, without an alternate screen, a cleared one). Once.
  void Close();
  // Whether text for the shell may hold UTF-8 (else ASCII only).
  bool utf8() const { return utf8_; }
  // The locale's charset, for text for the shell.
  const pc::Charset& charset() const { return charset_; }

  void Wait(pc::Machine& pc, pc::WaitKind kind, uint32_t ms) override;
  uint64_t Now() const override;
  void Speaker(uint32_t hz) override;

  // A paste whose end marker has not come after this long without input
  // (or the Esc delay, if longer) has ended.
  static constexpr uint64_t kPasteSilenceMs = 500;
  // Bells closer together than this are merged into one.
  static constexpr uint64_t kBellGapMs = 250;
  // Decoded keys waiting for room in the PC's keyboard buffer, at most.
  static constexpr size_t kMaxQueuedKeys = 256;

 private:
  struct Tty {
    int in_fd = -1;
    int out_fd = -1;
    int owned_fd = -1;  // /dev/tty, when opened here
  };
  TerminalHost(const TerminalOptions& options, Tty tty, const termios& shell_modes);
  bool Start(std::string& error);

  // Drawing: every frame goes out through Present.
  void Draw(pc::Machine& pc);
  void DrawSurround(const pc::TextScreen& screen, const ScreenWindow& window);
  void DrawHiddenRowMarks(const ScreenWindow& window, int columns);
  void DrawSizeNotice(const pc::TextScreen& screen);
  void PutGlyph(int y, int x, uint8_t code, unsigned attrs, int fg, int bg);
  void SetCursorLook(CursorLook look);
  // A terminal without civis cannot hide its cursor: while it should be
  // hidden it waits in the bottom-right cell, away from the fields.
  bool ParksCursor() const { return caps_.hide_cursor.empty(); }
  void Present();
  void Emit(std::string_view bytes);
  std::string ResetSequence() const;
  void Invalidate() {
    frame_valid_ = false;
    terminal_blank_ = false;
  }

  // Input and events.
  void ReadInput();
  // Whether the terminal has bytes typed and not read yet.
  bool TerminalHasInput() const;
  uint64_t PasteSilenceMs() const { return std::max(kPasteSilenceMs, options_.esc_delay_ms); }
  void DecodeInput(bool final);
  bool FeedKeys(pc::Machine& pc);
  // Hands a mouse report to the PC's driver, on the PC's cell under the
  // terminal's; false when it does nothing there (off the PC's screen).
  bool FeedMouse(pc::Machine& pc, const MouseReport& report);
  // The sequences that turn the mouse reports on and off (empty when unused).
  std::string MouseOn() const { return options_.mouse ? caps_.mouse_on : std::string(); }
  std::string MouseOff() const { return options_.mouse ? caps_.mouse_off : std::string(); }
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

  TerminalCaps caps_;
  pc::Charset charset_;  // the locale's, for typed text and what is shown
  bool utf8_ = true;
  // Outside UTF-8: glyphs the locale's charset has go to ncurses as
  // characters, where the C library converts them as the charset says.
  bool charset_glyphs_ = false;
  ColorDepth depth_ = ColorDepth::kNone;
  PairTable pairs_{ColorPlan{}};

  // What the terminal shows now.
  bool frame_valid_ = false;
  // The writer's terminal was cleared at the start and nothing is drawn on
  // it yet: the first frame goes out alone, in one write.
  bool terminal_blank_ = false;
  bool notice_shown_ = false;
  pc::TextScreen shown_{};
  ScreenWindow window_{};
  std::vector<uint16_t> cells_;  // character low byte, attribute high byte
  std::optional<CursorLook> cursor_look_;
  int cursor_visibility_ = -1;  // as curs_set counts it, set by the writer's frames; -1: not known
  std::string frame_controls_;  // sequences that go out after the frame's cells
  // Frames go out through this writer where the terminal speaks its
  // sequences (ncurses then only clears, and draws the size notice);
  // through ncurses' own updates otherwise.
  std::optional<TerminalWriter> writer_;
  int writer_cursor_row_ = -1, writer_cursor_col_ = -1;  // where the cursor goes; -1: hidden

  KeyStream input_;
  uint64_t last_read_ = 0;     // when bytes last came from the terminal
  std::deque<TerminalInput> keys_;  // decoded keys (and clicks) the BIOS buffer had no room for yet
  std::optional<uint64_t> last_bell_;
};

}  // namespace rore::host
