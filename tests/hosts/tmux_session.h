#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Runs programs for the terminal tests: plain processes, and tmux sessions
// whose screen is read back cell by cell with colours.
namespace rore::host::test {

struct Outcome {
  int exit_code = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string out;
  std::string err;
};

// Runs argv[0] (a path) with `env` added to the environment ("NAME=value"),
// standard input from /dev/null. `own_session`: in a new session without a
// controlling terminal.
Outcome RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                   bool own_session = false);

// A fresh temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// One cell of a pane: its character and how it is drawn (colours are
// terminal colour numbers, -1 for the default).
struct PaneCell {
  char32_t ch = U' ';
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
};

// A pane's screen as `capture-pane -e` shows it. Rows and columns are 1-based.
class PaneScreen {
 public:
  PaneScreen() = default;
  PaneScreen(const std::string& captured, int cols, int rows);

  const PaneCell& At(int col, int row) const;
  // Columns `from` to `to` of a row as UTF-8.
  std::string Text(int row, int from = 1, int to = -1) const;
  // Where `text` (UTF-8) starts in a row, or 0.
  int Find(int row, const std::string& text) const;
  std::string Dump() const;
  int rows() const { return static_cast<int>(cells_.size()); }

 private:
  int cols_ = 0;
  std::vector<std::vector<PaneCell>> cells_;
};

// A tmux server of its own (socket in a temporary directory, no user
// configuration, no status line) with one session running `command`.
class TmuxSession {
 public:
  TmuxSession(const std::string& dir, const std::vector<std::string>& env, const std::vector<std::string>& command,
              int cols = 80, int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }
  // tmux key names ("Down", "Enter", "F5", "C-j") or, with `literal`, text.
  void Send(const std::vector<std::string>& keys, bool literal = false);
  // Bytes as they are, whatever the locale (an ISO-8859-1 "é" is E9h).
  void SendBytes(const std::string& bytes);
  // One key `count` times, written to the pane at once.
  void SendRepeated(const std::string& key, int count);
  // Pastes `text` as a terminal does: bracketed when the program asked for it.
  void Paste(const std::string& text);
  // From now on, everything the pane's programs write goes to the file `path` as well.
  void PipeOutput(const std::string& path);
  std::string Format(const std::string& format);  // display-message -p
  PaneScreen Capture();
  void Resize(int cols, int rows);

  // Polls the screen until `ready` holds, for at most `limit`. The last
  // screen seen, whether or not it was ready.
  PaneScreen WaitFor(const std::function<bool(const PaneScreen&)>& ready, bool* ok,
                     std::chrono::milliseconds limit = std::chrono::seconds(15));
  // Polls a format until it has `value`.
  bool WaitForFormat(const std::string& format, const std::string& value,
                     std::chrono::milliseconds limit = std::chrono::seconds(15));

  static std::string TmuxPath();  // empty when tmux is not installed

 private:
  Outcome Tmux(std::vector<std::string> args);
  std::string socket_;
  int cols_;
  int rows_;
  bool started_ = false;
};

}  // namespace rore::host::test
