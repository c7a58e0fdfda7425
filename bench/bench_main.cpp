// rore_bench: measures rorerovi in-process (rendering, window stack, screen
// lookup, with Google Benchmark) and as a whole process in a pseudo-terminal
// beside the peer `dialog`, and prints one table of the figures.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/render_benchmarks.h"
#include "bench/screen_model_check.h"
#include "bench/terminal_figures.h"
#include "config/config_record.h"

namespace {

using namespace rore::bench;

constexpr int kModelCheckFrames = 200;

struct Result {
  double seconds = 0;  // CPU time per iteration
  double items_per_second = 0;
};

// Collects the runs instead of printing them.
class Collector : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations == 0) continue;
      Result r;
      r.seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
      if (const auto it = run.counters.find("items_per_second"); it != run.counters.end()) {
        r.items_per_second = it->second.value;
      }
      // Names carry the settings of a run after the benchmark's own name.
      std::string name = run.benchmark_name();
      name = name.substr(0, name.find("/min_time:"));
      results[name] = r;
    }
  }
  std::map<std::string, Result> results;
};

std::string Find(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t at = 0;
  while (at <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', at), dirs.size());
    const std::string candidate = dirs.substr(at, end - at) + "/" + program;
    if (end > at && access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return {};
}

std::string CpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) == 0) {
      const size_t colon = line.find(':');
      if (colon != std::string::npos) return line.substr(colon + 2);
    }
  }
  return "unknown CPU";
}

