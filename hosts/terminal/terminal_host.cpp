#include "hosts/terminal/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "hosts/terminal/terminal_text.h"
#include "pc/cp437.h"
#include "pc/key_codes.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

namespace rore::host {
namespace {

constexpr uint64_t kForever = UINT64_MAX;
constexpr pc::key::KeyCode kCtrlC = 0x2E03;  // leaves from the size notice
constexpr uint8_t kUpArrow = 0x18;    // code page 437 glyphs that mark hidden rows
constexpr uint8_t kDownArrow = 0x19;

// Whether the terminal takes the sequences TerminalWriter sends, as its
// terminfo entry says: ECMA-48 cursor moves and SGR colours, and automatic
// margins that wrap late.
std::optional<WriterAbilities> WriterFits(ColorDepth depth) {
  const auto is = [](const char* name, std::string_view bytes, int a = 0, int b = 0) {
    const char* cap = tigetstr(name);
    if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) return false;
    const char* out = tiparm(cap, a, b);
    return out != nullptr && bytes == out;
  };
  if (tigetflag("am") <= 0 || tigetflag("xenl") <= 0 || !is("cup", "\x1b[5;10H", 4, 9)) return std::nullopt;
  if (!is("bold", "\x1b[1m") || !is("rev", "\x1b[7m") || !is("smul", "\x1b[4m") || !is("blink", "\x1b[5m"))
    return std::nullopt;
  if (depth != ColorDepth::kNone && (!is("setaf", "\x1b[31m", 1) || !is("setab", "\x1b[41m", 1))) return std::nullopt;
  if (depth == ColorDepth::kSixteen && (!is("setaf", "\x1b[91m", 9) || !is("setab", "\x1b[101m", 9)))
    return std::nullopt;
  WriterAbilities abilities;
  abilities.erase_chars = tigetflag("bce") > 0 && is("ech", "\x1b[7X", 7) && is("el", "\x1b[K");
  return abilities;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

std::unique_ptr<TerminalHost> TerminalHost::Open(const TerminalOptions& options, std::string& error) {
  Tty tty;
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    tty.in_fd = STDIN_FILENO;
    tty.out_fd = STDOUT_FILENO;
  } else {
    const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 || !isatty(fd)) {
      if (fd >= 0) close(fd);
      error = "no terminal: standard input or output is not a terminal, and /dev/tty cannot be opened";
      return nullptr;
    }
    tty.in_fd = tty.out_fd = tty.owned_fd = fd;
  }
  termios shell_modes{};
  if (tcgetattr(tty.in_fd, &shell_modes) != 0) {
    error = std::string("the terminal's modes cannot be read: ") + std::strerror(errno);
    if (tty.owned_fd >= 0) close(tty.owned_fd);
    return nullptr;
  }
  std::unique_ptr<TerminalHost> host(new TerminalHost(options, tty, shell_modes));
  if (!host->Start(error)) return nullptr;
  return host;
}

TerminalHost::TerminalHost(const TerminalOptions& options, Tty tty, const termios& shell_modes)
    : options_(options), tty_(tty), shell_modes_(shell_modes) {}

TerminalHost::~TerminalHost() {
  Close();
  if (screen_ != nullptr) delscreen(screen_);
  if (in_file_ != nullptr) std::fclose(in_file_);
  if (out_file_ != nullptr) std::fclose(out_file_);
  guard_.reset();
  if (tty_.owned_fd >= 0) close(tty_.owned_fd);
}

