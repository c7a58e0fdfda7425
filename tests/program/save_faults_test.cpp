// A save that fails anywhere: the write cut off after every byte of the
// record, a disk that fills up at every size and a failing flush, over an old
// settings file and over none. After each the old file is
// byte for byte as it was, no temporary file is left, the closing line says
// the save failed and the program ends with the DOS error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "program/config_record.h"
#include "program/program.h"
#include "hosts/scripted/scripted_host.h"
#include "pc/key_codes.h"
#include "pc/machine.h"

namespace rore::program {
namespace {

namespace fs = std::filesystem;
namespace key = pc::key;

constexpr int kDiskWriteError = 101;

// A directory of its own for the test, the current one while it runs.
class SaveFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = fs::current_path();
    std::string templ = (fs::temp_directory_path() / "rore-save-faults-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_dir_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  std::optional<std::vector<uint8_t>> SettingsFile() const {
    if (!fs::exists(dir_ / "TLSET.CFG")) return std::nullopt;
    std::ifstream in(dir_ / "TLSET.CFG", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  void WriteSettingsFile(const std::vector<uint8_t>& bytes) const {
    std::ofstream(dir_ / "TLSET.CFG", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  size_t FilesInDir() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  // One run: the first colour changed to 99, End, Y; the save meets `faults`.
  // Every failure in it is reported with `what`.
  void RunFailingSave(const pc::DosFaults& faults, const std::string& what) {
    const auto old = SettingsFile();
    host::ScriptedHost host;
    host.Type(key::kDown);
    host.Type(key::kEnter);
    host.TypeText("99\r");
    host.Type(key::kEnd);
    host.Type('Y');
    pc::Machine machine(pc::Profile{}, host);
    machine.dos().SetEnv("PATH", "");
    machine.dos().faults() = faults;

    const ProgramResult result = RunProgram(machine);

    EXPECT_EQ(SettingsFile(), old) << what;
    EXPECT_EQ(FilesInDir(), old ? 1u : 0u) << what << ": no temporary file is left";
    EXPECT_EQ(result.exit_code, kDiskWriteError) << what;
    EXPECT_EQ(machine.dos().exit_code(), kDiskWriteError) << what;
    const std::string line = "Configuration not saved: disk write error writing TLSET.CFG";
    EXPECT_EQ(host::RowText(machine, 1, 1, static_cast<int>(line.size())), line) << what;
  }

  fs::path old_dir_;
  fs::path dir_;
};

std::vector<uint8_t> OldRecord() {
  ConfigRecord r = DefaultConfigRecord();
  r.HeaderColor = 0x1E;
  r.EditorName = "OLD.EXE";
  const ConfigRecordBytes bytes = EncodeConfigRecord(r);
  return {bytes.begin(), bytes.end()};
}

TEST_F(SaveFaultsTest, AWriteFailingAfterAnyByteKeepsTheOldFile) {
  WriteSettingsFile(OldRecord());
  for (size_t at = 0; at < kConfigRecordSize; ++at) {
    pc::DosFaults f;
    f.fail_write_at = at;
    RunFailingSave(f, "write fails after " + std::to_string(at) + " bytes");
    if (HasFailure()) break;
  }
}

TEST_F(SaveFaultsTest, ADiskFullAtAnySizeKeepsTheOldFile) {
  WriteSettingsFile(OldRecord());
  for (size_t free = 0; free < kConfigRecordSize; ++free) {
    pc::DosFaults f;
    f.disk_free = free;
    RunFailingSave(f, std::to_string(free) + " bytes free");
    if (HasFailure()) break;
  }
}

TEST_F(SaveFaultsTest, AFailingFlushKeepsTheOldFileAndItsExtraBytes) {
  const std::vector<uint8_t> longer = [] {
    std::vector<uint8_t> b = OldRecord();
    b.resize(200, 0xEE);  // more than a record: the extra bytes stay too
    return b;
  }();
  WriteSettingsFile(longer);
  pc::DosFaults flush;
  flush.fail_flush = true;
  RunFailingSave(flush, "flush fails");
}

TEST_F(SaveFaultsTest, WithoutAnOldFileAFailedSaveLeavesNoFile) {
  for (size_t at : {size_t{0}, size_t{1}, size_t{69}, kConfigRecordSize - 1}) {
    pc::DosFaults f;
    f.fail_write_at = at;
    RunFailingSave(f, "no old file, write fails after " + std::to_string(at) + " bytes");
  }
  pc::DosFaults full;
  full.disk_free = 0;
  RunFailingSave(full, "no old file, disk full");
  pc::DosFaults flush;
  flush.fail_flush = true;
  RunFailingSave(flush, "no old file, flush fails");
}

}  // namespace
}  // namespace rore::program
