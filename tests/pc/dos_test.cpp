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
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
  Dos dos_;
};

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST_F(DosTest, EnvironmentComesFromTheProcessAndCanBeSet) {
  ::setenv("RORE_DOS_TEST", "abc", 1);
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
  const bool root = ::geteuid() == 0;
  struct Case {
    std::string name;
    DosError error;
  };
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
  EXPECT_EQ(st.st_mode & 07777, 0640u);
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
      {"rename fails", fault([](DosFaults& f) { f.fail_rename = true; }), DosError::kDiskWrite},
  };
  const std::string record(138, 'N');
  // A file with a second name is rewritten in place: the same promises hold.
  for (const bool two_names : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (two_names ? ", two names" : ""));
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
        EXPECT_EQ(ReadText("second.cfg"), record);
      }
    }
  }
  // Room enough on the disk: no fault.
  dos_.faults().disk_free = 138;
  EXPECT_EQ(dos_.ReplaceFile(Path("tlset.cfg"), Bytes(record)), DosError::kNone);
}

// What a save killed outright leaves is put right by the next read: the
// backup of an in-place rewrite restores the old content, a temporary file
// of ours goes; what is not ours stays, and saves still work beside it.
TEST_F(DosTest, ReadingPutsRightWhatAnInterruptedSaveLeft) {
  struct Case {
    const char* what;
    bool backup;
    bool temp_is_link;  // another user's planted name rather than our leftover
    std::string expected;
  };
  const Case cases[] = {
      {"backup and temporary", true, false, "old content"},
      {"temporary only", false, false, "half new"},
      {"a planted link", false, true, "half new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    WriteText("TLSET.CFG", "half new");
    fs::create_hard_link(Path("TLSET.CFG"), Path("second.cfg"));
    if (c.backup) WriteText(".TLSET.CFG.bak", "old content");
    if (c.temp_is_link) {
      WriteText("elsewhere", "keep");
      fs::create_symlink("elsewhere", Path(".TLSET.CFG.new"));
    } else {
      WriteText(".TLSET.CFG.new", "partial");
    }

    std::array<uint8_t, 8> buf{};
    EXPECT_EQ(dos_.ReadRecord(Path("TLSET.CFG"), buf), DosError::kNone);
    EXPECT_EQ(std::string(buf.begin(), buf.end()), c.expected.substr(0, 8));
    EXPECT_EQ(ReadText("second.cfg"), c.expected);
    EXPECT_FALSE(fs::exists(Path(".TLSET.CFG.bak")));
    EXPECT_EQ(fs::is_symlink(Path(".TLSET.CFG.new")), c.temp_is_link);

    EXPECT_EQ(dos_.ReplaceFile(Path("TLSET.CFG"), Bytes("new")), DosError::kNone);
    EXPECT_EQ(ReadText("second.cfg"), "new");
    EXPECT_EQ(FileCount(), c.temp_is_link ? 4u : 2u);
    if (c.temp_is_link) {
      EXPECT_EQ(ReadText("elsewhere"), "keep");
    }
  }
}

TEST_F(DosTest, ReplaceFileInAReadOnlyDirectoryIsAccessDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  fs::create_directory(Path("ro"));
  WriteText("ro/tlset.cfg", "old");
  ::chmod(Path("ro").c_str(), 0555);
  EXPECT_EQ(dos_.ReplaceFile(Path("ro/tlset.cfg"), Bytes("new")), DosError::kAccessDenied);
  ::chmod(Path("ro").c_str(), 0755);
  EXPECT_EQ(ReadText("ro/tlset.cfg"), "old");
}

TEST_F(DosTest, ReplaceFileRefusesADirectory) {
  fs::create_directory(Path("tlset.cfg"));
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