bool TerminalHost::Start(std::string& error) {
  // The locale (set by the caller before this) decides: UTF-8 glyphs, or the
  // terminal's line-drawing set and ASCII.
  charset_ = pc::Charset::OfLocale();
  utf8_ = charset_.utf8();
  charset_glyphs_ = !utf8_ && charset_.LibraryAgrees();
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set, so the terminal's type is unknown";
    return false;
  }
  if (!CheckTerminalType(term, tty_.out_fd, error)) return false;

  // ncurses reads and writes its own FILEs; duplicates keep stdin and stdout open after fclose.
  in_file_ = fdopen(fcntl(tty_.in_fd, F_DUPFD_CLOEXEC, 3), "r");
  out_file_ = fdopen(fcntl(tty_.out_fd, F_DUPFD_CLOEXEC, 3), "w");
  if (in_file_ == nullptr || out_file_ == nullptr) {
    error = std::string("the terminal cannot be opened: ") + std::strerror(errno);
    return false;
  }
  // The handlers go in before ncurses starts, so that it leaves the signals to them.
  guard_.emplace(tty_.out_fd, shell_modes_);
  screen_ = newterm(nullptr, out_file_, in_file_);
  if (screen_ == nullptr) {
    error = std::string("the terminal type \"") + term + "\" is not known here";
    return false;
  }
  set_term(screen_);
  open_ = true;
  caps_ = ReadTerminalCaps();
  input_.SetTerminalKeys(caps_.keys);
  input_.SetCharset(charset_);
  input_.SetMouseReports(!MouseOn().empty());
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // keys are decoded here, from the raw bytes

  // Ctrl+C, Ctrl+\, Ctrl+S, Ctrl+Q, Ctrl+V and Ctrl+O are keys of the PC, not
  // the terminal's controls; Ctrl+Z still suspends. Enter stays a carriage return.
  termios modes{};
  tcgetattr(tty_.in_fd, &modes);
  modes.c_cc[VINTR] = _POSIX_VDISABLE;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
  modes.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(tty_.in_fd, TCSANOW, &modes);
  def_prog_mode();

  ColorPlan plan;
  if (has_colors() && start_color() == OK) {
    plan = PlanColors(COLORS, COLOR_PAIRS);
    // With the terminal's default colours as pair 0, ncurses' reset at the end
    // of each update is a few bytes shorter; without, pair 0 is white on black.
    if (plan.default_pair) use_default_colors();
  }
  depth_ = plan.depth;
  pairs_ = PairTable(plan);
  // The writer draws code page 437 as UTF-8 only.
  if (utf8_) {
    if (const std::optional<WriterAbilities> abilities = WriterFits(depth_)) {
      writer_.emplace(COLS, LINES, *abilities);
      leaveok(stdscr, TRUE);  // the writer places the cursor
    }
  }
  guard_->SetResetSequence(ResetSequence());
  Emit(caps_.paste_on + MouseOn());
  erase();
  if (writer_) {
    // ncurses clears the terminal now, while the PC starts, and the writer
    // draws on that.
    clearok(curscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
    writer_->Cleared(COLS, LINES);
    terminal_blank_ = true;
  }
  return true;
}

std::string TerminalHost::ResetSequence() const {
  // Without an alternate screen the program's screen is cleared, so that the
  // shell goes on from a clean line at the top. The alternate screen is
  // cleared too before it is left: a terminal resized meanwhile (tmux) may
  // carry rows of it over into the shell's screen.
  return caps_.reset_attrs + caps_.show_cursor + caps_.own_cursor + caps_.paste_off + MouseOff() + caps_.clear +
         (caps_.alternate_screen() ? caps_.leave_screen : std::string());
}

void TerminalHost::Close() {
  if (!open_) return;
  open_ = false;
  // The writer's colours are still in force; ncurses does not know of them.
  // The alternate screen is cleared in the default colours before endwin
  // leaves it, as in ResetSequence.
  // The writer set the cursor's visibility behind ncurses' back: shown again here.
  Emit((writer_ || caps_.alternate_screen() ? caps_.reset_attrs : std::string()) +
       (writer_ ? caps_.show_cursor : std::string()) + caps_.own_cursor + caps_.paste_off + MouseOff() +
       (caps_.alternate_screen() ? caps_.clear : std::string()));
  endwin();
  if (!caps_.alternate_screen()) Emit(caps_.clear);
  // Exactly the modes found at the start, whatever ncurses made of them.
  tcsetattr(tty_.in_fd, TCSADRAIN, &shell_modes_);
}

uint64_t TerminalHost::Now() const {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
          .count());
}

void TerminalHost::Speaker(uint32_t hz) {
  if (hz == 0 || !options_.sound || !open_) return;
  const uint64_t now = Now();
  if (last_bell_ && now - *last_bell_ < kBellGapMs) return;
  last_bell_ = now;
  beep();
}

// ---- Waiting ----

