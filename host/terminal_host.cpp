/*
 * Runs the virtual PC's screen and keyboard on a terminal through ncurses. Open finds a terminal
 * and reads its shell modes, Start sets up ncurses, the signal guard and raw input, and Wait is
 * where the PC hands over control. Wait draws the PC's text screen, polls the terminal and the
 * guard's wake descriptor, decodes raw bytes from input_ into KeyCodes queued in keys_, and
 * presses them into the PC's keyboard. Draw rewrites only the cells that changed unless the
 * screen's mode changed. Close, which the destructor also runs, restores exactly the modes read at
 * Open.
 */
#include "host/terminal_host.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "host/cp437.h"
#include "host/key_decoder.h"
#include "host/terminal_text.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

namespace rore::host {
namespace {

// Keys typed faster than the program takes them wait here; beyond this many
// they are dropped, as a PC's full keyboard buffer drops them.
constexpr size_t kMaxQueuedKeys = 256;
constexpr size_t kReadChunk = 4096;
constexpr uint64_t kForever = UINT64_MAX;

// A terminfo string capability, or empty.
std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

// DECSCUSR through terminfo's Ss: 0 the terminal's own cursor, 1 a blinking block.
std::string CursorStyle(int style) {
  const std::string ss = Capability("Ss");
  if (ss.empty()) return {};
  const char* bytes = tiparm(ss.c_str(), style);
  return bytes != nullptr ? bytes : std::string();
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

std::unique_ptr<TerminalHost> TerminalHost::Open(const TerminalOptions& options, std::string& error) {
  Tty tty;
  // When stdin and stdout are both terminals they are used as they are; otherwise /dev/tty is
  // opened, and the host owns and closes that descriptor.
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
  // The modes are read before ncurses touches the terminal, so that Close can put back exactly
  // these.
  if (tcgetattr(tty.in_fd, &shell_modes) != 0) {
    error = std::string("the terminal's modes cannot be read: ") + std::strerror(errno);
    if (tty.owned_fd >= 0) close(tty.owned_fd);
    return nullptr;
  }
  std::unique_ptr<TerminalHost> host(new TerminalHost(options, tty, shell_modes));
  // When Start fails, the unique_ptr's destructor closes whatever Start had already opened.
  if (!host->Start(error)) return nullptr;
  return host;
}

TerminalHost::TerminalHost(const TerminalOptions& options, Tty tty, const termios& shell_modes)
    : options_(options), tty_(tty), shell_modes_(shell_modes) {}

TerminalHost::~TerminalHost() {
  // Close ends curses mode and restores the modes first; the screen and its FILEs are freed after
  // that, then the guard, and the owned descriptor last.
  Close();
  if (screen_ != nullptr) delscreen(screen_);
  if (in_file_ != nullptr) std::fclose(in_file_);
  if (out_file_ != nullptr) std::fclose(out_file_);
  guard_.reset();
  if (tty_.owned_fd >= 0) close(tty_.owned_fd);
}

bool TerminalHost::Start(std::string& error) {
  // The glyphs of code page 437 need a UTF-8 terminal; a plain "C" locale
  // would turn them into garbage, so take C.UTF-8 for characters then.
  if (!LocaleIsUtf8()) setlocale(LC_CTYPE, "C.UTF-8");

  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set, so the terminal's type is unknown";
    return false;
  }
  // ncurses reads and writes its own FILEs; duplicates keep stdin and stdout open after fclose.
  in_file_ = fdopen(fcntl(tty_.in_fd, F_DUPFD_CLOEXEC, 3), "r");
  out_file_ = fdopen(fcntl(tty_.out_fd, F_DUPFD_CLOEXEC, 3), "w");
  if (in_file_ == nullptr || out_file_ == nullptr) {
    error = std::string("the terminal cannot be opened: ") + std::strerror(errno);
    return false;
  }
  // The handlers go in before ncurses starts, so that it leaves the signals to them.
  guard_.emplace(tty_.out_fd, shell_modes_);
  // A null type makes newterm use TERM, which was checked above.
  screen_ = newterm(nullptr, out_file_, in_file_);
  if (screen_ == nullptr) {
    error = std::string("the terminal type \"") + term + "\" is not known here";
    return false;
  }
  set_term(screen_);
  // From here on Close has curses mode to undo.
  open_ = true;
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // keys are decoded here, from the raw bytes

  // Ctrl+C, Ctrl+\, Ctrl+S, Ctrl+Q, Ctrl+V and Ctrl+O are keys of the PC, not
  // the terminal's controls; Ctrl+Z still suspends. Enter stays a carriage return.
  termios modes{};
  // These changes are made after cbreak, so they build on its settings; VMIN 1 and VTIME 0 make
  // each read return as soon as one byte is there.
  tcgetattr(tty_.in_fd, &modes);
  modes.c_cc[VINTR] = _POSIX_VDISABLE;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  // ICRNL, INLCR and IGNCR off keep Enter a carriage return; IXON and IXOFF off free Ctrl+S and
  // Ctrl+Q, IEXTEN off frees Ctrl+V and Ctrl+O, and ISTRIP off keeps the eighth bit of UTF-8
  // bytes.
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
  modes.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(tty_.in_fd, TCSANOW, &modes);
  // def_prog_mode records these modes, so that ncurses brings them back rather than its own when
  // it re-enters curses mode.
  def_prog_mode();

  if (has_colors() && start_color() == OK) {
    // Every PC cell has its own pair; with the terminal's default colours as
    // pair 0, ncurses' reset at the end of each update is a few bytes shorter.
    use_default_colors();
    // Sixteen or more colours give bright backgrounds colours of their own, eight give kEight, and
    // fewer give kNone, for which PairFor always returns pair 0.
    depth_ = COLORS >= 16 ? ColorDepth::kSixteen : COLORS >= 8 ? ColorDepth::kEight : ColorDepth::kNone;
  }
  // One slot for each foreground and background from -1 (the terminal's default) to 15, so 17
  // times 17; 0 means the pair has not been made yet.
  pairs_.assign(17 * 17, 0);
  // The guard keeps the bytes that reset attributes, show the cursor and leave the alternate
  // screen; SetCursorLook adds a cursor-style reset once it has sent a style.
  guard_->SetResetSequence(Capability("sgr0") + Capability("cnorm") + Capability("rmcup"));
  erase();
  return true;
}

void TerminalHost::Close() {
  if (!open_) return;
  open_ = false;
  // Only a cursor style that was actually sent is undone, with style 0.
  if (cursor_style_set_) putp(CursorStyle(0).c_str());
  endwin();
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
  // A tone within kBellGapMs of the last bell gives no bell, so a run of tones does not ring
  // repeatedly.
  if (last_bell_ && now - *last_bell_ < kBellGapMs) return;
  last_bell_ = now;
  beep();
}

// ---- Waiting ----

void TerminalHost::Wait(pc::Machine& pc, pc::WaitKind kind, uint32_t ms) {
  if (!open_) return;
  // A key read waits with no deadline, while a key check or a delay waits at most `ms`. Queued
  // keys are fed and the screen drawn first, so a key wait with keys already queued returns
  // without polling.
  const uint64_t deadline = kind == pc::WaitKind::kKeyRead ? kForever : Now() + ms;
  const bool wants_key = kind != pc::WaitKind::kDelay;
  const bool fed = FeedKeys(pc);
  Draw(pc);
  if (fed && wants_key) return;
  for (;;) {
    uint64_t now = Now();
    uint64_t until = deadline;
    // Bytes held back as a possible start of a sequence cut the wait short: bytes that began
    // waiting at t ms are decided at t + kEscDelayMs.
    if (input_since_) until = std::min(until, *input_since_ + kEscDelayMs);
    const int timeout =
        until == kForever ? -1 : static_cast<int>(std::min<uint64_t>(until > now ? until - now : 0, INT_MAX));
    pollfd fds[2] = {{tty_.in_fd, POLLIN, 0}, {guard_->wake_fd(), POLLIN, 0}};
    const int ready = poll(fds, 2, timeout);
    if (ready < 0 && errno != EINTR)
      throw std::runtime_error(std::string("waiting for the terminal failed: ") + std::strerror(errno));
    // Signal events such as a resize or a continue after a stop come in on the wake descriptor and
    // are handled before the input.
    if (ready > 0 && fds[1].revents != 0) HandleEvents(pc);
    if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
      ReadInput();
    } else if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      throw std::runtime_error("the terminal was closed");
    }
    now = Now();
    // Once the Esc delay has passed since the bytes began waiting, a pending prefix is decided as
    // it stands instead of being waited on.
    DecodeInput(input_since_ && now >= *input_since_ + kEscDelayMs);
    if (FeedKeys(pc) && wants_key) return;
    // A delay returns only at its deadline even when keys arrive, because wants_key is false for
    // it.
    if (now >= deadline) return;
  }
}

