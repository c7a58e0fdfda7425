#include "bench/terminal_figures.h"

#include <algorithm>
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
// Downs typed ahead of the program: few enough that the terminal host's own
// queue of typed keys (256) never overflows, many enough that it never waits.
constexpr size_t kTypeAhead = 128;
constexpr size_t kTopUpBelow = 96;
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

// Types one key and waits until it is answered; adds its bytes and payload,
// and the time from the key to the last byte drawn for it.
void Step(PtySession& session, const std::function<void()>& type, BytesFigure& figure,
          std::vector<std::string>& problems, const char* what, std::vector<double>* answers = nullptr) {
  const std::vector<Cell> before = session.screen().cells();
  const uint64_t bytes = session.output_bytes();
  const Clock::time_point typed = Clock::now();
  type();
  if (!session.Settle(kQuietMs, kPollingQuietMs, kKeyTimeoutMs)) {
    problems.push_back(std::string("no answer to ") + what + " within 5 s");
  }
  figure.keys += 1;
  figure.bytes += session.output_bytes() - bytes;
  figure.payload += VtScreen::Payload(before, session.screen().cells());
  if (answers != nullptr && session.output_bytes() > bytes) answers->push_back(Ms(session.last_output() - typed));
}

void Add(BytesFigure& total, const BytesFigure& part) {
  total.keys += part.keys;
  total.bytes += part.bytes;
  total.payload += part.payload;
}

// Types `count` Downs as fast as the program takes them, keeping no more than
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

double PeakRssMib(const PtySession& session) { return static_cast<double>(session.usage().ru_maxrss) / 1024.0; }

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

void MeasureStarts(const TerminalRun& run, ProcessFigures& ours, ProcessFigures& peer) {
  const PtyCommand form = Command({run.rorerovi}, run.work_dir);
  const PtyCommand inputbox = Command({run.dialog, "--inputbox", kPeerPrompt, "8", "40", "QE.EXE"}, run.work_dir);
  std::vector<double> our_starts, peer_starts, our_cpu, peer_cpu;
  // Taken in turns, so that a change in the machine's load falls on both.
  for (int i = 0; i < run.starts; ++i) {
    double ms = 0, cpu_ms = 0;
    if (std::unique_ptr<PtySession> s = StartAndWait(form, kFormTitle, ms, ours.problems, &cpu_ms)) {
      our_starts.push_back(ms);
      our_cpu.push_back(cpu_ms);
      s->Type(Key::kEnd);  // nothing changed: End leaves at once
      if (!s->WaitExit(kExitTimeoutMs)) ours.problems.push_back("rorerovi: End did not end an unchanged run");
    }
    if (run.dialog.empty()) continue;
    if (std::unique_ptr<PtySession> s = StartAndWait(inputbox, kPeerPrompt, ms, peer.problems, &cpu_ms)) {
      peer_starts.push_back(ms);
      peer_cpu.push_back(cpu_ms);
      s->Type(Key::kEnter);
      if (!s->WaitExit(kExitTimeoutMs)) peer.problems.push_back("dialog --inputbox did not end on Enter");
    }
  }
  ours.first_frame_ms = Median(our_starts);
  peer.first_frame_ms = Median(peer_starts);
  ours.first_frame_cpu_ms = Median(our_cpu);
  peer.first_frame_cpu_ms = Median(peer_cpu);
}

ScriptFigures RunKeyScript(const TerminalRun& run) {
  ScriptFigures f;
  double start_ms = 0;
  std::unique_ptr<PtySession> s = StartAndWait(Command({run.rorerovi}, run.work_dir), kFormTitle, start_ms, f.problems);
  if (!s) return f;
  f.first_frame = {1, s->output_bytes(), VtScreen::Payload(VtScreen(80, 25).cells(), s->screen().cells())};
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
  const uint64_t bytes = session.output_bytes();
  const Clock::time_point typed = Clock::now();
  session.Type("n");
  if (!session.WaitExit(kExitTimeoutMs)) {
    f.problems.push_back("the program did not end after End and n");
  } else {
    f.end_to_exit_ms = Ms(session.exit_time() - typed);
  }
  f.end.keys += 1;
  f.end.bytes += session.output_bytes() - bytes;
  f.end.payload += VtScreen::Payload(before, session.screen().cells());

  Add(f.whole, f.first_frame);
  Add(f.whole, f.edit);
  Add(f.whole, f.downs);
  Add(f.whole, f.windows);
  Add(f.whole, f.end);
  f.whole.keys -= 1;  // the first frame is no key
  return f;
}