void TerminalHost::Wait(pc::Machine& pc, pc::WaitKind kind, uint32_t ms) {
  if (!open_) return;
  if (kind == pc::WaitKind::kDiskWrite) {  // the screen as it stands is seen while DOS writes
    Draw(pc);
    return;
  }
  const uint64_t deadline = kind == pc::WaitKind::kKeyRead ? kForever : Now() + ms;
  const bool wants_key = kind != pc::WaitKind::kDelay;
  DecodeInput(false);
  const bool fed = FeedKeys(pc);
  // While keys typed ahead wait, the program takes the next one at once:
  // the frame goes out when they stop coming, not once for each of them.
  // The first frame, and the size notice (which throws typed keys away),
  // are never held back.
  bool drawn = false;
  const bool may_wait = wants_key && frame_valid_ && !notice_shown_;
  if (!may_wait || (fed && keys_.empty() && !TerminalHasInput())) {
    Draw(pc);
    drawn = true;
  }
  if (fed && wants_key) return;
  for (;;) {
    // The terminal is read only while nothing typed waits for the program,
    // a byte at a time: its driver holds the rest, so nothing is lost
    // however much is typed ahead, and keys typed after the program's last
    // one reach the shell.
    const bool reading = keys_.empty() && (notice_shown_ || pc.keyboard().BufferEmpty());
    uint64_t now = Now();
    if (!reading) last_read_ = now;  // silences count from when reading resumes
    uint64_t until = deadline;
    if (reading && input_.pending() > 0) until = std::min(until, last_read_ + options_.esc_delay_ms);
    if (reading && input_.pasting()) until = std::min(until, last_read_ + PasteSilenceMs());
    const int timeout =
        until == kForever ? -1 : static_cast<int>(std::min<uint64_t>(until > now ? until - now : 0, INT_MAX));
    pollfd fds[2] = {{reading ? tty_.in_fd : -1, POLLIN, 0}, {guard_->wake_fd(), POLLIN, 0}};
    // Until the screen is shown the terminal is only looked at: keys typed
    // ahead are read at once, and nothing is waited for before the frame.
    const int ready = poll(fds, 2, drawn ? timeout : 0);
    if (ready < 0 && errno != EINTR)
      throw std::runtime_error(std::string("waiting for the terminal failed: ") + std::strerror(errno));
    if (ready == 0 && !drawn) {
      Draw(pc);
      drawn = true;
      continue;
    }
    if (ready > 0 && fds[1].revents != 0) HandleEvents(pc);
    bool read = false;
    if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
      ReadInput();
      read = true;
    } else if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      throw std::runtime_error("the terminal was closed");
    }
    now = Now();
    const bool quiet = reading && !read;
    // A paste whose end marker has not come ends after a silence.
    if (quiet && input_.pasting() && now >= last_read_ + PasteSilenceMs()) input_.EndPaste();
    // An incomplete sequence is decided once the terminal has been quiet for the Esc delay.
    DecodeInput(quiet && now >= last_read_ + options_.esc_delay_ms);
    if (FeedKeys(pc) && wants_key) return;
    if (now >= deadline) return;
  }
}

bool TerminalHost::TerminalHasInput() const {
  pollfd fd{tty_.in_fd, POLLIN, 0};
  return poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0;
}

void TerminalHost::ReadInput() {
  char byte = 0;
  const ssize_t n = read(tty_.in_fd, &byte, 1);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
    throw std::runtime_error("the terminal was closed");
  if (n > 0) {
    input_.Add(std::string_view(&byte, 1));
    last_read_ = Now();
  }
}

void TerminalHost::DecodeInput(bool final) {
  while (keys_.size() < kMaxQueuedKeys) {
    const std::optional<TerminalInput> input = input_.NextInput(final);
    if (!input) return;
    if (!notice_shown_) {
      keys_.push_back(*input);
    } else if (!input->mouse && input->key == kCtrlC) {
      throw LeftAtSizeNotice();
    }
    // Other keys typed (and clicks) while the notice shows are dropped: the
    // user cannot see what they would do.
  }
}

