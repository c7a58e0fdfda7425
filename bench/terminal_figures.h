#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rore::bench {

// What a program sent to the terminal for a stretch of keys, against the
// payload: the UTF-8 bytes of the cells that changed on the screen and, when
// anything changed, one cursor move (ESC [ row ; col H) to where the cursor
// rests.
struct BytesFigure {
  uint64_t keys = 0;
  uint64_t bytes = 0;
  uint64_t payload = 0;
  // The key that sent the most for its payload, and that ratio.
  double worst_ratio = 0;
  std::string worst_key;
  double Ratio() const { return payload == 0 ? 0.0 : static_cast<double>(bytes) / static_cast<double>(payload); }
};

// The fixed key script through rorerovi: the typical edit (two Downs to High
// Status/Header, Enter, 7, 0, Enter), 200 Downs, F1 and a key, F2 and a key,
// F5 and a key, End and n.
struct ScriptFigures {
  BytesFigure first_frame;  // start to the form
  BytesFigure edit;
  BytesFigure downs;        // the 200 Downs alone
  BytesFigure windows;      // F1, F2, F5 and the keys that close them
  BytesFigure end;          // End, n and the exit
  BytesFigure whole;        // all of it, the first frame included
  double end_to_exit_ms = 0;  // from n (after End showed the save prompt) to the exit
  // Medians of the time from a key to the last byte drawn for it.
  double down_answer_ms = 0;   // the 200 Downs
  double open_answer_ms = 0;   // F1, F2, F5
  double close_answer_ms = 0;  // the keys that close them
  std::vector<std::string> problems;
};

// Whole-process figures of one program: start, per-key cost, idle cost, memory.
struct ProcessFigures {
  double first_frame_ms = 0;   // median over the starts
  double first_frame_cpu_ms = 0;  // CPU time used by then, median
  double cpu_per_key_us = 0;   // over the flood of Downs
  double keys_per_second = 0;  // wall clock, over the same flood
  double idle_cpu_ms = 0;      // over the idle wait
  double idle_seconds = 0;
  double peak_rss_mib = 0;
  double down_answer_ms = 0;   // peer: median time from a Down (or Up) typed alone to its last byte
  BytesFigure moving_keys;     // peer: the Downs and Ups typed alone
  uint64_t keys = 0;
  std::optional<double> idle_in_window_cpu_ms;  // rorerovi: while the help screen shows
  std::vector<std::string> problems;
};

// A peer: a dialog-box program that takes the same options (dialog, whiptail);
// its --menu of 13 items, 22 rows high, leaves room for the prompt in both.
struct Peer {
  std::string name;
  std::string path;  // empty when it is not installed
};

struct TerminalRun {
  std::string rorerovi;  // path of the program
  std::string packaged;  // the same program as packages build it; empty when not measured
  std::vector<Peer> peers;
  std::string floor_probe;  // a tiny static program; empty when it is not there
  std::string work_dir;  // a directory holding TLSET.CFG
  int starts = 21;  // starts are short and the load varies: many, in turns
  uint64_t flood_keys = 10000;
  int idle_ms = 3000;
};

ScriptFigures RunKeyScript(const TerminalRun& run);
// Start to first frame, median over run.starts starts of each program; `peers`
// in the order of run.peers; `packaged` when run.packaged names a program.
// `floor`: the tiny static program's start, the least any start can take.
void MeasureStarts(const TerminalRun& run, ProcessFigures& ours, ProcessFigures& packaged,
                   std::vector<ProcessFigures>& peers, ProcessFigures& floor);
// Idle cost, cost per key and peak memory of `program` (run.rorerovi or run.packaged).
ProcessFigures MeasureOurs(const TerminalRun& run, const std::string& program);
ProcessFigures MeasurePeer(const TerminalRun& run, const Peer& peer);

// The environment both programs get: an xterm-256color terminal in a UTF-8 locale.
std::vector<std::string> TerminalEnvironment(const std::string& home);

}  // namespace rore::bench
