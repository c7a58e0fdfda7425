/*
 * Supports end-to-end tests that drive a program inside a private tmux server. RunProcess runs one
 * command with its output captured in temporary files, and TmuxSession sends every tmux command
 * through it against its own socket and config in a given directory. Keys, raw bytes and pastes go
 * in through send-keys and paste-buffer, and Capture reads the pane back with escapes, which
 * PaneScreen decodes into a grid of styled cells addressed by 1-based row and column. WaitFor and
 * WaitForFormat poll until the pane or a tmux format shows what the test expects, or a time limit
 * passes.
 */
#include "tests/hosts/tmux_session.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace rore::host::test {
namespace {

std::string ReadFile(const std::string& path) {
  // Binary mode reads the file byte for byte, with no newline translation.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Picks 1 to 4 bytes by the code point's range; e.g. U+2592 is below 0x10000, so it takes three
// bytes, E2 96 92, the lead holding the top 4 bits and each following byte 6 more.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Judges each sequence's length by its lead byte alone: below 0x80 one byte, below 0xE0 two, below
// 0xF0 three, otherwise four, adding the low 6 bits of each following byte. A sequence cut short
// at the end keeps the bits read so far.
std::u32string DecodeUtf8(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < n && i + k < text.size(); ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
    out += cp;
    i += n;
  }
  return out;
}

// Applies one SGR parameter list to the pen.
void ApplySgr(PaneCell& pen, const std::vector<int>& params) {
  // Parameters apply in order, so a later one overrides an earlier one and 0 resets the pen to a
  // default PaneCell before the rest apply; codes not listed are ignored.
  for (size_t i = 0; i < params.size(); ++i) {
    const int p = params[i];
    if (p == 0) {
      pen = PaneCell{};
    } else if (p == 1) {
      pen.bold = true;
    } else if (p == 4) {
      pen.underline = true;
    } else if (p == 5) {
      pen.blink = true;
    } else if (p == 7) {
      pen.reverse = true;
    } else if (p == 22) {
      pen.bold = false;
    } else if (p == 24) {
      pen.underline = false;
    } else if (p == 25) {
      pen.blink = false;
    } else if (p == 27) {
      pen.reverse = false;
    } else if (p >= 30 && p <= 37) {
      pen.fg = p - 30;
    } else if (p >= 90 && p <= 97) {
      // Bright colours 90-97 and 100-107 map to indexes 8-15, e.g. 97 gives 15.
      pen.fg = p - 90 + 8;
    } else if (p >= 40 && p <= 47) {
      pen.bg = p - 40;
    } else if (p >= 100 && p <= 107) {
      pen.bg = p - 100 + 8;
    } else if (p == 39) {
      pen.fg = -1;
    } else if (p == 49) {
      pen.bg = -1;
    } else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
      (p == 38 ? pen.fg : pen.bg) = params[i + 2];
      // 38;5;n and 48;5;n set a 256-colour index, which uses up the two extra parameters.
      i += 2;
    }
  }
}

}  // namespace

// Runs argv[0] by its path, since execv does no PATH search, with stdin from /dev/null and stdout
// and stderr going to temporary files that are read back and unlinked after the child ends. Each
// env entry is a NAME=value string added to the child's environment, own_session puts the child in
// a new session first, and a failed exec shows as exit code 127.
Outcome RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool own_session) {
  char out_name[] = "/tmp/rore-run-out-XXXXXX";
  char err_name[] = "/tmp/rore-run-err-XXXXXX";
  const int out_fd = mkstemp(out_name);
  const int err_fd = mkstemp(err_name);
  const pid_t pid = fork();
  if (pid == 0) {
    if (own_session) setsid();
    const int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, STDIN_FILENO);
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    // putenv keeps pointers to these strings, and the child's copy of env stays alive until execv
    // replaces the process.
    for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  // Waiting until the child has ended means both files are complete when read.
  waitpid(pid, &status, 0);
  close(out_fd);
  close(err_fd);
  Outcome outcome;
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  outcome.out = ReadFile(out_name);
  outcome.err = ReadFile(err_name);
  unlink(out_name);
  unlink(err_name);
  return outcome;
}