std::string Fmt(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// A rate with a unit prefix: 12.3 M, 456 k.
std::string Rate(double per_second, const char* unit) {
  if (per_second >= 1e6) return Fmt("%.1f M", per_second / 1e6) + unit;
  if (per_second >= 1e3) return Fmt("%.1f k", per_second / 1e3) + unit;
  return Fmt("%.0f ", per_second) + unit;
}

std::string Ratio(double ours, double theirs) {
  if (theirs <= 0) return ours <= 0 ? "both 0" : "-";
  return Fmt("%.2f", ours / theirs);
}

class Table {
 public:
  void Section(const std::string& title) { lines_.push_back({title, "", "", "", "", true}); }
  void Row(std::string figure, std::string ours, std::string peer, std::string ratio, std::string note = "") {
    lines_.push_back({std::move(figure), std::move(ours), std::move(peer), std::move(ratio), std::move(note), false});
  }
  void Print() const {
    std::printf("%-50s %-18s %-14s %-7s %s\n", "figure", "rorerovi", "dialog (peer)", "ratio", "ratio is");
    std::printf("%s\n", std::string(132, '-').c_str());
    for (const Line& l : lines_) {
      if (l.section) {
        std::printf("%s\n", l.figure.c_str());
      } else {
        std::printf("  %-48s %-18s %-14s %-7s %s\n", l.figure.c_str(), l.ours.c_str(), l.peer.c_str(),
                    l.ratio.c_str(), l.note.c_str());
      }
    }
  }

 private:
  struct Line {
    std::string figure, ours, peer, ratio, note;
    bool section;
  };
  std::vector<Line> lines_;
};

void AddBytesRow(Table& table, const std::string& what, const BytesFigure& f, const char* unit = "B/key") {
  const double keys = static_cast<double>(std::max<uint64_t>(f.keys, 1));
  table.Row(what, Fmt("%.0f ", static_cast<double>(f.bytes) / keys) + unit, "", Fmt("%.2f", f.Ratio()),
            Fmt("bytes sent / payload of %.0f ", static_cast<double>(f.payload) / keys) + unit + " (1 = the limit)");
}

struct Options {
  std::string rorerovi;
  std::string dialog;
  bool in_process = true;
  bool terminal = true;
  double min_time = 0.2;
};

int Usage(std::FILE* to = stderr, int code = 2) {
  std::fprintf(to,
               "usage: rore_bench --rorerovi PATH [--dialog PATH] [--in-process-only | --terminal-only]\n"
               "                  [--min-time SECONDS] [Google Benchmark flags]\n"
               "Prints one table: in-process rendering figures, and rorerovi beside dialog in a pseudo-terminal.\n");
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rorerovi" && i + 1 < argc) options.rorerovi = argv[++i];
    else if (arg == "--dialog" && i + 1 < argc) options.dialog = argv[++i];
    else if (arg == "--min-time" && i + 1 < argc) options.min_time = std::atof(argv[++i]);
    else if (arg == "--help" || arg == "-h") return Usage(stdout, 0);
    else if (arg == "--in-process-only") options.terminal = false;
    else if (arg == "--terminal-only") options.in_process = false;
    else if (arg.rfind("--benchmark_", 0) == 0) rest.push_back(argv[i]);
    else return Usage();
  }
  if (options.terminal && options.rorerovi.empty()) return Usage();
  if (options.dialog.empty()) options.dialog = Find("dialog");

  Table table;
  std::vector<std::string> problems;

  if (options.in_process) {
    std::fprintf(stderr, "rore_bench: in-process benchmarks...\n");
    RegisterRenderBenchmarks(options.min_time);
    int bench_argc = static_cast<int>(rest.size());
    benchmark::Initialize(&bench_argc, rest.data());
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    const auto& r = collector.results;
    const auto get = [&r](const std::string& name) -> std::optional<Result> {
      const auto it = r.find(name);
      return it == r.end() ? std::nullopt : std::optional<Result>(it->second);
    };

    table.Section("Rendering, in-process on a virtual VGA PC (no snow)");
    for (const LibraryScreenInfo& info : LibraryScreenInfos()) {
      const auto show = get("ShowSqzScreen/" + info.name);
      const auto copy = get("BlockCopy/" + std::to_string(info.cells));
      if (!show) continue;
      table.Row("ShowSqzScreen " + info.name + " (" + std::to_string(info.cells) + (info.window ? " cells, window)" : " cells, full)"),
                Rate(show->items_per_second, "cells/s"), "", copy ? Fmt("%.1f", show->seconds / copy->seconds) : "-",
                "time / one block copy of as many cells");
    }
    const auto copy_full = get("BlockCopy/2000");
    if (const auto push = get("PushPopWindow/full")) {
      table.Row("PushWindow+PopWindow, full screen", Rate(push->items_per_second, "pairs/s"), "",
                copy_full ? Fmt("%.1f", push->seconds / (2 * copy_full->seconds)) : "-",
                "time / two block copies of 2000 cells");
    }
    if (const auto lookup = get("PopLibMem/lookup")) {
      table.Row("PopLibMem lookup, each library screen", Rate(lookup->items_per_second, "lookups/s"), "", "", "");
    }
    if (const auto miss = get("PopLibMem/miss")) {
      table.Row("PopLibMem lookup, a name not in the library", Rate(miss->items_per_second, "lookups/s"), "", "", "");
    }
    if (const auto draw = get("PopLibMem/draw")) {
      table.Row("PopLibMem lookup and draw, each screen", Rate(draw->items_per_second, "screens/s"), "", "", "");
    }
  }

  if (options.terminal) {
    std::error_code ec;
    char dir_template[] = "/tmp/rore-bench-XXXXXX";
    const char* dir = mkdtemp(dir_template);
    if (dir == nullptr) {
      std::perror("rore_bench: mkdtemp");
      return 1;
    }
    // A settings file present, so the start has no notice to wait through.
    {
      const rore::config::ConfigRecordBytes bytes =
          rore::config::EncodeConfigRecord(rore::config::DefaultConfigRecord());
      std::ofstream cfg(std::string(dir) + "/TLSET.CFG", std::ios::binary);
      cfg.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    TerminalRun run;
    run.rorerovi = std::filesystem::absolute(options.rorerovi).string();
    run.dialog = options.dialog;
    run.work_dir = dir;

    // The payload figures rest on the screen model: check it against ncurses first.
    std::fprintf(stderr, "rore_bench: screen model against ncurses...\n");
    const std::vector<std::string> model_problems = CheckScreenModel(kModelCheckFrames, 1);
    problems.insert(problems.end(), model_problems.begin(), model_problems.end());

    std::fprintf(stderr, "rore_bench: key script through rorerovi...\n");
    const ScriptFigures script = RunKeyScript(run);
    std::fprintf(stderr, "rore_bench: rorerovi as a whole process...\n");
    ProcessFigures ours = MeasureOurs(run);
    std::fprintf(stderr, "rore_bench: dialog as a whole process...\n");
    ProcessFigures peer = MeasurePeer(run);
    std::fprintf(stderr, "rore_bench: starts of both...\n");
    MeasureStarts(run, ours, peer);
    std::filesystem::remove_all(dir, ec);
    for (const std::vector<std::string>* list : std::array<const std::vector<std::string>*, 3>{
             &script.problems, &ours.problems, &peer.problems}) {
      problems.insert(problems.end(), list->begin(), list->end());
    }
    const bool have_peer = !run.dialog.empty() && peer.first_frame_ms > 0;
    const auto peer_value = [have_peer](const std::string& text) { return have_peer ? text : std::string("-"); };

    table.Section("Bytes to the terminal, rorerovi in an 80x25 xterm-256color pty, per key");
    AddBytesRow(table, "whole script: first frame and " + std::to_string(script.whole.keys) + " keys", script.whole);
    AddBytesRow(table, "200 x Down", script.downs);
    AddBytesRow(table, "first frame", script.first_frame, "B");
    AddBytesRow(table, "typical edit (Down Down Enter 7 0 Enter)", script.edit);
    AddBytesRow(table, "F1, F2, F5 and the keys that close them", script.windows);
    AddBytesRow(table, "End, n and the exit", script.end);

    table.Section("Start and end (TLSET.CFG present)");
    table.Row("start to first frame, median of " + std::to_string(run.starts) + " (ms)", Fmt("%.1f", ours.first_frame_ms),
              peer_value(Fmt("%.1f", peer.first_frame_ms)), have_peer ? Ratio(ours.first_frame_ms, peer.first_frame_ms) : "-",
              "ours / peer (peer: dialog --inputbox)");
    table.Row("  CPU time used by then, median (ms)", Fmt("%.2f", ours.first_frame_cpu_ms),
              peer_value(Fmt("%.2f", peer.first_frame_cpu_ms)),
              have_peer ? Ratio(ours.first_frame_cpu_ms, peer.first_frame_cpu_ms) : "-", "ours / peer");
    table.Row("End+n to exit (ms)", Fmt("%.1f", script.end_to_exit_ms), "", "", "");
    table.Row("peak resident memory (MiB)", Fmt("%.1f", ours.peak_rss_mib), peer_value(Fmt("%.1f", peer.peak_rss_mib)),
              have_peer ? Ratio(ours.peak_rss_mib, peer.peak_rss_mib) : "-", "ours / peer");

    table.Section("Answer time: from a key typed alone to the last byte drawn for it, median");
    table.Row("Down on the form (ms)", Fmt("%.2f", script.down_answer_ms), peer_value(Fmt("%.2f", peer.down_answer_ms)),
              have_peer ? Ratio(script.down_answer_ms, peer.down_answer_ms) : "-",
              "ours / peer (peer: Down or Up in dialog --menu)");
    table.Row("F1, F2, F5 opening their screen (ms)", Fmt("%.2f", script.open_answer_ms), "", "", "");
    table.Row("the key that closes that screen (ms)", Fmt("%.2f", script.close_answer_ms), "", "", "");

    table.Section("Cost per key: " + std::to_string(run.flood_keys) + " x Down as fast as the program reads them");
    table.Row("CPU time per key (us)", Fmt("%.1f", ours.cpu_per_key_us), peer_value(Fmt("%.1f", peer.cpu_per_key_us)),
              have_peer ? Ratio(ours.cpu_per_key_us, peer.cpu_per_key_us) : "-", "ours / peer (peer: dialog --menu, 13 items)");
    table.Row("keys answered per second (wall clock)", Fmt("%.0f", ours.keys_per_second),
              peer_value(Fmt("%.0f", peer.keys_per_second)),
              have_peer ? Ratio(ours.keys_per_second, peer.keys_per_second) : "-", "ours / peer (above 1: ours faster)");

    table.Section("Idle cost: CPU time while waiting for a key");
    table.Row(Fmt("form waiting, over %.0f s (ms)", ours.idle_seconds), Fmt("%.1f", ours.idle_cpu_ms),
              peer_value(Fmt("%.1f", peer.idle_cpu_ms)), have_peer ? Ratio(ours.idle_cpu_ms, peer.idle_cpu_ms) : "-",
              "ours / peer (target 0 ms)");
    if (ours.idle_in_window_cpu_ms) {
      table.Row(Fmt("help screen waiting, over %.0f s (ms)", ours.idle_seconds), Fmt("%.1f", *ours.idle_in_window_cpu_ms),
                "", "", "");
    }
  }

  std::printf("\nrorerovi benchmarks: one run on %s, %ld cores\n", CpuModel().c_str(), sysconf(_SC_NPROCESSORS_ONLN));
  std::printf(
      "How to read: each row is one figure measured in this run; \"ratio\" compares it as its last column says: "
      "rendering to a plain block copy (1 = the limit), terminal bytes to the payload of changed cells "
      "(1 = the limit), whole-process figures ours/peer (below 1: ours costs less).\n\n");
  table.Print();
  if (!problems.empty()) {
    std::printf("\nProblems seen during the run:\n");
    for (const std::string& p : problems) std::printf("  - %s\n", p.c_str());
  }
  return problems.empty() ? 0 : 1;
}