void TerminalHost::ReadInput() {
  char buffer[kReadChunk];
  const ssize_t n = read(tty_.in_fd, buffer, sizeof buffer);
  // A read of 0 bytes means the terminal went away; EINTR and EAGAIN read nothing and leave input_
  // unchanged.
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
    throw std::runtime_error("the terminal was closed");
  if (n > 0) input_.append(buffer, static_cast<size_t>(n));
}

void TerminalHost::DecodeInput(bool final) {
  const std::string_view bytes = input_;
  size_t at = 0;
  while (at < bytes.size()) {
    const DecodedKey decoded = DecodeKey(bytes.substr(at), final);
    // An incomplete prefix stays in input_ until more bytes come or the delay makes it final.
    if (decoded.kind == DecodedKey::Kind::kIncomplete) break;
    // Keys beyond kMaxQueuedKeys are dropped, but their bytes are still consumed.
    if (decoded.kind == DecodedKey::Kind::kKey && keys_.size() < kMaxQueuedKeys) keys_.push_back(decoded.key);
    // Each round consumes at least one byte, so a result with length 0 cannot stall the loop.
    at += std::max<size_t>(decoded.length, 1);
  }
  input_.erase(0, at);
  if (input_.empty()) {
    input_since_.reset();
  } else if (!input_since_ || at > 0) {
    input_since_ = Now();
  }
}