TempDir::TempDir() {
  char name[] = "/tmp/rore-test-XXXXXX";
  // mkdtemp replaces the XXXXXX with a unique name and creates the directory; failure throws.
  if (mkdtemp(name) == nullptr) throw std::runtime_error("no temporary directory");
  path_ = name;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// Parses capture-pane -e output line by line. SGR sequences update the pen, other CSI sequences
// are skipped, control characters are dropped, and each other character becomes a cell in the
// pen's style. Rows are padded or cut to cols and missing rows are added blank, so the grid is
// always rows by cols.
PaneScreen::PaneScreen(const std::string& captured, int cols, int rows) : cols_(cols) {
  std::istringstream lines(captured);
  std::string line;
  PaneCell pen;  // tmux carries the attributes over from one line to the next
  while (static_cast<int>(cells_.size()) < rows && std::getline(lines, line)) {
    std::vector<PaneCell> row;
    const std::u32string text = DecodeUtf8(line);
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == U'\x1b' && i + 1 < text.size() && text[i + 1] == U'[') {
        size_t end = i + 2;
        // Params start as {0} so ESC[m, with no digits, acts as a reset; ESC[1;31m gives {1, 31}.
        std::vector<int> params{0};
        while (end < text.size() && ((text[end] >= U'0' && text[end] <= U'9') || text[end] == U';')) {
          if (text[end] == U';') {
            params.push_back(0);
          } else {
            params.back() = params.back() * 10 + static_cast<int>(text[end] - U'0');
          }
          ++end;
        }
        if (end < text.size() && text[end] == U'm') ApplySgr(pen, params);
        // i stops on the sequence's final byte and the loop's ++i steps past it, so a sequence
        // other than SGR leaves no cell.
        i = end;
        continue;
      }
      if (text[i] < 0x20) continue;
      PaneCell cell = pen;
      cell.ch = text[i];
      row.push_back(cell);
    }
    row.resize(static_cast<size_t>(cols), PaneCell{});
    cells_.push_back(std::move(row));
  }
  cells_.resize(static_cast<size_t>(rows), std::vector<PaneCell>(static_cast<size_t>(cols)));
}

// Row and column are 1-based, as in tmux; at() throws std::out_of_range outside the grid.
const PaneCell& PaneScreen::At(int col, int row) const {
  return cells_.at(static_cast<size_t>(row - 1)).at(static_cast<size_t>(col - 1));
}

// Joins the glyphs from column from to column to, both included and 1-based; a negative to means
// the last column.
std::string PaneScreen::Text(int row, int from, int to) const {
  if (to < 0) to = cols_;
  std::string out;
  for (int col = from; col <= to; ++col) AppendUtf8(out, At(col, row).ch);
  return out;
}

// Returns the 1-based column where text starts in the row, counting characters rather than bytes,
// or 0 if it is not there.
int PaneScreen::Find(int row, const std::string& text) const {
  const std::u32string line = DecodeUtf8(Text(row));
  const size_t at = line.find(DecodeUtf8(text));
  return at == std::u32string::npos ? 0 : static_cast<int>(at) + 1;
}

std::string PaneScreen::Dump() const {
  std::string out;
  // Each row ends in | so trailing blanks show up in failure messages.
  for (int row = 1; row <= rows(); ++row) out += Text(row) + "|\n";
  return out;
}

