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
#include "bench/window_figures.h"
#include "program/config_record.h"

namespace {

using namespace rore::bench;

// Passed as the first argument of CheckScreenModel, the check of the screen model against ncurses
// that runs before any terminal figure.
constexpr int kModelCheckFrames = 200;

// The figures of one benchmark run, kept by Collector under the run's name and looked up by main
// through its get lambda.
struct Result {
  double seconds = 0;  // CPU time per iteration
  double items_per_second = 0;
};

// Collects the runs instead of printing them.
class Collector : public benchmark::BenchmarkReporter {
 public:
  // Returning true lets Google Benchmark go on to run the benchmarks; nothing of the machine
  // context is printed here.
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Skipping runs with no iterations keeps the division below from dividing by zero.
      if (run.iterations == 0) continue;
      Result r;
      // CPU time per iteration: for example, 0.4 s of accumulated CPU over 2,000,000 iterations
      // gives 200 ns.
      r.seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
      // The counter exists only when the benchmark reported items processed; otherwise
      // items_per_second stays 0.
      if (const auto it = run.counters.find("items_per_second"); it != run.counters.end()) {
        r.items_per_second = it->second.value;
      }
      // Names carry the settings of a run after the benchmark's own name.
      std::string name = run.benchmark_name();
      // For example, "ShowSqzScreen/help/min_time:0.200" becomes "ShowSqzScreen/help", so main can
      // look runs up by the plain names it builds. A name without the suffix is kept whole,
      // because find returns npos.
      name = name.substr(0, name.find("/min_time:"));
      // A later run with the same name replaces the earlier one.
      results[name] = r;
    }
  }
  std::map<std::string, Result> results;
};

// Returns the first executable named program in a PATH directory, or an empty string when there is
// none. An unset PATH falls back to /usr/bin:/bin.
std::string Find(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t at = 0;
  // Using <= lets the entry after the last colon be tried. For "/a:/b", the candidates are
  // "/a/dialog", then "/b/dialog"; then at becomes 6, past the size of 5, and the loop stops.
  while (at <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', at), dirs.size());
    const std::string candidate = dirs.substr(at, end - at) + "/" + program;
    // Empty entries, as in "::" or a trailing colon, give end == at and are skipped rather than
    // read as the current directory.
    if (end > at && access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return {};
}

std::string CpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    // rfind with position 0 only matches at the start of the line, so this is a starts-with test.
    // Only the first "model name" line is used.
    if (line.rfind("model name", 0) == 0) {
      const size_t colon = line.find(':');
      // colon + 2 skips the colon and the one space after it.
      if (colon != std::string::npos) return line.substr(colon + 2);
    }
  }
  return "unknown CPU";
}

// The 1-, 5- and 15-minute load averages, as uptime shows them.
std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  // The first three fields of /proc/loadavg; "unknown" when the file can't be read.
  if (!(file >> one >> five >> fifteen)) return "unknown";
  return one + ", " + five + ", " + fifteen;
}

// The web build's files: how many, their bytes, the largest.
struct WebWeight {
  bool present = false;
  uint64_t files = 0;
  uint64_t bytes = 0;
  std::string largest;
};

// Counts only when DIR/index.html is a regular file; otherwise present stays false and the web row
// says the build is missing. Errors go to ec, so an unreadable entry is skipped instead of
// throwing.
WebWeight WeighWebBuild(const std::string& dir) {
  WebWeight w;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::path(dir) / "index.html", ec)) return w;
  w.present = true;
  uint64_t largest = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const uint64_t size = entry.file_size(ec);
    // A file whose size can't be read is left out of both the count and the total.
    if (ec) continue;
    w.files += 1;
    w.bytes += size;
    // Only a strictly larger file replaces the largest, so of two equal sizes the first one seen
    // is kept.
    if (size > largest) {
      largest = size;
      // (size + 512) / 1024 rounds to the nearest KiB: 1536 bytes gives 2 and 1535 gives 1.
      w.largest = std::filesystem::relative(entry.path(), dir, ec).string() + " (" +
                  std::to_string((size + 512) / 1024) + " KiB)";
    }
  }
  return w;
}