bool TerminalHost::FeedKeys(pc::Machine& pc) {
  bool fed = false;
  while (!keys_.empty()) {
    // A key refused while the buffer is empty can never be taken and is dropped; one refused by a
    // non-empty buffer stays queued until there is room.
    if (pc.keyboard().Press(keys_.front())) {
      fed = true;
    } else if (!pc.keyboard().BufferEmpty()) {
      break;  // the buffer is full: the rest waits for room
    }
    // Taken, or a key this keyboard does not have (refused by an empty buffer).
    keys_.pop_front();
  }
  return fed;
}

void TerminalHost::HandleEvents(pc::Machine& pc) {
  const SignalEvents events = guard_->TakeEvents();
  if (events.continued) Resume();
  // After a continue the screen is set up again and redrawn whole, just as after a resize.
  if (events.resized || events.continued) Resize();
  if (events.resized || events.continued) Draw(pc);
}

void TerminalHost::Resume() {
  // The stop handler put the terminal back for the shell; leaving and
  // re-entering curses mode sets it up again at the next refresh.
  endwin();
  cursor_look_.reset();
  Invalidate();
}

void TerminalHost::Resize() {
  winsize size{};
  // The new size comes only from a successful ioctl with nonzero rows and columns; clearok forces
  // a full repaint in either case.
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
  // A terminal smaller than the PC's screen shows only a notice with the size needed.
  if (cols < screen.columns || lines < screen.rows) {
    DrawSizeNotice(screen.columns, screen.rows);
    return;
  }
  // A change of size, monochrome, blink or video address redraws every cell; otherwise only cells
  // that differ from cells_ are written.
  const bool full = !frame_valid_ || screen.rows != shown_.rows || screen.columns != shown_.columns ||
                    screen.monochrome != shown_.monochrome || screen.blink != shown_.blink ||
                    screen.base != shown_.base;
  const size_t count = size_t{screen.rows} * screen.columns;
  if (full) {
    erase();
    cells_.assign(count, 0);
  }
  // The border is drawn again only on a full frame or when its colour changed.
  if (full || screen.border != shown_.border) DrawBorder(screen);

  std::vector<uint8_t> bytes(count * 2);
  pc.memory().Read(screen.base, bytes);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t code = bytes[i * 2];
    const uint8_t attr = bytes[i * 2 + 1];
    // The cell holds the attribute in the high byte and the character in the low, as video memory
    // does: 'A' (41h) on attribute 1Fh gives 1F41h.
    const uint16_t cell = static_cast<uint16_t>(attr << 8 | code);
    if (!full && cells_[i] == cell) continue;
    cells_[i] = cell;
    const CellStyle style = StyleFor(attr, screen.monochrome, screen.blink, depth_);
    attr_t attrs = A_NORMAL;
    if (style.bold) attrs |= A_BOLD;
    if (style.blink) attrs |= A_BLINK;
    if (style.underline) attrs |= A_UNDERLINE;
    if (style.reverse) attrs |= A_REVERSE;
    int pair = PairFor(style.fg, style.bg);
    // An invisible style draws a space; any other draws the code page 437 glyph of the byte.
    const wchar_t glyph[2] = {style.invisible ? L' ' : static_cast<wchar_t>(kCp437[code]), L'\0'};
    cchar_t wide{};
    setcchar(&wide, glyph, attrs, 0, &pair);
    mvwadd_wch(stdscr, static_cast<int>(i / screen.columns), static_cast<int>(i % screen.columns), &wide);
  }
  shown_ = screen;
  frame_valid_ = true;
  ShowCursor(screen);
  // wnoutrefresh then doupdate sends all the changes, with the cursor placed by ShowCursor.
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalHost::DrawBorder(const pc::TextScreen& screen) {
  // Beyond the PC's screen a larger terminal shows the border (overscan) colour.
  int lines = 0, cols = 0;
  getmaxyx(stdscr, lines, cols);
  // A monochrome screen gets a black border; a colour one uses the low four bits, cut to three on
  // an eight-colour terminal.
  const uint8_t border = screen.monochrome ? 0 : screen.border & 0x0F;
  int pair = 0;
  if (depth_ == ColorDepth::kSixteen) pair = PairFor(7, AnsiColor(border));
  if (depth_ == ColorDepth::kEight) pair = PairFor(7, AnsiColor(border & 7));
  const wchar_t blank[2] = {L' ', L'\0'};
  cchar_t cell{};
  setcchar(&cell, blank, A_NORMAL, 0, &pair);
  for (int row = 0; row < lines; ++row) {
    // Rows inside the PC's screen are filled right of its last column, and rows below it from
    // column 0.
    for (int col = row < screen.rows ? screen.columns : 0; col < cols; ++col)
      mvwadd_wch(stdscr, row, col, &cell);
  }
}