bool TerminalHost::FeedKeys(pc::Machine& pc) {
  bool fed = false;
  while (!keys_.empty() && !notice_shown_) {
    if (const std::optional<MouseReport>& mouse = keys_.front().mouse) {
      fed = FeedMouse(pc, *mouse) || fed;
      keys_.pop_front();
      continue;
    }
    if (pc.keyboard().Press(keys_.front().key)) {
      fed = true;
    } else if (!pc.keyboard().BufferEmpty()) {
      break;  // the buffer is full: the rest waits for room
    }
    // Taken, or a key this keyboard does not have (refused by an empty buffer).
    keys_.pop_front();
  }
  return fed;
}

bool TerminalHost::FeedMouse(pc::Machine& pc, const MouseReport& report) {
  using Action = MouseReport::Action;
  using Button = MouseReport::Button;
  pc::Mouse& mouse = pc.mouse();
  const auto button = [](Button b) {
    return b == Button::kRight ? pc::MouseButton::kRight
                               : b == Button::kMiddle ? pc::MouseButton::kMiddle : pc::MouseButton::kLeft;
  };
  if (report.action == Action::kRelease) {
    // A button let go anywhere is let go: none may stay down. An X10 report
    // does not say which: all of them.
    if (report.button != Button::kNone) {
      mouse.Release(button(report.button));
    } else {
      for (pc::MouseButton b : {pc::MouseButton::kLeft, pc::MouseButton::kRight, pc::MouseButton::kMiddle})
        mouse.Release(b);
    }
    return true;
  }
  // The terminal's cell (1-based) on the PC's screen, as the last frame
  // placed it: centred, or a window of the rows that follows the cursor.
  const int column = report.column - 1 - window_.left;
  const int row = report.row - 1 - window_.top;
  if (!frame_valid_ || column < 0 || column >= shown_.columns || row < 0 || row >= window_.rows) return false;
  mouse.MoveToCell(column, window_.first_row + row);
  switch (report.action) {
    case Action::kPress:
      if (report.button != Button::kNone) mouse.Press(button(report.button));
      break;
    case Action::kWheel: mouse.Wheel(report.wheel); break;
    case Action::kMove:
    case Action::kRelease: break;
  }
  return true;
}

void TerminalHost::HandleEvents(pc::Machine& pc) {
  const SignalEvents events = guard_->TakeEvents();
  if (events.continued && events.suspended) Resume();
  if (events.resized || events.continued) {
    Resize();
    Draw(pc);
  }
}

void TerminalHost::Resume() {
  // The stop handler gave the terminal back to the shell: its modes, its
  // screen, the cursor. Take them again without moving the shell's cursor, so
  // that the alternate screen keeps the shell's place for the closing line.
  reset_prog_mode();
  Emit(caps_.enter_screen + caps_.paste_on + MouseOn());
  curs_set(1);  // what the terminal shows now, whatever ncurses last set
  cursor_look_.reset();
  cursor_visibility_ = 1;
  Invalidate();
}

