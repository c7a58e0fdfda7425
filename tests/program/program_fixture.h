#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "program/config_record.h"
#include "program/program.h"
#include "hosts/scripted/scripted_host.h"
#include "pc/key_codes.h"
#include "pc/machine.h"

namespace rore::program::testing {

namespace key = pc::key;

// The screen as it stood at one moment: cells, cursor and cursor shape.
struct Snapshot {
  std::vector<uint8_t> cells;  // 80 x 25, character then attribute
  uint8_t cursor_col = 0;      // 1-based
  uint8_t cursor_row = 0;
  bool cursor_hidden = false;

  uint8_t Char(int col, int row) const { return cells.at(Index(col, row)); }
  uint8_t Attr(int col, int row) const { return cells.at(Index(col, row) + 1); }
  // The characters of a row, columns `from` to `to`, as code page 437 bytes.
  std::string Text(int row, int from = 1, int to = 80) const;
  // Every cell of the rectangle has `attr`.
  bool AllAttr(int left, int top, int right, int bottom, uint8_t attr) const;
  // The whole screen as Unicode text, for failure messages.
  std::string Dump() const;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;

 private:
  static size_t Index(int col, int row) { return static_cast<size_t>(((row - 1) * 80 + col - 1) * 2); }
};

// Runs the whole program on the scripted host in a fresh temporary directory
// (the current directory for the run), with PATH empty unless a test sets it.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The PC the program runs on, made on first use with `profile_`.
  pc::Machine& Pc();

  // Keys for the script, one wait each (or together in one wait).
  void Type(std::initializer_list<uint16_t> keys);
  void TypeText(std::string_view text);
  void TypeTogether(std::vector<uint16_t> keys);
  // Time that passes before the next key is typed (so that a loop which
  // throws away waiting keys is done before it comes).
  void Pause(uint32_t ms) { host_.Pause(ms); }
  // The user closes the program (the window's close button) at the next wait.
  void Close() {
    host_.RequestClose();
    ++typed_;
  }
  // A mark for the moment the program waits for the next key typed after it.
  size_t Mark() const { return typed_; }

  ProgramResult Run();

  // The screen while the program waited for the key typed at `mark`.
  const Snapshot& At(size_t mark) const;
  // The screen now (after the run: the closing screen).
  Snapshot Screen() const;
  // The screen during the first timed delay of the run.
  const Snapshot& DuringFirstDelay() const;
  // The screen the host was given to show as the first disk write began.
  const Snapshot& AtFirstDiskWrite() const;

  // Tones as (Hz, ms) pairs.
  std::vector<std::pair<uint32_t, uint64_t>> Tones() const;
  // Tones sounded after the key at mark `from` arrived and before the program
  // waited for the key at mark `to` (or the end of the run).
  std::vector<std::pair<uint32_t, uint64_t>> TonesBetween(size_t from, size_t to) const;

  std::filesystem::path Dir() const { return dir_; }
  void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
  void WriteSettings(const ConfigRecord& record, const std::filesystem::path& path = "TLSET.CFG");
  std::vector<uint8_t> ReadFile(const std::filesystem::path& path) const;
  static std::vector<uint8_t> Bytes(const ConfigRecord& record);

  pc::Profile profile_;
  host::ScriptedHost host_;
  // The settings file named on the command line, if any.
  std::optional<std::string> settings_file_;
  // Called at every wait for a key, after the screen was taken (to disturb
  // the screen and see what the program puts back).
  std::function<void(pc::Machine&)> during_key_wait_;

 private:
  std::filesystem::path old_dir_;
  std::filesystem::path dir_;
  std::unique_ptr<pc::Machine> pc_;
  size_t typed_ = 0;
  size_t steps_total_ = 0;
  std::map<size_t, Snapshot> at_mark_;
  std::map<size_t, size_t> tones_at_mark_;
  std::vector<Snapshot> delays_;
  std::vector<Snapshot> disk_writes_;
};

Snapshot TakeSnapshot(const pc::Machine& pc);

}  // namespace rore::program::testing
