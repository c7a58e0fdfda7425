#include "bench/terminal_figures.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "bench/pty_session.h"

namespace rore::bench {
namespace {

constexpr const char* kFormTitle = "ROREROVI Ver 1.01  The Tovar Lister Configuration Program";
constexpr const char* kSavePrompt = "Save? (Y/n)";
constexpr const char* kPeerPrompt = "Name of the editor:";
constexpr const char* kPeerMenuText = "Pick a setting:";
constexpr const char* kFloorText = "floor probe ready";

constexpr int kStartTimeoutMs = 10000;
// A key is answered when the program has read it, written nothing for
// kQuietMs and blocks waiting for the next key; a program that polls
// instead (a window waiting for any key, the tones of the save prompt)
// counts as answered after kPollingQuietMs of silence.
constexpr int kQuietMs = 5;
constexpr int kPollingQuietMs = 300;
constexpr int kKeyTimeoutMs = 5000;
constexpr int kAnswerSamples = 40;
constexpr int kExitTimeoutMs = 5000;
// A burst is typed all at once: the whole count goes to the terminal as fast
// as it takes bytes, whatever the program has read so far.
constexpr size_t kTypeAhead = SIZE_MAX;
constexpr size_t kTopUpBelow = SIZE_MAX;
// How often the typist looks whether the program took more keys.
constexpr std::chrono::microseconds kTypistPoll{100};
constexpr int kFloodTimeoutMs = 60000;

// The thirteen rows of the form, in the order Down visits them.
constexpr int kFormRows[] = {3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16};
constexpr int kFormRowCount = 13;
constexpr int kValueColumn = 39;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t mid = v.size() / 2;
  return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

PtyCommand Command(std::vector<std::string> argv, const std::string& dir) {
  PtyCommand command;
  command.argv = std::move(argv);
  command.env = TerminalEnvironment(dir);
  command.cwd = dir;
  return command;
}

// Starts the command and waits for `text`; the time it took and the CPU time
// the command used meanwhile, or nothing.
std::unique_ptr<PtySession> StartAndWait(const PtyCommand& command, std::string_view text, double& ms,
                                         std::vector<std::string>& problems, double* cpu_ms = nullptr) {
  std::string error;
  std::unique_ptr<PtySession> session = PtySession::Start(command, error);
  if (!session) {
    problems.push_back(command.argv[0] + ": " + error);
    return nullptr;
  }
  if (!session->WaitForText(text, kStartTimeoutMs)) {
    problems.push_back(command.argv[0] + ": \"" + std::string(text) + "\" never showed");
    return nullptr;
  }
  ms = Ms(Clock::now() - session->started());
  if (cpu_ms != nullptr) *cpu_ms = static_cast<double>(session->CpuNs()) / 1e6;
  session->Settle(kQuietMs, kPollingQuietMs, kKeyTimeoutMs);
  return session;
}

// The least a key's answer carries: the changed cells and, when anything
// changed, one absolute move of the cursor to where it rests.
uint64_t KeyPayload(const std::vector<Cell>& before, int row0, int col0, const PtySession& session) {
  const VtScreen& now = session.screen();
  const uint64_t cells = VtScreen::Payload(before, now.cells());
  if (cells == 0 && row0 == now.cursor_row() && col0 == now.cursor_col()) return 0;
  const std::string move = "\x1b[" + std::to_string(now.cursor_row() + 1) + ";" + std::to_string(now.cursor_col() + 1) + "H";
  return cells + move.size();
}

void AddKey(BytesFigure& figure, uint64_t bytes, uint64_t payload, const char* what) {
  figure.keys += 1;
  figure.bytes += bytes;
  figure.payload += payload;
  const double ratio = payload > 0 ? static_cast<double>(bytes) / static_cast<double>(payload) : 0.0;
  if (ratio > figure.worst_ratio) {
    figure.worst_ratio = ratio;
    figure.worst_key = what;
  }
}

// Types one key and waits until it is answered; adds its bytes and payload,
// and the time from the key to the last byte drawn for it.
void Step(PtySession& session, const std::function<void()>& type, BytesFigure& figure,
          std::vector<std::string>& problems, const char* what, std::vector<double>* answers = nullptr) {
  const std::vector<Cell> before = session.screen().cells();
  const int row0 = session.screen().cursor_row(), col0 = session.screen().cursor_col();
  const uint64_t bytes = session.output_bytes();
  const Clock::time_point typed = Clock::now();
  type();
  if (!session.Settle(kQuietMs, kPollingQuietMs, kKeyTimeoutMs)) {
    problems.push_back(std::string("no answer to ") + what + " within 5 s");
  }
  AddKey(figure, session.output_bytes() - bytes, KeyPayload(before, row0, col0, session), what);
  if (answers != nullptr && session.output_bytes() > bytes) answers->push_back(Ms(session.last_output() - typed));
}

void Add(BytesFigure& total, const BytesFigure& part) {
  total.keys += part.keys;
  total.bytes += part.bytes;
  total.payload += part.payload;
  if (part.worst_ratio > total.worst_ratio) {
    total.worst_ratio = part.worst_ratio;
    total.worst_key = part.worst_key;
  }
}

// Types `count` Downs as fast as the terminal takes them, with no more than
// kTypeAhead of them typed and not yet read by the program. The CPU time and
// wall time used.
bool Flood(PtySession& session, uint64_t count, double& cpu_ms, double& wall_ms) {
  const std::string down = KeyBytes(Key::kDown, session.screen().application_cursor_keys());
  const std::optional<uint64_t> read0 = session.BytesRead();
  const uint64_t cpu0 = session.CpuNs();
  const Clock::time_point t0 = Clock::now();
  const Clock::time_point deadline = t0 + std::chrono::milliseconds(kFloodTimeoutMs);
  uint64_t sent = 0;
  while (sent < count) {
    if (Clock::now() > deadline) return false;
    // What the program has not read: typed less read, or where the count of
    // bytes read is not to be had, what waits in the terminal's queue.
    const std::optional<uint64_t> read = session.BytesRead();
    const uint64_t unread = read && read0 ? sent - std::min(sent, (*read - *read0) / down.size())
                                          : session.UnreadInput() / down.size();
    if (unread < kTopUpBelow) {
      const uint64_t n = std::min<uint64_t>(kTypeAhead - unread, count - sent);
      std::string keys;
      for (uint64_t i = 0; i < n; ++i) keys += down;
      session.Type(keys);
      sent += n;
    }
    if (!session.Pump(kTypistPoll)) break;
  }
  // The last Down is answered once the program has read it and drawn what it
  // leads to (a program that holds its output back while keys wait may draw
  // nothing more).
  Clock::time_point all_read = Clock::now();
  if (read0) {
    const uint64_t typed = sent * down.size();
    while (session.BytesRead() && *session.BytesRead() - *read0 < typed) {
      if (Clock::now() > deadline || !session.Pump(kTypistPoll)) return false;
    }
    all_read = Clock::now();
  }
  session.Settle(kQuietMs, kPollingQuietMs, kFloodTimeoutMs);
  wall_ms = Ms(std::max(all_read, session.last_output()) - t0);
  cpu_ms = static_cast<double>(session.CpuNs() - cpu0) / 1e6;
  return true;
}

double IdleCpuMs(PtySession& session, int ms) {
  const uint64_t cpu0 = session.CpuNs();
  session.Pump(ms);
  return static_cast<double>(session.CpuNs() - cpu0) / 1e6;
}

// Taken just before the program is told to end, after everything it does here.
double PeakRssMib(const PtySession& session) {
  const std::optional<uint64_t> kib = session.PeakRssKib();
  return static_cast<double>(kib ? *kib : 0) / 1024.0;
}

}  // namespace

std::vector<std::string> TerminalEnvironment(const std::string& home) {
  std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "HOME=" + home,
                                  "COLUMNS=80", "LINES=25"};
  const char* path = std::getenv("PATH");
  env.push_back(std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin"));
  for (const char* name : {"TERMINFO", "TERMINFO_DIRS"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  return env;
}

void MeasureStarts(const TerminalRun& run, ProcessFigures& ours, ProcessFigures& packaged,
                   std::vector<ProcessFigures>& peers, ProcessFigures& floor) {
  struct Subject {
    PtyCommand command;
    const char* text;  // shows once the first frame is complete
    ProcessFigures* figures;
    std::vector<double> starts, cpu;
  };
  std::vector<Subject> subjects;
  subjects.push_back({Command({run.rorerovi}, run.work_dir), kFormTitle, &ours, {}, {}});
  if (!run.packaged.empty()) subjects.push_back({Command({run.packaged}, run.work_dir), kFormTitle, &packaged, {}, {}});
  peers.resize(run.peers.size());
  for (size_t i = 0; i < run.peers.size(); ++i) {
    if (run.peers[i].path.empty()) continue;
    subjects.push_back({Command({run.peers[i].path, "--inputbox", kPeerPrompt, "8", "40", "QE.EXE"}, run.work_dir),
                        kPeerPrompt, &peers[i], {}, {}});
  }
  if (!run.floor_probe.empty()) subjects.push_back({Command({run.floor_probe}, run.work_dir), kFloorText, &floor, {}, {}});
  // Taken in turns, so that a change in the machine's load falls on all.
  for (int i = 0; i < run.starts; ++i) {
    for (Subject& subject : subjects) {
      double ms = 0, cpu_ms = 0;
      std::unique_ptr<PtySession> s = StartAndWait(subject.command, subject.text, ms, subject.figures->problems, &cpu_ms);
      if (!s) continue;
      subject.starts.push_back(ms);
      subject.cpu.push_back(cpu_ms);
      // Unchanged, End leaves rorerovi at once; Enter ends an input box.
      s->Type(subject.text == kFormTitle ? Key::kEnd : Key::kEnter);
      if (!s->WaitExit(kExitTimeoutMs)) subject.figures->problems.push_back(subject.command.argv[0] + " did not end");
    }
  }
  for (Subject& subject : subjects) {
    subject.figures->first_frame_ms = Median(subject.starts);
    subject.figures->first_frame_cpu_ms = Median(subject.cpu);
  }
}

ScriptFigures RunKeyScript(const TerminalRun& run) {
  ScriptFigures f;
  double start_ms = 0;
  std::unique_ptr<PtySession> s = StartAndWait(Command({run.rorerovi}, run.work_dir), kFormTitle, start_ms, f.problems);
  if (!s) return f;
  f.first_frame.keys = 1;
  f.first_frame.bytes = s->output_bytes();
  f.first_frame.payload = VtScreen::Payload(VtScreen(80, 25).cells(), s->screen().cells());
  PtySession& session = *s;
  const auto key = [&session](Key k) { return [&session, k] { session.Type(k); }; };
  const auto text = [&session](const char* t) { return [&session, t] { session.Type(t); }; };

  // The typical edit: to High Status/Header, Enter, 70, Enter.
  Step(session, key(Key::kDown), f.edit, f.problems, "Down");
  Step(session, key(Key::kDown), f.edit, f.problems, "Down");
  Step(session, key(Key::kEnter), f.edit, f.problems, "Enter");
  Step(session, text("7"), f.edit, f.problems, "7");
  Step(session, text("0"), f.edit, f.problems, "0");
  Step(session, key(Key::kEnter), f.edit, f.problems, "Enter");
  if (session.screen().RowText(4).find("  70") == std::string::npos) {
    f.problems.push_back("the edit did not leave 70 on High Status/Header");
  }

  std::vector<double> down_answers, open_answers, close_answers;
  for (int i = 0; i < 200; ++i) Step(session, key(Key::kDown), f.downs, f.problems, "Down", &down_answers);
  const int expected_row = kFormRows[(2 + 200) % kFormRowCount];
  if (session.screen().cursor_row() != expected_row - 1 || session.screen().cursor_col() != kValueColumn - 1) {
    f.problems.push_back("after 200 Downs the cursor is not on row " + std::to_string(expected_row));
  }

  Step(session, key(Key::kF1), f.windows, f.problems, "F1", &open_answers);
  Step(session, text("a"), f.windows, f.problems, "a key after F1", &close_answers);
  Step(session, key(Key::kF2), f.windows, f.problems, "F2", &open_answers);
  Step(session, text("a"), f.windows, f.problems, "a key after F2", &close_answers);
  Step(session, key(Key::kF5), f.windows, f.problems, "F5", &open_answers);
  Step(session, text("a"), f.windows, f.problems, "a key after F5", &close_answers);
  f.down_answer_ms = Median(down_answers);
  f.open_answer_ms = Median(open_answers);
  f.close_answer_ms = Median(close_answers);

  Step(session, key(Key::kEnd), f.end, f.problems, "End");
  if (!session.screen().Contains(kSavePrompt)) f.problems.push_back("End did not show the save prompt");
  const std::vector<Cell> before = session.screen().cells();
  const int row0 = session.screen().cursor_row(), col0 = session.screen().cursor_col();
  const uint64_t bytes = session.output_bytes();
  const Clock::time_point typed = Clock::now();
  session.Type("n");
  if (!session.WaitExit(kExitTimeoutMs)) {
    f.problems.push_back("the program did not end after End and n");
  } else {
    f.end_to_exit_ms = Ms(session.exit_time() - typed);
  }
  // The way out puts the shell's screen back: not a frame of ours, so not
  // weighed against the goal for each key.
  f.end.keys += 1;
  f.end.bytes += session.output_bytes() - bytes;
  f.end.payload += KeyPayload(before, row0, col0, session);

  Add(f.whole, f.first_frame);
  Add(f.whole, f.edit);
  Add(f.whole, f.downs);
  Add(f.whole, f.windows);
  Add(f.whole, f.end);
  f.whole.keys -= 1;  // the first frame is no key
  return f;
}

ProcessFigures MeasureOurs(const TerminalRun& run, const std::string& program) {
  ProcessFigures f;
  const PtyCommand command = Command({program}, run.work_dir);
  double ms = 0;
  std::unique_ptr<PtySession> s = StartAndWait(command, kFormTitle, ms, f.problems);
  if (!s) return f;
  f.idle_seconds = run.idle_ms / 1000.0;
  f.idle_cpu_ms = IdleCpuMs(*s, run.idle_ms);

  double cpu_ms = 0, wall_ms = 0;
  if (!Flood(*s, run.flood_keys, cpu_ms, wall_ms)) f.problems.push_back(program + ": the Downs were not all read within 60 s");
  f.keys = run.flood_keys;
  f.cpu_per_key_us = cpu_ms * 1000.0 / static_cast<double>(run.flood_keys);
  f.keys_per_second = wall_ms > 0 ? static_cast<double>(run.flood_keys) * 1000.0 / wall_ms : 0;
  // Every Down taken: the cursor rests on the row they lead to.
  const int expected_row = kFormRows[run.flood_keys % kFormRowCount];
  if (s->screen().cursor_row() != expected_row - 1) {
    f.problems.push_back(program + ": after " + std::to_string(run.flood_keys) +
                         " Downs the cursor is not on row " + std::to_string(expected_row) + ": keys were lost");
  }

  // The help screen waits for any key by polling.
  s->Type(Key::kF1);
  s->Settle(kQuietMs, kPollingQuietMs, kKeyTimeoutMs);
  f.idle_in_window_cpu_ms = IdleCpuMs(*s, run.idle_ms);
  s->Type("a");
  s->Settle(kQuietMs, kPollingQuietMs, kKeyTimeoutMs);

  f.peak_rss_mib = PeakRssMib(*s);
  s->Type(Key::kEnd);
  if (!s->WaitExit(kExitTimeoutMs)) {
    s->Type("n");
    if (!s->WaitExit(kExitTimeoutMs)) f.problems.push_back(program + " did not end after End");
  }
  return f;
}

ProcessFigures MeasurePeer(const TerminalRun& run, const Peer& peer) {
  ProcessFigures f;
  if (peer.path.empty()) {
    f.problems.push_back(peer.name + " is not installed");
    return f;
  }
  std::vector<std::string> menu = {peer.path, "--menu", kPeerMenuText, "22", "50", "13"};
  for (int i = 1; i <= kFormRowCount; ++i) {
    menu.push_back(std::to_string(i));
    menu.push_back("Setting number " + std::to_string(i));
  }
  double ms = 0;
  std::unique_ptr<PtySession> s = StartAndWait(Command(menu, run.work_dir), kPeerMenuText, ms, f.problems);
  if (!s) return f;
  f.idle_seconds = run.idle_ms / 1000.0;
  f.idle_cpu_ms = IdleCpuMs(*s, run.idle_ms);
  // One key at a time, Down and Up in turns so that every key moves the bar.
  std::vector<double> answers;
  for (int i = 0; i < kAnswerSamples; ++i) {
    const Key k = i % 2 == 0 ? Key::kDown : Key::kUp;
    Step(*s, [&s, k] { s->Type(k); }, f.moving_keys, f.problems, i % 2 == 0 ? "Down" : "Up", &answers);
  }
  f.down_answer_ms = Median(answers);
  double cpu_ms = 0, wall_ms = 0;
  if (!Flood(*s, run.flood_keys, cpu_ms, wall_ms)) f.problems.push_back(peer.name + ": the Downs were not all read within 60 s");
  f.keys = run.flood_keys;
  f.cpu_per_key_us = cpu_ms * 1000.0 / static_cast<double>(run.flood_keys);
  f.keys_per_second = wall_ms > 0 ? static_cast<double>(run.flood_keys) * 1000.0 / wall_ms : 0;
  f.peak_rss_mib = PeakRssMib(*s);
  s->Type(Key::kEnter);
  if (!s->WaitExit(kExitTimeoutMs)) f.problems.push_back(peer.name + " --menu did not end on Enter");
  return f;
}

}  // namespace rore::bench
