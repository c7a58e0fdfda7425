/*
 * Gives each test a fresh temporary directory and a lazily built machine, with keys queued through
 * `host_` before `Run` starts the program. While the program runs, the `on_wait` hook snapshots
 * the screen. Snapshots taken at key waits are stored by mark, the count of queued steps already
 * consumed, next to the speaker log's length at that moment. Snapshots taken at delays and disk
 * writes are kept in separate lists. Settings such as `profile_` must be set and input queued
 * before the first `Pc()` or `Run()`, because the machine is built only once.
 */
#include "tests/program/program_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "pc/cp437.h"

namespace rore::program::testing {

// Both ends are inclusive. Each cell's raw byte is kept, not converted to UTF-8, which is why
// tests compare against byte strings.
std::string Snapshot::Text(int row, int from, int to) const {
  std::string text;
  for (int col = from; col <= to; ++col) text += static_cast<char>(Char(col, row));
  return text;
}

// An empty range (left > right) returns true.
bool Snapshot::AllAttr(int left, int top, int right, int bottom, uint8_t attr) const {
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      if (Attr(col, row) != attr) return false;
    }
  }
  return true;
}

// Converts each cell to UTF-8 so failure messages read as text: 25 lines of 80.
std::string Snapshot::Dump() const {
  std::string dump;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) dump += pc::Cp437Utf8(Char(col, row)).view();
    dump += '\n';
  }
  return dump;
}

Snapshot TakeSnapshot(const pc::Machine& pc) {
  Snapshot s;
  const pc::TextScreen screen = pc.ActiveScreen();
  // Holds one character byte and one attribute byte per cell, 4000 in all, which fits the
  // `uint16_t` index.
  s.cells.resize(80 * 25 * 2);
  for (uint16_t i = 0; i < s.cells.size(); ++i) s.cells[i] = pc.Peek(screen.base + i);
  // The cursor word holds a zero-based column in its low byte and row in its high byte. For
  // example, 0x0502 becomes row 6, column 3.
  s.cursor_col = static_cast<uint8_t>((screen.cursor & 0xFF) + 1);
  s.cursor_row = static_cast<uint8_t>((screen.cursor >> 8) + 1);
  s.cursor_hidden = (screen.cursor_shape & 0x2000) != 0;
  return s;
}

void ProgramTest::SetUp() {
  old_dir_ = std::filesystem::current_path();
  std::string templ = (std::filesystem::temp_directory_path() / "rore-config-XXXXXX").string();
  // `mkdtemp` fills in the X's. The change of directory makes relative names like "TLSET.CFG" land
  // inside the temporary directory.
  ASSERT_NE(::mkdtemp(templ.data()), nullptr);
  dir_ = templ;
  std::filesystem::current_path(dir_);
}

void ProgramTest::TearDown() {
  // Drops the machine before leaving and deleting its directory. The `error_code` keeps a failed
  // cleanup from throwing.
  pc_.reset();
  std::filesystem::current_path(old_dir_);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

pc::Machine& ProgramTest::Pc() {
  if (!pc_) {
    // Built on first use from `profile_` as it stands then; later changes to `profile_` have no
    // effect.
    pc_ = std::make_unique<pc::Machine>(profile_, host_);
    pc_->dos().SetEnv("PATH", "");
  }
  return *pc_;
}

void ProgramTest::Type(std::initializer_list<uint16_t> keys) {
  for (uint16_t k : keys) {
    host_.Type(k);
    ++typed_;
  }
}

void ProgramTest::TypeText(std::string_view text) {
  host_.TypeText(text);
  typed_ += text.size();
}

// A chord counts as a single step, unlike `Type`, which counts each key.
void ProgramTest::TypeTogether(std::vector<uint16_t> keys) {
  host_.TypeTogether(std::move(keys));
  ++typed_;
}

ProgramResult ProgramTest::Run() {
  pc::Machine& pc = Pc();
  steps_total_ = typed_;
  host_.on_wait = [this](pc::Machine& machine, pc::WaitKind kind) {
    if (kind == pc::WaitKind::kDelay) {
      delays_.push_back(TakeSnapshot(machine));
      return;
    }
    if (kind == pc::WaitKind::kDiskWrite) {
      disk_writes_.push_back(TakeSnapshot(machine));
      return;
    }
    // With 5 steps queued and 2 left, the wait is stored as mark 3. A later wait at the same mark
    // overwrites it.
    const size_t mark = steps_total_ - host_.StepsLeft();
    at_mark_[mark] = TakeSnapshot(machine);
    tones_at_mark_[mark] = machine.speaker().log().size();
    if (during_key_wait_) during_key_wait_(machine);
  };
  return RunProgram(pc, settings_file_);
}

const Snapshot& ProgramTest::At(size_t mark) const {
  const auto it = at_mark_.find(mark);
  if (it == at_mark_.end()) throw std::out_of_range("the program never waited at this mark");
  return it->second;
}

// Reads `pc_` directly, so it needs a machine already built.
Snapshot ProgramTest::Screen() const { return TakeSnapshot(*pc_); }

const Snapshot& ProgramTest::AtFirstDiskWrite() const {
  if (disk_writes_.empty()) throw std::out_of_range("the program never wrote to the disk");
  return disk_writes_.front();
}

const Snapshot& ProgramTest::DuringFirstDelay() const {
  if (delays_.empty()) throw std::out_of_range("the program never waited for a delay");
  return delays_.front();
}

std::vector<std::pair<uint32_t, uint64_t>> ProgramTest::Tones() const {
  std::vector<std::pair<uint32_t, uint64_t>> tones;
  for (const pc::Tone& t : pc_->speaker().log()) tones.emplace_back(t.hz, t.stop_ms - t.start_ms);
  return tones;
}

std::vector<std::pair<uint32_t, uint64_t>> ProgramTest::TonesBetween(size_t from,
                                                                     size_t to) const {
  const auto& log = pc_->speaker().log();
  auto index = [&](size_t mark) -> size_t {
    const auto it = tones_at_mark_.find(mark);
    // A mark with no recorded wait stands for the end of the log.
    return it == tones_at_mark_.end() ? log.size() : it->second;
  };
  std::vector<std::pair<uint32_t, uint64_t>> tones;
  for (size_t i = index(from); i < index(to); ++i) {
    tones.emplace_back(log[i].hz, log[i].stop_ms - log[i].start_ms);
  }
  return tones;
}

void ProgramTest::WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

void ProgramTest::WriteSettings(const ConfigRecord& record, const std::filesystem::path& path) {
  WriteFile(path, Bytes(record));
}

std::vector<uint8_t> ProgramTest::ReadFile(const std::filesystem::path& path) const {
  std::ifstream in(path, std::ios::binary);
  // A missing file gives an empty vector, so comparisons fail instead of throwing.
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> ProgramTest::Bytes(const ConfigRecord& record) {
  // Compares against the exact encoding the program is expected to write.
  const ConfigRecordBytes bytes = EncodeConfigRecord(record);
  return {bytes.begin(), bytes.end()};
}

}  // namespace rore::program::testing