ProcessFigures MeasureOurs(const TerminalRun& run) {
  ProcessFigures f;
  const PtyCommand command = Command({run.rorerovi}, run.work_dir);
  double ms = 0;
  std::unique_ptr<PtySession> s = StartAndWait(command, kFormTitle, ms, f.problems);
  if (!s) return f;
  f.idle_seconds = run.idle_ms / 1000.0;
  f.idle_cpu_ms = IdleCpuMs(*s, run.idle_ms);

  double cpu_ms = 0, wall_ms = 0;
  if (!Flood(*s, run.flood_keys, cpu_ms, wall_ms)) f.problems.push_back(run.rorerovi + ": the Downs were not all read within 60 s");
  f.keys = run.flood_keys;
  f.cpu_per_key_us = cpu_ms * 1000.0 / static_cast<double>(run.flood_keys);
  f.keys_per_second = wall_ms > 0 ? static_cast<double>(run.flood_keys) * 1000.0 / wall_ms : 0;
  // Every Down taken: the cursor rests on the row they lead to.
  const int expected_row = kFormRows[run.flood_keys % kFormRowCount];
  if (s->screen().cursor_row() != expected_row - 1) {
    f.problems.push_back("rorerovi: after " + std::to_string(run.flood_keys) +
                         " Downs the cursor is not on row " + std::to_string(expected_row) + ": keys were lost");
  }

  // The help screen waits for any key by polling.
  s->Type(Key::kF1);
  s->Settle(kQuietMs, kPollingQuietMs, kKeyTimeoutMs);
  f.idle_in_window_cpu_ms = IdleCpuMs(*s, run.idle_ms);
  s->Type("a");
  s->Settle(kQuietMs, kPollingQuietMs, kKeyTimeoutMs);

  s->Type(Key::kEnd);
  if (!s->WaitExit(kExitTimeoutMs)) {
    s->Type("n");
    if (!s->WaitExit(kExitTimeoutMs)) f.problems.push_back("rorerovi did not end after End");
  }
  f.peak_rss_mib = PeakRssMib(*s);
  return f;
}

ProcessFigures MeasurePeer(const TerminalRun& run) {
  ProcessFigures f;
  if (run.dialog.empty()) {
    f.problems.push_back("dialog is not installed");
    return f;
  }
  std::vector<std::string> menu = {run.dialog, "--menu", kPeerMenuText, "20", "50", "13"};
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
  BytesFigure ignored;
  std::vector<double> answers;
  for (int i = 0; i < kAnswerSamples; ++i) {
    const Key k = i % 2 == 0 ? Key::kDown : Key::kUp;
    Step(*s, [&s, k] { s->Type(k); }, ignored, f.problems, "Down or Up", &answers);
  }
  f.down_answer_ms = Median(answers);
  double cpu_ms = 0, wall_ms = 0;
  if (!Flood(*s, run.flood_keys, cpu_ms, wall_ms)) f.problems.push_back(run.dialog + ": the Downs were not all read within 60 s");
  f.keys = run.flood_keys;
  f.cpu_per_key_us = cpu_ms * 1000.0 / static_cast<double>(run.flood_keys);
  f.keys_per_second = wall_ms > 0 ? static_cast<double>(run.flood_keys) * 1000.0 / wall_ms : 0;
  s->Type(Key::kEnter);
  if (!s->WaitExit(kExitTimeoutMs)) f.problems.push_back("dialog --menu did not end on Enter");
  f.peak_rss_mib = PeakRssMib(*s);
  return f;
}

}  // namespace rore::bench
