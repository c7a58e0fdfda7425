// Saves where others are at work too: other runs saving the same file one
// after the other and at once, another program rewriting the file while the
// form is open, symbolic links planted or swapped, and a file of another
// owner with two names. Each run changes one colour and answers Y.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

constexpr int kAccessDenied = 5;
constexpr uid_t kNobody = 65534;

// A colour row of the form: how many Down keys reach it from row 3, and its field.
struct Row {
  int downs;
  uint16_t ConfigRecord::*field;
  const char* name;
};
const Row kHeader{1, &ConfigRecord::HeaderColor, "HeaderColor"};
const Row kMessage{3, &ConfigRecord::MessageColor, "MessageColor"};
const Row kError{4, &ConfigRecord::ErrorColor, "ErrorColor"};

struct RunResult {
  int exit_code = 0;
  std::string closing_line;
  std::string error_report;  // a file that could not be read
};

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Encode(const ConfigRecord& record) {
  const ConfigRecordBytes bytes = EncodeConfigRecord(record);
  return {bytes.begin(), bytes.end()};
}

ConfigRecord Decode(const std::vector<uint8_t>& bytes) {
  ConfigRecordBytes record{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), record.size()), record.begin());
  return DecodeConfigRecord(record);
}

// Another program's save: a new file renamed over the old one.
void RewriteByRename(const fs::path& path, const ConfigRecord& record) {
  const fs::path temp = path.string() + ".other";
  WriteBytes(temp, Encode(record));
  fs::rename(temp, path);
}

class SharedSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = fs::current_path();
    std::string templ = (fs::temp_directory_path() / "rore-shared-save-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    fs::current_path(dir_);
    WriteBytes(dir_ / "TLSET.CFG", Encode(DefaultConfigRecord()));
  }
  void TearDown() override {
    fs::current_path(old_dir_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // One run in the current directory: `row` set to `value`, End, and Y;
  // `before_answer` runs while the save prompt waits for the answer.
  static RunResult RunEdit(const Row& row, uint16_t value,
                           const std::function<void()>& before_answer = {}) {
    host::ScriptedHost host;
    for (int i = 0; i < row.downs; ++i) host.Type(key::kDown);
    host.Type(key::kEnter);
    host.TypeText(std::to_string(value) + "\r");
    host.Type(key::kEnd);
    host.Type('Y');
    bool answered = false;
    host.on_wait = [&](pc::Machine&, pc::WaitKind kind) {
      if (!answered && kind == pc::WaitKind::kKeyRead && host.StepsLeft() == 1) {
        answered = true;
        if (before_answer) before_answer();
      }
    };
    pc::Machine machine(pc::Profile{}, host);
    machine.dos().SetEnv("PATH", "");
    const ProgramResult result = RunProgram(machine);
    // A long line goes on in the next rows.
    std::string line = host::RowText(machine, 1) + host::RowText(machine, 2);
    line.erase(line.find_last_not_of(' ') + 1);
    return {result.exit_code, line, result.error_report};
  }

  ConfigRecord Saved() const { return Decode(ReadBytes(dir_ / "TLSET.CFG")); }

  std::vector<std::string> Files(const fs::path& dir) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path old_dir_;
  fs::path dir_;
};

TEST_F(SharedSaveTest, TwoRunsOneAfterTheOtherKeepBothChanges) {
  EXPECT_EQ(RunEdit(kHeader, 20).closing_line, "Configuration saved to TLSET.CFG");
  EXPECT_EQ(RunEdit(kMessage, 21).closing_line, "Configuration saved to TLSET.CFG");
  ConfigRecord expected = DefaultConfigRecord();
  expected.HeaderColor = 20;
  expected.MessageColor = 21;
  EXPECT_EQ(Saved(), expected);
  EXPECT_EQ(Files(dir_), std::vector<std::string>{"TLSET.CFG"});
}

// Another program rewrites the file while the form is open: what it changed
// stays unless this run changed the same field, which the closing line names.
TEST_F(SharedSaveTest, AFileRewrittenMeanwhileKeepsTheOtherChanges) {
  struct Case {
    const char* what;
    Row other_row;
    uint16_t other_value;
    std::string line;
  };
  const Case cases[] = {
      {"another field", kError, 30, "Configuration saved to TLSET.CFG"},
      {"the same field", kHeader, 30,
       "Configuration saved to TLSET.CFG, over another program's change to HeaderColor"},
      {"the same field to the same value", kHeader, 20, "Configuration saved to TLSET.CFG"},
  };
  for (const Case& c : cases) {
    WriteBytes(dir_ / "TLSET.CFG", Encode(DefaultConfigRecord()));
    ConfigRecord other = DefaultConfigRecord();
    other.*c.other_row.field = c.other_value;
    const RunResult run = RunEdit(kHeader, 20, [&] { RewriteByRename(dir_ / "TLSET.CFG", other); });
    ConfigRecord expected = other;
    expected.HeaderColor = 20;
    EXPECT_EQ(run.closing_line, c.line) << c.what;
    EXPECT_EQ(run.exit_code, 0) << c.what;
    EXPECT_EQ(Saved(), expected) << c.what;
  }
}

// Two processes load the file, then save at the same moment: whichever saves
// second writes onto the first one's record.
TEST_F(SharedSaveTest, TwoRunsSavingAtOnceKeepBothChanges) {
  struct Case {
    const char* what;
    Row first;
    Row second;
  };
  const Case cases[] = {{"different rows", kHeader, kMessage}, {"the same row", kHeader, kHeader}};
  for (const Case& c : cases) {
    for (int round = 0; round < 5; ++round) {
      WriteBytes(dir_ / "TLSET.CFG", Encode(DefaultConfigRecord()));
      int ready[2], go[2];
      ASSERT_EQ(::pipe(ready), 0);
      ASSERT_EQ(::pipe(go), 0);
      const Row rows[2] = {c.first, c.second};
      const uint16_t values[2] = {40, 41};
      pid_t children[2];
      for (int i = 0; i < 2; ++i) {
        children[i] = ::fork();
        ASSERT_GE(children[i], 0);
        if (children[i] == 0) {
          // Both have loaded before either saves.
          const RunResult run = RunEdit(rows[i], values[i], [&] {
            char byte = 'r';
            if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) ::_exit(99);
          });
          std::ofstream(dir_ / ("line" + std::to_string(i))) << run.closing_line;
          ::_exit(run.exit_code);
        }
      }
      char byte;
      for (int i = 0; i < 2; ++i) ASSERT_EQ(::read(ready[0], &byte, 1), 1);
      ASSERT_EQ(::write(go[1], "gg", 2), 2);
      for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what;
      }
      for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);

      std::string lines[2];
      for (int i = 0; i < 2; ++i) {
        std::ifstream in(dir_ / ("line" + std::to_string(i)));
        std::getline(in, lines[i]);
        fs::remove(dir_ / ("line" + std::to_string(i)));
      }
      const ConfigRecord saved = Saved();
      if (c.first.field != c.second.field) {
        EXPECT_EQ(saved.*c.first.field, 40) << c.what << " round " << round;
        EXPECT_EQ(saved.*c.second.field, 41) << c.what << " round " << round;
        EXPECT_EQ(lines[0], "Configuration saved to TLSET.CFG");
        EXPECT_EQ(lines[1], "Configuration saved to TLSET.CFG");
      } else {
        // The later save's value, and that run's line names the field.
        const int later = saved.*c.first.field == 40 ? 0 : 1;
        EXPECT_EQ(saved.*c.first.field, values[later]) << c.what << " round " << round;
        EXPECT_EQ(lines[later],
                  "Configuration saved to TLSET.CFG, over another program's change to HeaderColor");
        EXPECT_EQ(lines[1 - later], "Configuration saved to TLSET.CFG");
      }
      EXPECT_EQ(Files(dir_), std::vector<std::string>{"TLSET.CFG"}) << c.what;
    }
  }
}