void TerminalHost::Resize() {
  winsize size{};
  if (ioctl(tty_.out_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  clearok(curscr, TRUE);
  Invalidate();
}

// ---- Drawing ----

void TerminalHost::Draw(pc::Machine& pc) {
  const pc::TextScreen screen = pc.ActiveScreen();
  int lines = 0, cols = 0;
  getmaxyx(stdscr, lines, cols);
  const int cursor_row = screen.cursor >> 8;
  const int cursor_col = screen.cursor & 0xFF;
  CursorLook look = CursorLookFor(screen.cursor_shape);
  if (cursor_row >= screen.rows || cursor_col >= screen.columns) look = CursorLook::kHidden;
  const ScreenWindow window =
      PlaceScreen(cols, lines, screen.columns, screen.rows,
                  look != CursorLook::kHidden ? std::optional<int>(cursor_row) : std::nullopt, window_.first_row);
  if (!window.fits) {
    DrawSizeNotice(screen);
    return;
  }
  notice_shown_ = false;
  const bool full = !frame_valid_ || window != window_ || screen.rows != shown_.rows ||
                    screen.columns != shown_.columns || screen.monochrome != shown_.monochrome ||
                    screen.blink != shown_.blink || screen.base != shown_.base;
  const size_t count = size_t{screen.rows} * screen.columns;
  if (full) {
    erase();
    cells_.assign(count, 0);
    if (writer_ && !frame_valid_ && !terminal_blank_) {
      // What the terminal shows is not known: ncurses clears it and the writer
      // draws on that. Otherwise the writer sends only what differs from what
      // it drew before.
      clearok(curscr, TRUE);
      wnoutrefresh(stdscr);
      doupdate();
      writer_->Cleared(cols, lines);
    }
  }
  if (full || screen.border != shown_.border) DrawSurround(screen, window);

  std::vector<uint8_t> bytes(count * 2);
  pc.memory().Read(screen.base, bytes);
  for (int row = window.first_row; row < window.first_row + window.rows; ++row) {
    for (int col = 0; col < screen.columns; ++col) {
      const size_t i = static_cast<size_t>(row) * screen.columns + static_cast<size_t>(col);
      const uint8_t code = bytes[i * 2];
      const uint8_t attr = bytes[i * 2 + 1];
      const uint16_t cell = static_cast<uint16_t>(attr << 8 | code);
      if (!full && cells_[i] == cell) continue;
      cells_[i] = cell;
      const CellStyle style = StyleFor(attr, screen.monochrome, screen.blink, depth_);
      unsigned attrs = A_NORMAL;
      if (style.bold) attrs |= A_BOLD;
      if (style.blink) attrs |= A_BLINK;
      if (style.underline) attrs |= A_UNDERLINE;
      if (style.reverse) attrs |= A_REVERSE;
      PutGlyph(window.top + row - window.first_row, window.left + col, style.invisible ? ' ' : code, attrs,
               style.fg, style.bg);
    }
  }
  DrawHiddenRowMarks(window, screen.columns);
  shown_ = screen;
  window_ = window;
  frame_valid_ = true;
  if (look != CursorLook::kHidden) {
    writer_cursor_row_ = window.top + cursor_row - window.first_row;
    writer_cursor_col_ = window.left + cursor_col;
  } else if (ParksCursor()) {
    writer_cursor_row_ = lines - 1;
    writer_cursor_col_ = cols - 1;
  } else {
    writer_cursor_row_ = writer_cursor_col_ = -1;
  }
  if (writer_cursor_row_ >= 0) wmove(stdscr, writer_cursor_row_, writer_cursor_col_);
  SetCursorLook(look);
  Present();
}

void TerminalHost::PutGlyph(int y, int x, uint8_t code, unsigned attrs, int fg, int bg) {
  if (writer_) {
    const uint8_t flags = ((attrs & A_BOLD) ? TermCell::kBold : 0) | ((attrs & A_BLINK) ? TermCell::kBlink : 0) |
                          ((attrs & A_UNDERLINE) ? TermCell::kUnderline : 0) |
                          ((attrs & A_REVERSE) ? TermCell::kReverse : 0);
    writer_->Put(y, x, {pc::kCp437[code], static_cast<int8_t>(fg), static_cast<int8_t>(bg), flags});
    return;
  }
  wchar_t glyph[2] = {static_cast<wchar_t>(pc::kCp437[code]), L'\0'};
  if (!utf8_) {
    // The terminal's line drawing, the locale's own character, or the closest ASCII.
    const AsciiGlyph ascii = AsciiGlyphFor(code);
    if (ascii.acs != 0 && caps_.acs[static_cast<unsigned char>(ascii.acs)]) {
      glyph[0] = static_cast<wchar_t>(ascii.acs);
      attrs |= A_ALTCHARSET;
    } else if (charset_glyphs_ && charset_.TextByteFor(pc::kCp437[code])) {
      glyph[0] = static_cast<wchar_t>(pc::kCp437[code]);
    } else {
      glyph[0] = static_cast<wchar_t>(ascii.ascii);
    }
  }
  const PairTable::Pair pair = pairs_.For(fg, bg);
  if (pair.fresh) init_extended_pair(pair.number, fg, bg);
  int number = pair.number;
  cchar_t cell{};
  setcchar(&cell, glyph, static_cast<attr_t>(attrs), 0, &number);
  mvwadd_wch(stdscr, y, x, &cell);
}

void TerminalHost::DrawSurround(const pc::TextScreen& screen, const ScreenWindow& window) {
  // Around the PC's screen a larger terminal shows its border (overscan)
  // colour; a monochrome screen has none, so black.
  int lines = 0, cols = 0;
  getmaxyx(stdscr, lines, cols);
  const uint8_t border = screen.monochrome ? 0 : screen.border & 0x0F;
  int bg = -1;
  if (depth_ == ColorDepth::kSixteen) bg = AnsiColor(border);
  if (depth_ == ColorDepth::kEight) bg = AnsiColor(border & 7);
  for (int y = 0; y < lines; ++y) {
    const bool beside = y >= window.top && y < window.top + window.rows;
    for (int x = 0; x < cols; ++x) {
      if (beside && x >= window.left && x < window.left + screen.columns) {
        x = window.left + screen.columns - 1;
        continue;
      }
      PutGlyph(y, x, ' ', A_NORMAL, bg < 0 ? -1 : 7, bg);
    }
  }
}

void TerminalHost::DrawHiddenRowMarks(const ScreenWindow& window, int columns) {
  // An arrow in the window's last column, over the PC's cell there.
  const int x = window.left + columns - 1;
  if (window.hidden_above) PutGlyph(window.top, x, kUpArrow, A_REVERSE, -1, -1);
  if (window.hidden_below) PutGlyph(window.top + window.rows - 1, x, kDownArrow, A_REVERSE, -1, -1);
}

void TerminalHost::DrawSizeNotice(const pc::TextScreen& screen) {
  if (!notice_shown_) keys_.clear();  // typed before, but never to be seen taking effect
  notice_shown_ = true;
  int lines = 0, cols = 0;
  getmaxyx(stdscr, lines, cols);
  erase();
  if (writer_) {
    clearok(curscr, TRUE);  // ncurses does not know what the writer drew
    writer_cursor_row_ = writer_cursor_col_ = -1;
  }
  const std::vector<std::string> notice = SizeNotice(
      options_.name, screen.columns, std::min<int>(screen.rows, kMinTerminalRows), cols, lines);
  for (size_t i = 0; i < notice.size() && static_cast<int>(i) < lines; ++i)
    mvwaddnstr(stdscr, static_cast<int>(i), 0, notice[i].c_str(), cols);
  Invalidate();
  SetCursorLook(CursorLook::kHidden);
  if (ParksCursor()) {
    // ncurses draws the notice, so it places the cursor this once.
    leaveok(stdscr, FALSE);
    wmove(stdscr, lines - 1, cols - 1);
  }
  Present();
  if (writer_) leaveok(stdscr, TRUE);
}

void TerminalHost::SetCursorLook(CursorLook look) {
  if (cursor_look_ == look) return;
  cursor_look_ = look;
  // With the writer the cursor's visibility goes out with the frame's cells
  // (and Close shows it again); otherwise through ncurses, which shows it
  // again at the end.
  const auto visibility = [this](int level) {
    if (!writer_) {
      curs_set(level);
      return;
    }
    if (level == cursor_visibility_) return;
    cursor_visibility_ = level;
    frame_controls_ += level == 0 ? caps_.hide_cursor : level == 1 ? caps_.show_cursor : caps_.very_visible;
  };
  if (look == CursorLook::kHidden) {
    visibility(0);
    return;
  }
  const std::string& style = look == CursorLook::kBlock ? caps_.block_cursor : caps_.line_cursor;
  if (style.empty()) {
    // Without cursor styles the block is cvvis, which on some terminals
    // (screen's entries) only makes a shown cursor stand out: cnorm shows it
    // first. Where there is no cvvis, cnorm's cursor is all there is.
    visibility(1);
    if (look == CursorLook::kBlock && !caps_.very_visible.empty()) visibility(2);
    return;
  }
  visibility(1);
  frame_controls_ += style;
}

void TerminalHost::Present() {
  // The cells and the cursor's place go out through ncurses, which writes
  // them before doupdate returns; the cursor's style follows on the same
  // terminal, so the frame is whole before the next key is read.
  // With the writer the frame is one write of its own (cells, the cursor's
  // place, visibility and style); ncurses then sends nothing, or the size
  // notice.
  if (writer_) {
    Emit(writer_->Flush(writer_cursor_row_, writer_cursor_col_) + frame_controls_);
    frame_controls_.clear();
  }
  wnoutrefresh(stdscr);
  doupdate();
  Emit(frame_controls_);
  frame_controls_.clear();
  terminal_blank_ = false;
}

void TerminalHost::Emit(std::string_view bytes) { WriteAll(tty_.out_fd, bytes); }

}  // namespace rore::host
