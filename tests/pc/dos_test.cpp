/*
 * Exercises Dos inside a fresh temporary directory per test. It covers the environment taken from
 * the process, case-insensitive name lookup, and how ReadRecord maps open and read failures to
 * DosError codes. It also checks that ReplaceFile keeps the mode, follows symlinks, keeps
 * hard-linked names in step, and leaves the old contents intact when faults() injects a failure.
 * SetUp makes the directory with mkdtemp and TearDown removes it, so tests never share files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/dos.h"

namespace rore::pc {
namespace {

namespace fs = std::filesystem;

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/rore-dos-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    // Owner rights go back onto the directory first so remove_all can still empty it; the
    // error_code overloads keep teardown from throwing.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void WriteText(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  std::string ReadText(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  size_t FileCount() const {
    // Counting entries proves that ReplaceFile left no temporary file beside the target.
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
  Dos dos_;
};

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST_F(DosTest, EnvironmentComesFromTheProcessAndCanBeSet) {
  ::setenv("RORE_DOS_TEST", "abc", 1);
  // This Dos is built after setenv, so it sees the variable; an unset name reads as an empty
  // string.
  Dos dos;
  EXPECT_EQ(dos.GetEnv("RORE_DOS_TEST"), "abc");
  EXPECT_EQ(dos.GetEnv("RORE_NOT_SET"), "");
  dos.SetEnv("PATH", "/x:/y");
  EXPECT_EQ(dos.GetEnv("PATH"), "/x:/y");
}

TEST_F(DosTest, AttributesAndCaseInsensitiveNames) {
  WriteText("tlset.cfg", "x");
  fs::create_directory(Path("Sub"));
  EXPECT_TRUE(dos_.GetAttributes(Path("TLSET.CFG")).exists);
  EXPECT_FALSE(dos_.GetAttributes(Path("TLSET.CFG")).directory);
  // The upper-case request resolves to the spelling actually on disk; a name that matches nothing
  // comes back unchanged.
  EXPECT_EQ(dos_.ResolveName(Path("TLSET.CFG")), Path("tlset.cfg"));
  EXPECT_TRUE(dos_.GetAttributes(Path("sub")).directory);
  EXPECT_FALSE(dos_.GetAttributes(Path("none")).exists);
  EXPECT_FALSE(dos_.GetAttributes("").exists);
  EXPECT_EQ(dos_.ResolveName(Path("none")), Path("none"));
}

TEST_F(DosTest, ReadRecordErrors) {
  WriteText("short.cfg", "12345");
  WriteText("full.cfg", "0123456789");
  WriteText("locked.cfg", "0123456789");
  fs::create_directory(Path("dir"));
  ASSERT_EQ(::mkfifo(Path("fifo.cfg").c_str(), 0600), 0);  // nobody writes: an open would block
  ::chmod(Path("locked.cfg").c_str(), 0);
  // chmod 0 shuts out an ordinary user, but root ignores permission bits, so the expected result
  // depends on the effective uid.
  const bool root = ::geteuid() == 0;
  struct Case {
    std::string name;
    DosError error;
  };
  // An 8-byte record from a 5-byte file is a read error, not a short success. A path through a
  // regular file counts as path not found, while a directory or a FIFO is access denied.
  const Case cases[] = {
      {"FULL.CFG", DosError::kNone},
      {"short.cfg", DosError::kDiskRead},
      {"missing.cfg", DosError::kFileNotFound},
      {"nodir/x.cfg", DosError::kPathNotFound},
      {"full.cfg/x", DosError::kPathNotFound},
      {"dir", DosError::kAccessDenied},
      {"fifo.cfg", DosError::kAccessDenied},
      {"locked.cfg", root ? DosError::kNone : DosError::kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<uint8_t, 8> buf{};
    EXPECT_EQ(dos_.ReadRecord(Path(c.name), buf), c.error);
    if (c.error == DosError::kNone) {
      // Success means the first eight bytes of "0123456789" were read, so the last buffer byte is
      // '7'.
      EXPECT_EQ(buf[7], '7');
    }
  }
  EXPECT_EQ(DosErrorText(DosError::kDiskRead), "disk read error");
  EXPECT_EQ(DosErrorText(DosError::kDiskWrite), "disk write error");
}

TEST_F(DosTest, ReplaceFileKeepsModeAndReplacesTheExistingName) {
  WriteText("tlset.cfg", "old content");
  ::chmod(Path("tlset.cfg").c_str(), 0640);
  EXPECT_EQ(dos_.ReplaceFile(Path("TLSET.CFG"), Bytes("new")), DosError::kNone);
  EXPECT_EQ(ReadText("tlset.cfg"), "new");
  struct stat st {};
  ASSERT_EQ(::stat(Path("tlset.cfg").c_str(), &st), 0);
  // Masking with 07777 drops the file-type bits, leaving only the permission bits to compare.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // One entry means the replacement took the existing lower-case name rather than creating
  // TLSET.CFG beside it.
  EXPECT_EQ(FileCount(), 1u);

  EXPECT_EQ(dos_.ReplaceFile(Path("fresh.cfg"), Bytes("abc")), DosError::kNone);
  EXPECT_EQ(ReadText("fresh.cfg"), "abc");
  EXPECT_EQ(dos_.ReplaceFile(Path("nodir/x.cfg"), Bytes("abc")), DosError::kPathNotFound);
}

TEST_F(DosTest, ReplaceFileThroughASymlinkReplacesTheTarget) {
  fs::create_directory(Path("real"));
  WriteText("real/tlset.cfg", "old");
  fs::create_symlink("real/tlset.cfg", Path("link.cfg"));
  EXPECT_EQ(dos_.ReplaceFile(Path("link.cfg"), Bytes("new")), DosError::kNone);
  // The link itself stays a symlink; only its target's contents change.
  EXPECT_TRUE(fs::is_symlink(Path("link.cfg")));
  EXPECT_EQ(ReadText("real/tlset.cfg"), "new");
}

// Each fault leaves the old file as it was, no temporary behind, and an error.
TEST_F(DosTest, ReplaceFileFaultsLeaveTheOldFile) {
  struct Case {
    const char* what;
    DosFaults faults;
    DosError error;
  };
  auto fault = [](auto set) {
    DosFaults f;
    set(f);
    return f;
  };
  const Case cases[] = {
      {"write fails at 0", fault([](DosFaults& f) { f.fail_write_at = 0; }), DosError::kDiskWrite},
      {"write fails midway", fault([](DosFaults& f) { f.fail_write_at = 5; }), DosError::kDiskWrite},
      {"disk full", fault([](DosFaults& f) { f.disk_free = 9; }), DosError::kDiskWrite},
      {"flush fails", fault([](DosFaults& f) { f.fail_flush = true; }), DosError::kDiskWrite},
      {"no lock at all", fault([](DosFaults& f) { f.locks.no_locks = true; }), DosError::kAccessDenied},
  };
  const std::string record(138, 'N');
  // A file with a second name is rewritten in place: the same promises hold.
  for (const bool two_names : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (two_names ? ", two names" : ""));
      // Drops the hard link left by the previous round; removing an absent file is not an error.
      fs::remove(Path("second.cfg"));
      WriteText("tlset.cfg", "old content");
      if (two_names) fs::create_hard_link(Path("tlset.cfg"), Path("second.cfg"));
      dos_.faults() = c.faults;
      EXPECT_EQ(dos_.ReplaceFile(Path("tlset.cfg"), Bytes(record)), c.error);
      EXPECT_EQ(ReadText("tlset.cfg"), "old content");
      EXPECT_EQ(FileCount(), two_names ? 2u : 1u);
      // The fault was for that save only.
      EXPECT_EQ(dos_.ReplaceFile(Path("tlset.cfg"), Bytes(record)), DosError::kNone);
      EXPECT_EQ(ReadText("tlset.cfg"), record);
      if (two_names) {
        // The second name sees the new record, so the file was rewritten in place rather than
        // swapped for a new one.
        EXPECT_EQ(ReadText("second.cfg"), record);
      }
    }
  }
  // Room enough on the disk: no fault.
  dos_.faults().disk_free = 138;
  EXPECT_EQ(dos_.ReplaceFile(Path("tlset.cfg"), Bytes(record)), DosError::kNone);
}

TEST_F(DosTest, ReplaceFileRefusesADirectory) {
  fs::create_directory(Path("tlset.cfg"));
  // A directory at the target name is refused and left as it was.
  EXPECT_EQ(dos_.ReplaceFile(Path("tlset.cfg"), Bytes("x")), DosError::kAccessDenied);
  EXPECT_TRUE(fs::is_directory(Path("tlset.cfg")));
}

TEST_F(DosTest, ExitCode) {
  EXPECT_EQ(dos_.exit_code(), 0);
  dos_.SetExitCode(101);
  EXPECT_EQ(dos_.exit_code(), 101);
}

}  // namespace
}  // namespace rore::pc