// Symbolic links to a file of root's, in a sticky world-writable directory:
// followed, to read or to save, only when owned by this user or by the
// directory's owner.
TEST_F(SharedSaveTest, ALinkInASharedDirectoryIsFollowedOnlyWhenItsOwnerMayBeTrusted) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  struct Case {
    const char* what;
    uid_t dir_owner;
    uid_t link_owner;
    bool followed;
  };
  const Case cases[] = {
      {"another user's link", 0, kNobody, false},
      {"this user's link", 0, 0, true},
      {"the directory owner's link", kNobody, kNobody, true},
  };
  for (const Case& c : cases) {
    const fs::path shared = dir_ / "shared";
    const fs::path target = dir_ / "root-owned.cfg";
    fs::remove_all(shared);
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::chown(shared.c_str(), c.dir_owner, c.dir_owner), 0);
    const std::vector<uint8_t> old = Encode(DefaultConfigRecord());
    WriteBytes(target, old);
    fs::create_symlink(target, shared / "TLSET.CFG");
    ASSERT_EQ(::lchown((shared / "TLSET.CFG").c_str(), c.link_owner, c.link_owner), 0);

    fs::current_path(shared);
    const RunResult run = RunEdit(kHeader, 20);
    fs::current_path(dir_);

    if (c.followed) {
      EXPECT_EQ(run.exit_code, 0) << c.what;
      EXPECT_EQ(Decode(ReadBytes(target)).HeaderColor, 20) << c.what;
      EXPECT_TRUE(fs::is_symlink(shared / "TLSET.CFG")) << c.what;
    } else {
      // Not even read: the run ends before the form.
      EXPECT_EQ(run.exit_code, kAccessDenied) << c.what;
      EXPECT_EQ(run.error_report, "Runtime error 5: file access denied reading TLSET.CFG");
      EXPECT_EQ(ReadBytes(target), old) << c.what << ": the target byte for byte";
    }
    EXPECT_EQ(Files(shared), std::vector<std::string>{"TLSET.CFG"}) << c.what;
  }
}

TEST_F(SharedSaveTest, ALinkSwappedBetweenLoadAndSaveIsNotWrittenThrough) {
  const std::vector<uint8_t> old = Encode(DefaultConfigRecord());
  WriteBytes(dir_ / "mine.cfg", old);
  WriteBytes(dir_ / "theirs.cfg", old);
  fs::remove(dir_ / "TLSET.CFG");
  fs::create_symlink("mine.cfg", dir_ / "TLSET.CFG");

  const RunResult run = RunEdit(kHeader, 20, [&] {
    fs::remove(dir_ / "TLSET.CFG");
    fs::create_symlink("theirs.cfg", dir_ / "TLSET.CFG");
  });

  EXPECT_EQ(run.exit_code, kAccessDenied);
  EXPECT_EQ(run.closing_line,
            "Configuration not saved: file access denied writing TLSET.CFG (its link now leads "
            "to another file than the one read)");
  EXPECT_EQ(ReadBytes(dir_ / "mine.cfg"), old);
  EXPECT_EQ(ReadBytes(dir_ / "theirs.cfg"), old);
}

// Root saves a file that belongs to another user: the owner, group and mode
// stay, and with two names both show the new record.
TEST_F(SharedSaveTest, AnotherOwnersFileKeepsItsOwnerModeAndNames) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  for (const bool two_names : {false, true}) {
    fs::remove_all(dir_ / "other");
    fs::create_directory(dir_ / "other");
    const fs::path file = dir_ / "other" / "TLSET.CFG";
    WriteBytes(file, Encode(DefaultConfigRecord()));
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    if (two_names) fs::create_hard_link(file, dir_ / "other" / "SECOND.CFG");

    fs::current_path(dir_ / "other");
    const RunResult run = RunEdit(kHeader, 20);
    fs::current_path(dir_);

    EXPECT_EQ(run.exit_code, 0);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody) << two_names;
    EXPECT_EQ(st.st_gid, kNobody) << two_names;
    EXPECT_EQ(st.st_mode & 07777, 0640u) << two_names;
    EXPECT_EQ(Decode(ReadBytes(file)).HeaderColor, 20) << two_names;
    if (two_names) {
      EXPECT_EQ(st.st_nlink, 2u);
      EXPECT_EQ(ReadBytes(dir_ / "other" / "SECOND.CFG"), ReadBytes(file));
      EXPECT_EQ(Files(dir_ / "other"), (std::vector<std::string>{"SECOND.CFG", "TLSET.CFG"}));
    } else {
      EXPECT_EQ(Files(dir_ / "other"), std::vector<std::string>{"TLSET.CFG"});
    }
  }
}