void TerminalHost::DrawSizeNotice(int need_cols, int need_rows) {
  int lines = 0, cols = 0;
  getmaxyx(stdscr, lines, cols);
  erase();
  mvwaddnstr(stdscr, 0, 0, SizeNotice(need_cols, need_rows, cols, lines).c_str(), cols);
  Invalidate();
  SetCursorLook(CursorLook::kHidden);
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalHost::ShowCursor(const pc::TextScreen& screen) {
  // The cursor word holds the row in the high byte and the column in the low: 0C05h is row 12,
  // column 5. A position off the screen hides the cursor.
  const int row = screen.cursor >> 8;
  const int col = screen.cursor & 0xFF;
  CursorLook look = CursorLookFor(screen.cursor_shape);
  if (row >= screen.rows || col >= screen.columns) look = CursorLook::kHidden;
  if (look != CursorLook::kHidden) wmove(stdscr, row, col);
  SetCursorLook(look);
}

void TerminalHost::SetCursorLook(CursorLook look) {
  // Nothing is sent while the look is unchanged; Resume clears cursor_look_ so that the next call
  // sends it again.
  if (cursor_look_ == look) return;
  cursor_look_ = look;
  if (look == CursorLook::kHidden) {
    curs_set(0);
    return;
  }
  // The block asks for style 1 and the other look for style 0, the terminal's own cursor; without
  // Ss, curs_set 2 (very visible) stands in for the block.
  const std::string style = CursorStyle(look == CursorLook::kBlock ? 1 : 0);
  if (style.empty()) {
    curs_set(look == CursorLook::kBlock ? 2 : 1);
    return;
  }
  curs_set(1);
  // Style 0 is sent only after a block has once changed the style, so a cursor that was never
  // restyled is left alone.
  if (look == CursorLook::kBlock || cursor_style_set_) {
    putp(style.c_str());
    if (!cursor_style_set_) {
      cursor_style_set_ = true;
      guard_->SetResetSequence(Capability("sgr0") + Capability("cnorm") + CursorStyle(0) +
                               Capability("rmcup"));
    }
  }
}

int TerminalHost::PairFor(int fg, int bg) {
  // Colours outside -1 to 15, or a terminal without colour, get pair 0, the default colours.
  if (depth_ == ColorDepth::kNone || fg < -1 || bg < -1 || fg > 15 || bg > 15) return 0;
  int& pair = pairs_[static_cast<size_t>((fg + 1) * 17 + (bg + 1))];
  // Pairs are made on first use, numbered on from next_pair_; if the pairs run out or
  // init_extended_pair fails, the slot stays 0 and is tried again on the next call.
  if (pair == 0 && next_pair_ < COLOR_PAIRS && init_extended_pair(next_pair_, fg, bg) == OK)
    pair = next_pair_++;
  return pair;
}

}  // namespace rore::host