std::string TmuxSession::TmuxPath() {
  // Only these fixed paths are tried; if none is executable the result is empty and no session
  // starts.
  for (const char* path : {"/usr/bin/tmux", "/usr/local/bin/tmux", "/bin/tmux"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return {};
}

// Starts a detached session of the given size running command in dir. The server is reached only
// through the socket in dir and runs with the status line off, so the pane fills the window. Each
// env entry goes in with -e, and -- stops tmux reading command's own options. started_ is true
// only when tmux exists and new-session exits 0.
TmuxSession::TmuxSession(const std::string& dir, const std::vector<std::string>& env,
                         const std::vector<std::string>& command, int cols, int rows)
    : socket_(dir + "/tmux.sock"), cols_(cols), rows_(rows) {
  const std::string conf = dir + "/tmux.conf";
  // A terminal type this machine has a terminfo entry for.
  const bool tmux_terminfo = std::filesystem::exists("/lib/terminfo/t/tmux-256color") ||
                             std::filesystem::exists("/usr/share/terminfo/t/tmux-256color");
  // The temporary ofstream is flushed and closed at the end of this statement, before tmux reads
  // the file.
  std::ofstream(conf) << "set -g default-terminal \"" << (tmux_terminfo ? "tmux-256color" : "screen-256color")
                      << "\"\nset -g status off\n";
  std::vector<std::string> args{"-f", conf, "new-session", "-d", "-x", std::to_string(cols), "-y",
                                std::to_string(rows), "-c", dir};
  for (const std::string& e : env) {
    args.push_back("-e");
    args.push_back(e);
  }
  args.push_back("--");
  args.insert(args.end(), command.begin(), command.end());
  started_ = !TmuxPath().empty() && Tmux(args).exit_code == 0;
}

TmuxSession::~TmuxSession() {
  // kill-server stops the whole private server and with it the program under test.
  if (started_) Tmux({"kill-server"});
}

Outcome TmuxSession::Tmux(std::vector<std::string> args) {
  // Putting the tmux path and -S socket_ before every command makes each call reach this session's
  // server.
  args.insert(args.begin(), {TmuxPath(), "-S", socket_});
  return RunProcess(args);
}

void TmuxSession::Send(const std::vector<std::string>& keys, bool literal) {
  std::vector<std::string> args{"send-keys"};
  // -l sends each key string as text instead of looking it up as a key name.
  if (literal) args.push_back("-l");
  args.insert(args.end(), keys.begin(), keys.end());
  Tmux(args);
}

void TmuxSession::SendBytes(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::vector<std::string> args{"send-keys", "-H"};
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // send-keys -H takes each byte as two lowercase hex digits, e.g. ESC (0x1b) becomes "1b", so
    // any byte value can be sent.
    args.push_back({kHex[b >> 4], kHex[b & 15]});
  }
  Tmux(args);
}

void TmuxSession::SendRepeated(const std::string& key, int count) {
  // -N repeats the key count times in a single tmux call.
  Tmux({"send-keys", "-N", std::to_string(count), key});
}

void TmuxSession::Paste(const std::string& text) {
  Tmux({"set-buffer", "--", text});
  // -p wraps the text in bracketed-paste markers if the application asked for them, and -d deletes
  // the buffer after pasting.
  Tmux({"paste-buffer", "-p", "-d"});
}

// -o opens the pipe only when none is open; the pane's output then goes through the shell into
// path.
void TmuxSession::PipeOutput(const std::string& path) { Tmux({"pipe-pane", "-o", "cat > '" + path + "'"}); }

std::string TmuxSession::Format(const std::string& format) {
  // Expands a tmux format through display-message -p, then strips the trailing newlines tmux
  // prints.
  std::string out = Tmux({"display-message", "-p", format}).out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

PaneScreen TmuxSession::Capture() {
  // -p prints to stdout, -e keeps the colour escapes PaneScreen parses, and -N keeps trailing
  // spaces; cols_ and rows_ set the grid size.
  return PaneScreen(Tmux({"capture-pane", "-p", "-e", "-N"}).out, cols_, rows_);
}

void TmuxSession::Resize(int cols, int rows) {
  // The stored size changes first so that later captures are parsed at the new size.
  cols_ = cols;
  rows_ = rows;
  Tmux({"resize-window", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

PaneScreen TmuxSession::WaitFor(const std::function<bool(const PaneScreen&)>& ready, bool* ok,
                                std::chrono::milliseconds limit) {
  // Captures at least once and returns the last screen either way, so a caller can dump it on
  // failure; ok must point to a bool, which receives whether ready held.
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    PaneScreen screen = Capture();
    if (ready(screen)) {
      *ok = true;
      return screen;
    }
    if (std::chrono::steady_clock::now() >= end) {
      *ok = false;
      return screen;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polling the pane, bounded above
  }
}

bool TmuxSession::WaitForFormat(const std::string& format, const std::string& value,
                                std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // The format is checked once before the deadline is, so even a zero limit makes one attempt.
  while (Format(format) != value) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polling the pane, bounded above
  }
  return true;
}

}  // namespace rore::host::test