// Formats one double with a printf format; output longer than 63 characters is cut off.
std::string Fmt(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// A rate with a unit prefix: 12.3 M, 456 k.
std::string Rate(double per_second, const char* unit) {
  // The unit follows the prefix directly: 12,345,678 with "cells/s" prints "12.3 Mcells/s", and
  // 456 prints "456 cells/s".
  if (per_second >= 1e6) return Fmt("%.1f M", per_second / 1e6) + unit;
  if (per_second >= 1e3) return Fmt("%.1f k", per_second / 1e3) + unit;
  return Fmt("%.0f ", per_second) + unit;
}

std::string Ratio(double ours, double theirs) {
  // A peer figure of 0 or less counts as absent: "both 0" when ours is also 0 or less, else "-".
  // Otherwise, for example, Ratio(3, 4) gives "0.75".
  if (theirs <= 0) return ours <= 0 ? "both 0" : "-";
  return Fmt("%.2f", ours / theirs);
}

// Rows of figures under a header, each column as wide as its widest entry.
class Table {
 public:
  explicit Table(std::vector<std::string> header) : header_(std::move(header)) {}
  // A section is one title line printed unindented; it is left out of the column widths.
  void Section(const std::string& title) { lines_.push_back({{title}, true}); }
  void Row(std::vector<std::string> cells) {
    // Each row is made exactly as wide as the header: missing cells become empty and extra cells
    // are dropped.
    cells.resize(header_.size());
    lines_.push_back({std::move(cells), false});
  }
  void Print() const {
    std::vector<size_t> width(header_.size(), 0);
    for (size_t c = 0; c < header_.size(); ++c) width[c] = header_[c].size();
    for (const Line& l : lines_) {
      if (l.section) continue;
      // Row cells in column 0 count two more characters for the indent that rows are printed with,
      // so the header and the rows line up.
      for (size_t c = 0; c < l.cells.size(); ++c) width[c] = std::max(width[c], l.cells[c].size() + (c == 0 ? 2 : 0));
    }
    PrintCells(header_, width, "");
    size_t total = 0;
    // The dashed line is as long as all the columns together, plus one separating space each.
    for (const size_t w : width) total += w + 1;
    std::printf("%s\n", std::string(total, '-').c_str());
    for (const Line& l : lines_) {
      if (l.section) std::printf("%s\n", l.cells[0].c_str());
      else PrintCells(l.cells, width, "  ");
    }
  }

 private:
  struct Line {
    std::vector<std::string> cells;
    bool section;
  };
  static void PrintCells(const std::vector<std::string>& cells, const std::vector<size_t>& width, const char* indent) {
    std::string out = indent;
    for (size_t c = 0; c < cells.size(); ++c) {
      std::string cell = cells[c];
      // In column 0 the indent is taken off the width. For example, with a width of 6 a row prints
      // "  abc " and the header prints "figure", and both next columns start at the same place.
      const size_t w = width[c] - (c == 0 ? std::string(indent).size() : 0);
      // Cells are padded, never shortened. The last cell is not padded, so that trailing empty
      // cells leave no spaces.
      if (c + 1 < cells.size()) cell.resize(std::max(w, cell.size()), ' ');
      out += cell + (c + 1 < cells.size() ? " " : "");
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    std::printf("%s\n", out.c_str());
  }
  std::vector<std::string> header_;
  std::vector<Line> lines_;
};

// A goal of the program, met or not on this run.
struct Goal {
  std::string what;
  // When known is false, the goal lambda in main forces met to false and measured to "not
  // measured", and the goal is printed as "not judged".
  bool known;  // measured on this run (the peer or build was there)
  bool met;
  std::string measured;
};

// Bytes per key, dividing by at least 1 key so that a figure with no keys shows its total instead
// of dividing by zero. For example, 4,000 bytes over 200 keys gives "20 B/key".
std::string PerKey(const BytesFigure& f, const char* unit = "B/key") {
  const double keys = static_cast<double>(std::max<uint64_t>(f.keys, 1));
  return Fmt("%.0f ", static_cast<double>(f.bytes) / keys) + unit;
}

// Adds a row with a figure's bytes per key, its Ratio() printed under the label "bytes / payload",
// and a note with the payload per key. The worst key is added to the note only when the figure
// names one.
void AddBytesRow(Table& table, const std::string& what, const BytesFigure& f, const char* unit = "B/key") {
  const double keys = static_cast<double>(std::max<uint64_t>(f.keys, 1));
  std::string note = Fmt("payload %.0f ", static_cast<double>(f.payload) / keys) + unit;
  if (!f.worst_key.empty()) note += Fmt("; worst key %.2f", f.worst_ratio) + " (" + f.worst_key + ")";
  table.Row({what, PerKey(f, unit), "", "", Fmt("%.2f", f.Ratio()), "", "bytes / payload; " + note});
}

struct Options {
  std::string rorerovi;
  std::string packaged;
  std::string web_dir = "build-web/site";
  std::string dialog;
  std::string whiptail;
  bool in_process = true;
  bool terminal = true;
  // Handed to RegisterRenderBenchmarks; can be changed with --min-time.
  double min_time = 0.2;
};

// Errors go to stderr with status 2; --help prints the same text to stdout and returns 0.
int Usage(std::FILE* to = stderr, int code = 2) {
  std::fprintf(to,
               "usage: rore_bench --rorerovi PATH [--packaged PATH] [--dialog PATH] [--whiptail PATH]\n"
               "                  [--web-dir DIR] [--in-process-only | --terminal-only] [--min-time SECONDS]\n"
               "                  [Google Benchmark flags]\n"
               "Prints in-process rendering figures, and rorerovi (the default build, and with --packaged the build\n"
               "packages make) beside dialog and whiptail in a pseudo-terminal; the window host's figures, and the\n"
               "weight of the web page's files when DIR/index.html exists (build-web/site by default).\n");
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // argv[0] followed by the --benchmark_ flags, which are passed on unchanged to
  // benchmark::Initialize.
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A flag that takes a value needs a following argument. "--rorerovi" given last matches none
    // of these branches and ends in Usage.
    if (arg == "--rorerovi" && i + 1 < argc) options.rorerovi = argv[++i];
    else if (arg == "--packaged" && i + 1 < argc) options.packaged = argv[++i];
    else if (arg == "--web-dir" && i + 1 < argc) options.web_dir = argv[++i];
    else if (arg == "--dialog" && i + 1 < argc) options.dialog = argv[++i];
    else if (arg == "--whiptail" && i + 1 < argc) options.whiptail = argv[++i];
    else if (arg == "--min-time" && i + 1 < argc) options.min_time = std::atof(argv[++i]);
    else if (arg == "--help" || arg == "-h") return Usage(stdout, 0);
    else if (arg == "--in-process-only") options.terminal = false;
    else if (arg == "--terminal-only") options.in_process = false;
    else if (arg.rfind("--benchmark_", 0) == 0) rest.push_back(argv[i]);
    else return Usage();
  }
  // Only the terminal part needs the rorerovi path, so --in-process-only may be run without it.
  if (options.terminal && options.rorerovi.empty()) return Usage();
  // An empty result from Find leaves the peer's path empty, which later makes have_dialog or
  // have_whiptail false.
  if (options.dialog.empty()) options.dialog = Find("dialog");
  if (options.whiptail.empty()) options.whiptail = Find("whiptail");

  Table table({"figure", "rorerovi", "ratio", "ratio is"});
  Table terminal({"figure", "rorerovi", "packaged", "dialog", "whiptail", "x dialog", "x whiptail", "notes"});
  std::vector<Goal> goals;
  std::vector<std::string> problems;
  std::vector<std::string> missing;  // peers not there to compare with
  // Read before any work, so the header can show the load both at the start and at the end.
  const std::string load_before = LoadAverage();

  if (options.in_process) {
    std::fprintf(stderr, "rore_bench: in-process benchmarks...\n");
    RegisterRenderBenchmarks(options.min_time);
    int bench_argc = static_cast<int>(rest.size());
    // Initialize may take away the flags it recognises, updating bench_argc.
    benchmark::Initialize(&bench_argc, rest.data());
    Collector collector;
    // The collector replaces the display reporter, so the library prints nothing and every run
    // lands in collector.results.
    benchmark::RunSpecifiedBenchmarks(&collector);
    const auto& r = collector.results;
    // nullopt for a benchmark that did not run, for example one excluded by a --benchmark_filter
    // passed through; its row is then left out or shows "-".
    const auto get = [&r](const std::string& name) -> std::optional<Result> {
      const auto it = r.find(name);
      return it == r.end() ? std::nullopt : std::optional<Result>(it->second);
    };

    table.Section("Rendering, in-process on a virtual VGA PC (no snow)");
    // One row for each library screen whose ShowSqzScreen ran. The ratio is that time over a block
    // copy of as many cells: 2.0 us against 0.5 us prints "4.0".
    for (const LibraryScreenInfo& info : LibraryScreenInfos()) {
      const auto show = get("ShowSqzScreen/" + info.name);
      const auto copy = get("BlockCopy/" + std::to_string(info.cells));
      if (!show) continue;
      table.Row({"ShowSqzScreen " + info.name + " (" + std::to_string(info.cells) + (info.window ? " cells, window)" : " cells, full)"),
                 Rate(show->items_per_second, "cells/s"), copy ? Fmt("%.1f", show->seconds / copy->seconds) : "-",
                 "time / one block copy of as many cells"});
    }
    const auto copy_full = get("BlockCopy/2000");
    // Compared with two copies of the 2000-cell block: a pair taking 3 us against 0.5 us per copy
    // prints "3.0".
    if (const auto push = get("PushPopWindow/full")) {
      table.Row({"PushWindow+PopWindow, full screen", Rate(push->items_per_second, "pairs/s"),
                 copy_full ? Fmt("%.1f", push->seconds / (2 * copy_full->seconds)) : "-",
                 "time / two block copies of 2000 cells"});
    }
    if (const auto lookup = get("PopLibMem/lookup")) {
      table.Row({"PopLibMem lookup, each library screen", Rate(lookup->items_per_second, "lookups/s")});
    }
    if (const auto miss = get("PopLibMem/miss")) {
      table.Row({"PopLibMem lookup, a name not in the library", Rate(miss->items_per_second, "lookups/s")});
    }
    if (const auto draw = get("PopLibMem/draw")) {
      table.Row({"PopLibMem lookup and draw, each screen", Rate(draw->items_per_second, "screens/s")});
    }
  }

  if (options.terminal) {
    std::error_code ec;
    char dir_template[] = "/tmp/rore-bench-XXXXXX";
    // mkdtemp fills in the X's of dir_template in place, so dir points into that array. The
    // directory must stay until MeasureWindow has used it, and is removed only after that.
    const char* dir = mkdtemp(dir_template);
    if (dir == nullptr) {
      std::perror("rore_bench: mkdtemp");
      return 1;
    }
    // A settings file present, so the start has no notice to wait through.
    {
      const rore::program::ConfigRecordBytes bytes =
          rore::program::EncodeConfigRecord(rore::program::DefaultConfigRecord());
      std::ofstream cfg(std::string(dir) + "/TLSET.CFG", std::ios::binary);
      cfg.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    TerminalRun run;
    // Made absolute because PtySession::Start changes into the command's cwd before execve, where
    // a relative path would no longer resolve.
    run.rorerovi = std::filesystem::absolute(options.rorerovi).string();
    if (!options.packaged.empty()) run.packaged = std::filesystem::absolute(options.packaged).string();
    // The order is fixed: dialog at index 0 and whiptail at index 1, as read back when dialog and
    // whiptail are picked out of peers. A path may be empty when the peer was not found.
    run.peers = {{"dialog", options.dialog}, {"whiptail", options.whiptail}};
    run.work_dir = dir;
    // The floor probe is built beside rore_bench.
    const std::filesystem::path probe = std::filesystem::absolute(argv[0]).parent_path() / "rore_floor_probe";
    // Without an executable probe beside rore_bench, floor_probe stays empty and the floor rows
    // are left out.
    if (access(probe.c_str(), X_OK) == 0) run.floor_probe = probe.string();
    const bool have_packaged = !run.packaged.empty();

    // The payload figures rest on the screen model: check it against ncurses first.
    std::fprintf(stderr, "rore_bench: screen model against ncurses...\n");
    // Every problem from this check, as from the later steps, ends in the list printed at the end
    // and makes the exit status 1.
    const std::vector<std::string> model_problems = CheckScreenModel(kModelCheckFrames, 1);
    problems.insert(problems.end(), model_problems.begin(), model_problems.end());

    // Both builds draw through the same writer: the bytes are the default build's.
    std::fprintf(stderr, "rore_bench: key script through rorerovi...\n");
    const ScriptFigures script = RunKeyScript(run);
    std::fprintf(stderr, "rore_bench: rorerovi as a whole process...\n");
    ProcessFigures ours = MeasureOurs(run, run.rorerovi);
    // Stays default-constructed without --packaged; its figures are then shown as "-" through
    // have_packaged.
    ProcessFigures packaged;
    if (have_packaged) {
      std::fprintf(stderr, "rore_bench: the packaged rorerovi as a whole process...\n");
      packaged = MeasureOurs(run, run.packaged);
    }
    std::vector<ProcessFigures> peers;
    for (const Peer& peer : run.peers) {
      std::fprintf(stderr, "rore_bench: %s as a whole process...\n", peer.name.c_str());
      peers.push_back(MeasurePeer(run, peer));
    }
    std::fprintf(stderr, "rore_bench: starts of all of them...\n");
    std::vector<ProcessFigures> starts;
    ProcessFigures floor;
    // starts is read at the same indexes as peers, one entry for each peer in the same order. The
    // peers' first-frame times and the problems from their starts are copied into their
    // ProcessFigures.
    MeasureStarts(run, ours, packaged, starts, floor);
    problems.insert(problems.end(), floor.problems.begin(), floor.problems.end());
    for (size_t i = 0; i < peers.size(); ++i) {
      peers[i].first_frame_ms = starts[i].first_frame_ms;
      peers[i].first_frame_cpu_ms = starts[i].first_frame_cpu_ms;
      peers[i].problems.insert(peers[i].problems.end(), starts[i].problems.begin(), starts[i].problems.end());
    }
    std::fprintf(stderr, "rore_bench: rorerovi in a window...\n");
    // Uses the temporary directory, which is removed on the next line.
    const WindowFigures window = MeasureWindow(run.rorerovi, dir, run.starts);
    problems.insert(problems.end(), window.problems.begin(), window.problems.end());
    std::filesystem::remove_all(dir, ec);
    problems.insert(problems.end(), script.problems.begin(), script.problems.end());
    problems.insert(problems.end(), ours.problems.begin(), ours.problems.end());
    problems.insert(problems.end(), packaged.problems.begin(), packaged.problems.end());
    for (const ProcessFigures& p : peers) problems.insert(problems.end(), p.problems.begin(), p.problems.end());
    const ProcessFigures& dialog = peers[0];
    const ProcessFigures& whiptail = peers[1];
    // A peer is compared only when its path was found and a first frame was measured
    // (first_frame_ms above 0).
    const bool have_dialog = !run.peers[0].path.empty() && dialog.first_frame_ms > 0;
    const bool have_whiptail = !run.peers[1].path.empty() && whiptail.first_frame_ms > 0;
    if (!have_dialog) missing.push_back("dialog");
    if (!have_whiptail) missing.push_back("whiptail");

    // One row: the figure of each build, the peers' and the ratios ours / peer
    // (default build first, then the packaged one).
    const auto ratios = [&](double o, double p, double peer, bool have) {
      if (!have) return std::string("-");
      return have_packaged ? Ratio(o, peer) + " / " + Ratio(p, peer) : Ratio(o, peer);
    };
    const auto row = [&](const std::string& what, const char* format, double o, double p, double d, double w,
                         const std::string& note) {
      terminal.Row({what, Fmt(format, o), have_packaged ? Fmt(format, p) : "-", have_dialog ? Fmt(format, d) : "-",
                    have_whiptail ? Fmt(format, w) : "-", ratios(o, p, d, have_dialog), ratios(o, p, w, have_whiptail),
                    note});
    };
    // An unknown goal is never met and shows "not measured" whatever the comparison gave.
    const auto goal = [&goals](std::string what, bool known, bool met, std::string measured) {
      goals.push_back({std::move(what), known, known && met, known ? std::move(measured) : std::string("not measured")});
    };

    terminal.Section("Bytes to the terminal, in an 80x25 xterm-256color pty, per key (payload: changed cells + one cursor move)");
    AddBytesRow(terminal, "whole script: first frame and " + std::to_string(script.whole.keys) + " keys", script.whole);
    AddBytesRow(terminal, "200 x Down", script.downs);
    AddBytesRow(terminal, "first frame", script.first_frame, "B");
    AddBytesRow(terminal, "typical edit (Down Down Enter 7 0 Enter)", script.edit);
    AddBytesRow(terminal, "F1, F2, F5 and the keys that close them", script.windows);
    AddBytesRow(terminal, "End, n and the exit", script.end);
    terminal.Row({"a Down or Up moving the bar of --menu, alone", "-", "", have_dialog ? PerKey(dialog.moving_keys) : "-",
                  have_whiptail ? PerKey(whiptail.moving_keys) : "-", "", "",
                  "peers' bytes / payload: dialog " + Fmt("%.2f", dialog.moving_keys.Ratio()) + ", whiptail " +
                      Fmt("%.2f", whiptail.moving_keys.Ratio())});

    terminal.Section("Start and end (TLSET.CFG present; peers: --inputbox)");
    row("start to first frame, median of " + std::to_string(run.starts) + " (ms)", "%.2f", ours.first_frame_ms,
        packaged.first_frame_ms, dialog.first_frame_ms, whiptail.first_frame_ms, "");
    row("  CPU time used by then, median (ms)", "%.2f", ours.first_frame_cpu_ms, packaged.first_frame_cpu_ms,
        dialog.first_frame_cpu_ms, whiptail.first_frame_cpu_ms, "");
    if (!run.floor_probe.empty()) {
      terminal.Row({"  floor: exec of a tiny static program (ms, CPU ms)",
                    Fmt("%.2f", floor.first_frame_ms) + Fmt(", %.2f", floor.first_frame_cpu_ms), "", "", "", "", "",
                    "what any start costs here (fork, exec, pty)"});
      // Start time over the floor's start time, for wall clock and for CPU: a 6 ms start against a
      // 1.5 ms floor gives "4.00".
      const auto over_floor = [&floor](const ProcessFigures& f) {
        return Ratio(f.first_frame_ms, floor.first_frame_ms) + ", " + Ratio(f.first_frame_cpu_ms, floor.first_frame_cpu_ms);
      };
      terminal.Row({"  start / the floor's (wall, CPU)", over_floor(ours), have_packaged ? over_floor(packaged) : "-",
                    have_dialog ? over_floor(dialog) : "-", have_whiptail ? over_floor(whiptail) : "-", "", "",
                    "1 = the floor"});
    }
    terminal.Row({"End+n to exit (ms)", Fmt("%.2f", script.end_to_exit_ms)});
    row("peak resident memory (MiB)", "%.2f", ours.peak_rss_mib, packaged.peak_rss_mib, dialog.peak_rss_mib,
        whiptail.peak_rss_mib, "peers: --menu through the flood");

    terminal.Section("Answer time: from a key typed alone to the last byte drawn for it, median");
    terminal.Row({"Down on the form (ms)", Fmt("%.3f", script.down_answer_ms), "",
                  have_dialog ? Fmt("%.3f", dialog.down_answer_ms) : "-",
                  have_whiptail ? Fmt("%.3f", whiptail.down_answer_ms) : "-",
                  have_dialog ? Ratio(script.down_answer_ms, dialog.down_answer_ms) : "-",
                  have_whiptail ? Ratio(script.down_answer_ms, whiptail.down_answer_ms) : "-",
                  "peers: Down or Up in --menu"});
    terminal.Row({"F1, F2, F5 opening their screen (ms)", Fmt("%.3f", script.open_answer_ms)});
    terminal.Row({"the key that closes that screen (ms)", Fmt("%.3f", script.close_answer_ms)});

    terminal.Section("Cost per key: " + std::to_string(run.flood_keys) + " x Down as fast as the program reads them");
    row("CPU time per key (us)", "%.2f", ours.cpu_per_key_us, packaged.cpu_per_key_us, dialog.cpu_per_key_us,
        whiptail.cpu_per_key_us, "peers: --menu, 13 items");
    row("keys answered per second (wall clock)", "%.0f", ours.keys_per_second, packaged.keys_per_second,
        dialog.keys_per_second, whiptail.keys_per_second, "above 1: ours faster");

    terminal.Section("Idle cost: CPU time while waiting for a key");
    row(Fmt("form waiting, over %.0f s (ms)", ours.idle_seconds), "%.2f", ours.idle_cpu_ms, packaged.idle_cpu_ms,
        dialog.idle_cpu_ms, whiptail.idle_cpu_ms, "peers: --menu waiting");
    // Only when MeasureOurs gave an idle figure for the help screen.
    if (ours.idle_in_window_cpu_ms) {
      terminal.Row({Fmt("help screen waiting, over %.0f s (ms)", ours.idle_seconds), Fmt("%.2f", *ours.idle_in_window_cpu_ms),
                    packaged.idle_in_window_cpu_ms ? Fmt("%.2f", *packaged.idle_in_window_cpu_ms) : "-", "", "", "", "",
                    "the PC program polls the keyboard there"});
    }

    terminal.Section("The window host (rorerovi --window on X display " + (window.display.empty() ? std::string("-") : window.display) +
                     ", default sound)");
    if (window.measured) {
      terminal.Row({"start to first frame, median of " + std::to_string(run.starts) + " (ms)",
                    Fmt("%.2f", window.first_frame_ms), "", "", "", "", "",
                    Fmt("terminal: %.2f; the PNG of the first frame included", ours.first_frame_ms)});
      terminal.Row({"peak resident memory (MiB)", Fmt("%.2f", window.peak_rss_mib), "", "", "", "", "",
                    Fmt("terminal: %.2f", ours.peak_rss_mib)});
    } else {
      terminal.Row({"not measured (see the problems below)"});
    }

    terminal.Section("The web host (" + options.web_dir + ")");
    const WebWeight web = WeighWebBuild(options.web_dir);
    if (web.present) {
      terminal.Row({"files of the page, with index.html (KiB)", Fmt("%.1f", static_cast<double>(web.bytes) / 1024.0), "", "",
                    "", "", "", std::to_string(web.files) + " files; largest " + web.largest});
    } else {
      terminal.Row({"no web build: " + options.web_dir + "/index.html is not there"});
    }

    // A run counts as having lost keys when one of its problems contains the text "keys were
    // lost".
    const auto lost = [](const ProcessFigures& f) {
      for (const std::string& p : f.problems)
        if (p.find("keys were lost") != std::string::npos) return true;
      return false;
    };
    // A peer figure of 0 prints "0.00 x" instead of dividing by zero.
    const auto x = [](double ours_figure, double theirs) { return Fmt("%.2f x", theirs > 0 ? ours_figure / theirs : 0); };
    // For example, ours at 4 ms against whiptail at 10 ms is met and printed "0.40 x".
    goal("first complete frame <= 0.5 x whiptail's", have_whiptail,
         ours.first_frame_ms <= 0.5 * whiptail.first_frame_ms, x(ours.first_frame_ms, whiptail.first_frame_ms));
    goal("packaged: first complete frame <= 0.8 x whiptail's", have_whiptail && have_packaged,
         packaged.first_frame_ms <= 0.8 * whiptail.first_frame_ms, x(packaged.first_frame_ms, whiptail.first_frame_ms));
    goal("CPU to the first frame <= whiptail's", have_whiptail, ours.first_frame_cpu_ms <= whiptail.first_frame_cpu_ms,
         x(ours.first_frame_cpu_ms, whiptail.first_frame_cpu_ms));
    goal("packaged: CPU to the first frame <= whiptail's", have_whiptail && have_packaged,
         packaged.first_frame_cpu_ms <= whiptail.first_frame_cpu_ms, x(packaged.first_frame_cpu_ms, whiptail.first_frame_cpu_ms));
    goal("bytes per Down <= 1.1 x payload (200 x Down)", script.downs.keys > 0, script.downs.Ratio() <= 1.1,
         Fmt("%.2f x", script.downs.Ratio()));
    // Each stretch of the script that draws frames of ours (not the exit), per key.
    std::string worst_part;
    double worst = 0;
    // Only a strictly larger ratio replaces worst, so a tie keeps the earlier stretch. If no ratio
    // is above 0, worst_part stays empty.
    for (const auto& [name, part] : {std::pair<const char*, const BytesFigure*>{"typical edit", &script.edit},
                                     {"200 x Down", &script.downs},
                                     {"F1, F2, F5 and closing keys", &script.windows}}) {
      if (part->Ratio() > worst) {
        worst = part->Ratio();
        worst_part = name;
      }
    }
    goal("bytes per key <= 1.3 x payload, each stretch of the script", script.downs.keys > 0, worst <= 1.3,
         Fmt("worst %.2f x", worst) + " (" + worst_part + ")");
    // Without a packaged build, only our own keys must be counted; lost(packaged) on a default
    // figure has no problems and is false.
    goal(std::to_string(run.flood_keys) + " Downs at once, none lost", ours.keys > 0 && (!have_packaged || packaged.keys > 0),
         !lost(ours) && !lost(packaged), lost(ours) || lost(packaged) ? std::string("keys lost") : std::string("none lost"));
    goal("CPU per key in the burst <= 0.1 x whiptail's", have_whiptail,
         ours.cpu_per_key_us <= 0.1 * whiptail.cpu_per_key_us, x(ours.cpu_per_key_us, whiptail.cpu_per_key_us));
    goal("peak resident memory <= 0.6 x dialog's", have_dialog, ours.peak_rss_mib <= 0.6 * dialog.peak_rss_mib,
         x(ours.peak_rss_mib, dialog.peak_rss_mib));
    goal("packaged: peak resident memory <= dialog's", have_dialog && have_packaged,
         packaged.peak_rss_mib <= dialog.peak_rss_mib, x(packaged.peak_rss_mib, dialog.peak_rss_mib));
    // CPU time comes in nanoseconds; 0 as printed to two places.
    goal("idle CPU 0 while the form waits", ours.idle_seconds > 0,
         ours.idle_cpu_ms < 0.005 && (!have_packaged || packaged.idle_cpu_ms < 0.005),
         Fmt("%.3f ms", std::max(ours.idle_cpu_ms, packaged.idle_cpu_ms)) + Fmt(" over %.0f s", ours.idle_seconds));
    goal("window: first frame <= 100 ms", window.measured, window.first_frame_ms <= 100.0,
         Fmt("%.2f ms", window.first_frame_ms));
    goal("window: peak resident memory <= 40 MiB", window.measured, window.peak_rss_mib <= 40.0,
         Fmt("%.2f MiB", window.peak_rss_mib));
    goal("closing F1/F2/F5 < 1 ms", script.windows.keys > 0, script.close_answer_ms < 1.0,
         Fmt("%.3f ms", script.close_answer_ms));
  }

  // sysconf(_SC_NPROCESSORS_ONLN) gives the number of processors online; the load is read again
  // here, after all the measuring.
  std::printf("\nrorerovi benchmarks: one run on %s, %ld cores; load average %s at the start, %s at the end\n",
              CpuModel().c_str(), sysconf(_SC_NPROCESSORS_ONLN), load_before.c_str(), LoadAverage().c_str());
  std::printf(
      "How to read: each row is one figure measured in this run. Rendering: time against a plain block copy "
      "(1 = the limit). Terminal: \"rorerovi\" is the default (static) build, \"packaged\" the build packages "
      "make (linked dynamically, hardened); bytes against the payload (1 = the limit), and \"x dialog\", "
      "\"x whiptail\" = ours / peer, default build / packaged build (below 1: ours costs less).\n");
  // One note for each peer that was not there, or whose first frame could not be measured.
  for (const std::string& peer : missing) {
    std::printf("NOTE: %s is not installed, so its column is empty and the goals against it are not judged "
                "(apt-get install dialog whiptail).\n", peer.c_str());
  }
  std::printf("\n");
  // Only the tables of the parts that ran are printed.
  if (options.in_process) table.Print();
  if (options.terminal) {
    if (options.in_process) std::printf("\n");
    terminal.Print();
    std::printf("\nGoals on this run:\n");
    for (const Goal& g : goals) {
      // "%-11s" pads the verdict so that the goal texts start in one column.
      std::printf("  %-11s %-55s %s\n", !g.known ? "not judged" : g.met ? "met" : "NOT MET", g.what.c_str(),
                  g.measured.c_str());
    }
  }
  if (!problems.empty()) {
    std::printf("\nProblems seen during the run:\n");
    for (const std::string& p : problems) std::printf("  - %s\n", p.c_str());
  }
  // Any problem seen during the run gives status 1, even when every goal was met.
  return problems.empty() ? 0 : 1;
}