// In a sticky world-writable directory a second name may be another user's
// planted hard link to a file of root's elsewhere: nothing is written.
TEST_F(SharedSaveTest, AHardLinkInASharedDirectoryIsNotWrittenThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  const fs::path shared = dir_ / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::vector<uint8_t> old = Encode(DefaultConfigRecord());
  WriteBytes(dir_ / "root-owned.cfg", old);
  fs::create_hard_link(dir_ / "root-owned.cfg", shared / "TLSET.CFG");

  fs::current_path(shared);
  const RunResult run = RunEdit(kHeader, 20);
  fs::current_path(dir_);

  EXPECT_EQ(run.exit_code, kAccessDenied);
  EXPECT_EQ(run.closing_line,
            "Configuration not saved: file access denied writing TLSET.CFG (it has other names, "
            "and in a shared directory one may have been planted)");
  EXPECT_EQ(ReadBytes(dir_ / "root-owned.cfg"), old);
}

// A read-only file is not written, by its owner or by root, as DOS refused
// to write a file with the read-only attribute.
TEST_F(SharedSaveTest, AReadOnlyFileIsLeftAsItIs) {
  const std::vector<uint8_t> old = Encode(DefaultConfigRecord());
  ASSERT_EQ(::chmod((dir_ / "TLSET.CFG").c_str(), 0444), 0);
  const RunResult run = RunEdit(kHeader, 20);
  EXPECT_EQ(run.exit_code, kAccessDenied);
  EXPECT_EQ(run.closing_line,
            "Configuration not saved: file access denied writing TLSET.CFG (the file is read-only)");
  EXPECT_EQ(ReadBytes(dir_ / "TLSET.CFG"), old);
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "TLSET.CFG").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// Another program holds the file locked when the user says Y: the wait is
// shown under the prompt box, and the save goes through once it lets go.
TEST_F(SharedSaveTest, AWaitForAnotherProgramsLockIsShown) {
  const int held = ::open((dir_ / "TLSET.CFG").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  host::ScriptedHost host;
  host.Type(key::kDown);
  host.Type(key::kEnter);
  host.TypeText("20\r");
  host.Type(key::kEnd);
  // The lock is taken once the file was read, and let go when the wait shows.
  std::string shown;
  host.on_wait = [&](pc::Machine& machine, pc::WaitKind kind) {
    if (kind == pc::WaitKind::kKeyRead && host.StepsLeft() == 1) ::flock(held, LOCK_EX);
    const std::string row = host::RowText(machine, 11);
    if (kind == pc::WaitKind::kDiskWrite && shown.empty() && row.find("Waiting") != std::string::npos) {
      shown = row;
      ::flock(held, LOCK_UN);
    }
  };
  host.Type('Y');
  pc::Machine machine(pc::Profile{}, host);
  machine.dos().SetEnv("PATH", "");
  const ProgramResult result = RunProgram(machine);
  ::close(held);

  EXPECT_EQ(result.exit_code, 0);
  EXPECT_NE(shown.find(" Waiting for another program to unlock TLSET.CFG "), std::string::npos) << shown;
  EXPECT_EQ(Saved().HeaderColor, 20);
}

}  // namespace
}  // namespace rore::program
