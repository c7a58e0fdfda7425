// The file service's promises, tried as a local user and as a hostile one
// would: reads write nothing, saves touch only the file, locks hold where
// flock does not, the file keeps everything it had, and no link is followed
// that another user planted in a shared directory.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "files/file_update.h"

namespace rore::files {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr uid_t kDaemon = 1;
constexpr gid_t kTeam = 12345;  // a group root can give files to

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A merge that puts `text` over the record from `at` on, keeping the rest of
// the record as it is now (or the text alone when there is none).
FileMerge Put(const std::string& text, size_t at = 0) {
  return [=](std::optional<std::span<const uint8_t>> current) {
    std::vector<uint8_t> record = current ? std::vector<uint8_t>(current->begin(), current->end())
                                          : std::vector<uint8_t>(at, '.');
    if (record.size() < at + text.size()) record.resize(at + text.size(), '.');
    std::copy(text.begin(), text.end(), record.begin() + static_cast<std::ptrdiff_t>(at));
    return record;
  };
}

UpdateOutcome Save(const fs::path& path, const FileMerge& merge, size_t record = 4, UpdateFaults faults = {},
                   const LockWaitHook& on_wait = {}) {
  return UpdateFile(path.string(), nullptr, record, merge, std::move(faults), on_wait);
}

// Runs `body` in a child process as user `uid` with group `gid` (and `extra`
// as its only other group); its return value is the child's exit code.
int AsUser(uid_t uid, gid_t gid, const std::function<int()>& body, std::vector<gid_t> extra = {}) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(extra.size(), extra.data()) != 0 || ::setresgid(gid, gid, gid) != 0 ||
        ::setresuid(uid, uid, uid) != 0) {
      ::_exit(90);
    }
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// An exit code for a child's save: 0 saved, 1 + the error otherwise.
int Code(const UpdateOutcome& outcome) { return outcome.error == UpdateError::kNone ? 0 : 1 + static_cast<int>(outcome.error); }
constexpr int kDeniedCode = 1 + static_cast<int>(UpdateError::kAccessDenied);

class FileUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "rore-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    ::chmod(dir_.c_str(), 0755);  // other users may reach what a test gives them
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  std::vector<std::string> Names(const fs::path& dir) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  static bool Root() { return ::geteuid() == 0; }

  fs::path dir_;
};

// Whatever lies beside the file (a stray or stale backup, a name like our
// old temporary ones, another name of the file elsewhere) is never applied,
// moved or removed; a read changes nothing at all, not even the file's ctime.
TEST_F(FileUpdateTest, ReadsWriteNothingAndSavesTouchOnlyTheFile) {
  struct Case {
    const char* what;
    const char* neighbour;
    std::string content;
  };
  const Case cases[] = {
      {"an empty backup", ".TLSET.CFG.bak", ""},
      {"a stale backup", ".TLSET.CFG.bak", "OLD!"},
      {"the user's own .new", ".TLSET.CFG.new", "user's notes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "d");
    fs::create_directory(dir_ / "d");
    const fs::path file = dir_ / "d" / "TLSET.CFG";
    WriteText(file, "abcdEXTRA");
    WriteText(dir_ / "d" / c.neighbour, c.content);
    fs::create_hard_link(file, dir_ / "other-name");
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    uint8_t record[4] = {};
    const ReadResult read = ReadLocked(file.string(), record, {});
    EXPECT_EQ(read.error, 0);
    EXPECT_EQ(std::string(record, record + 4), "abcd");
    EXPECT_EQ(read.size, 9u);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
    EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    EXPECT_EQ(ReadText(file), "abcdEXTRA");

    EXPECT_EQ(Save(file, Put("X", 1)).error, UpdateError::kNone);
    EXPECT_EQ(ReadText(file), "aXcd") << "the record alone is the file's content";
    EXPECT_EQ(ReadText(dir_ / "other-name"), "aXcd") << "every name shows it";
    EXPECT_EQ(ReadText(dir_ / "d" / c.neighbour), c.content);
    EXPECT_EQ(Names(dir_ / "d"), (std::vector<std::string>{c.neighbour, "TLSET.CFG"}));
    fs::remove(dir_ / "other-name");
  }
}

// Where flock is missing, record locks keep two saves apart: a save waits
// for another program's record lock, then merges onto what it wrote. Where
// no lock exists at all, an existing file is refused rather than raced.
TEST_F(FileUpdateTest, RecordLocksStandInForAMissingFlock) {
  const fs::path file = dir_ / "TLSET.CFG";
  WriteText(file, "....");
  const int held = ::open(file.c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(held, F_SETLK, &whole), 0);
  int waiting[2];
  ASSERT_EQ(::pipe(waiting), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    UpdateFaults faults;
    faults.locks.no_flock = true;
    const UpdateOutcome outcome = Save(file, Put("B", 1), 4, faults, [&] {
      if (::write(waiting[1], "w", 1) != 1) ::_exit(99);
    });
    ::_exit(Code(outcome));
  }
  char byte = 0;
  ASSERT_EQ(::read(waiting[0], &byte, 1), 1) << "the save waits for the record lock";
  ASSERT_EQ(::pwrite(held, "A", 1, 0), 1);  // the other program's change, under its lock
  ::close(held);                             // which lets the lock go
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadText(file), "AB..");
  ::close(waiting[0]);
  ::close(waiting[1]);

  UpdateFaults none;
  none.locks.no_locks = true;
  const UpdateOutcome refused = Save(file, Put("C", 2), 4, none);
  EXPECT_EQ(refused.error, UpdateError::kAccessDenied);
  EXPECT_EQ(refused.reason, "its file system cannot lock it against another program's save");
  EXPECT_EQ(ReadText(file), "AB..");
  // A new file needs no lock: it appears whole or not at all.
  EXPECT_EQ(Save(dir_ / "NEW.CFG", Put("new!"), 4, none).error, UpdateError::kNone);
  EXPECT_EQ(ReadText(dir_ / "NEW.CFG"), "new!");
}

// A lock held by another program is waited for, and the wait is announced
// once, as it begins.
TEST_F(FileUpdateTest, AWaitForAnotherProgramsLockIsAnnounced) {
  const fs::path file = dir_ / "TLSET.CFG";
  WriteText(file, "....");
  int held = ::open(file.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  int announced = 0;
  const UpdateOutcome outcome = Save(file, Put("S"), 4, {}, [&] {
    ++announced;
    ::close(held);  // the other program finishes
  });
  EXPECT_EQ(outcome.error, UpdateError::kNone);
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(ReadText(file), "S...");
}

// A new file's name shows nothing until its content is whole; a file made
// by someone else meanwhile is merged onto, never replaced.
TEST_F(FileUpdateTest, ANewFileAppearsWhole) {
  const fs::path file = dir_ / "TLSET.CFG";
  UpdateFaults look;
  bool seen_missing = false;
  look.before_replace = [&] { seen_missing = !fs::exists(file); };
  EXPECT_EQ(Save(file, Put("new!"), 4, look).error, UpdateError::kNone);
  EXPECT_TRUE(seen_missing);
  EXPECT_EQ(ReadText(file), "new!");
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"TLSET.CFG"});

  const fs::path raced = dir_ / "RACED.CFG";
  UpdateFaults race;
  race.before_replace = [&] {
    if (!fs::exists(raced)) WriteText(raced, "theirs");
  };
  EXPECT_EQ(Save(raced, Put("M", 1), 4, race).error, UpdateError::kNone);
  EXPECT_EQ(ReadText(raced), "tMei");
}

// A process killed at the last moment before a write leaves the old file
// (or none) and no other name.
TEST_F(FileUpdateTest, AKillBeforeTheWriteLeavesTheOldFileAndNothingElse) {
  for (const bool exists : {true, false}) {
    SCOPED_TRACE(exists ? "an existing file" : "a new file");
    const fs::path file = dir_ / "TLSET.CFG";
    fs::remove(file);
    if (exists) WriteText(file, "old!");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      UpdateFaults faults;
      faults.before_replace = [] { ::kill(::getpid(), SIGKILL); };
      Save(file, Put("new!"), 4, faults);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Names(dir_), exists ? std::vector<std::string>{"TLSET.CFG"} : std::vector<std::string>{});
    if (exists) {
      EXPECT_EQ(ReadText(file), "old!");
    }
  }
}

// The file keeps what it had, whoever saves it and wherever it lies; a file
// the saver may not write, or that is read-only, is left byte for byte.
TEST_F(FileUpdateTest, AFileKeepsItsOwnerGroupModeAndAttributes) {
  if (!Root()) GTEST_SKIP() << "needs root to give files to other users";
  struct Case {
    const char* what;
    uid_t owner;
    gid_t group;
    mode_t mode;
    mode_t dir_mode;
    gid_t dir_group;
    uid_t saver;           // the user who saves
    std::string name;
    int expected;          // Code() of the save
  };
  const std::string long_name(255, 'L');
  const Case cases[] = {
      {"another user's group-writable file", kDaemon, kTeam, 0664, 0755, 0, kNobody, "TLSET.CFG", 0},
      {"a setgid directory", 0, 0, 0644, 02775, kTeam, 0, "TLSET.CFG", 0},
      {"a directory the saver may not write", kNobody, kNobody, 0644, 0755, 0, kNobody, "TLSET.CFG", 0},
      {"a name of 255 bytes", 0, 0, 0600, 0755, 0, 0, long_name, 0},
      {"a read-only file, its owner", kNobody, kNobody, 0444, 0777, 0, kNobody, "TLSET.CFG", kDeniedCode},
      {"a read-only file, root", kNobody, kNobody, 0444, 0755, 0, 0, "TLSET.CFG", kDeniedCode},
      {"another user's private file", kDaemon, kDaemon, 0600, 0777, 0, kNobody, "TLSET.CFG", kDeniedCode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = dir_ / "d";
    fs::remove_all(dir);
    fs::create_directory(dir);
    const fs::path file = dir / c.name;
    WriteText(file, "old!");
    ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    const bool has_xattr = ::setxattr(file.c_str(), "user.note", "kept", 4, 0) == 0;
    ASSERT_EQ(::chown(dir.c_str(), 0, c.dir_group), 0);
    ASSERT_EQ(::chmod(dir.c_str(), c.dir_mode), 0);

    const int code = AsUser(c.saver, c.saver == 0 ? 0 : kNobody, [&] {
      UpdateOutcome outcome = Save(file, Put("new!"));
      if (outcome.error == UpdateError::kAccessDenied && outcome.reason != "the file is read-only") return 77;
      return Code(outcome);
    }, {kTeam});
    EXPECT_EQ(code, c.expected);
    EXPECT_EQ(ReadText(file), c.expected == 0 ? "new!" : "old!");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.owner);
    EXPECT_EQ(st.st_gid, c.group);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    if (has_xattr) {
      char value[8] = {};
      EXPECT_EQ(::getxattr(file.c_str(), "user.note", value, sizeof value), 4);
      EXPECT_EQ(std::string(value, 4), "kept");
    }
    EXPECT_EQ(Names(dir), std::vector<std::string>{c.name});
  }
}

// In a sticky world-writable directory a link is followed only when this
// user or the directory's owner made it, at every step of the path and for
// reads too; a file with two names there is not written through.
TEST_F(FileUpdateTest, NoPlantedLinkLeadsASaveOrARead) {
  if (!Root()) GTEST_SKIP() << "needs root to give links to other users";
  struct Case {
    const char* what;
    uid_t link_owner;
    std::string path;  // from the shared directory
    bool followed;
  };
  const Case cases[] = {
      {"another user's link to a directory", kNobody, "cfg/TLSET.CFG", false},
      {"another user's link to the file", kNobody, "TLSET.CFG", false},
      {"this user's link to a directory", 0, "cfg/TLSET.CFG", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path shared = dir_ / "shared";
    const fs::path victim = dir_ / "victim";
    fs::remove_all(shared);
    fs::remove_all(victim);
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    fs::create_directory(victim);
    WriteText(victim / "TLSET.CFG", "old!");
    const fs::path link = c.path.starts_with("cfg") ? shared / "cfg" : shared / "TLSET.CFG";
    fs::create_symlink(c.path.starts_with("cfg") ? victim : victim / "TLSET.CFG", link);
    ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);

    uint8_t record[4] = {};
    const ReadResult read = ReadLocked((shared / c.path).string(), record, {});
    const UpdateOutcome saved = Save(shared / c.path, Put("new!"));
    if (c.followed) {
      EXPECT_EQ(read.error, 0);
      EXPECT_EQ(saved.error, UpdateError::kNone);
      EXPECT_EQ(ReadText(victim / "TLSET.CFG"), "new!");
    } else {
      EXPECT_EQ(read.error, EACCES);
      EXPECT_EQ(saved.error, UpdateError::kAccessDenied);
      EXPECT_EQ(saved.reason, "it is a symbolic link another user made in a shared directory");
      EXPECT_EQ(ReadText(victim / "TLSET.CFG"), "old!");
    }
  }

  const fs::path shared = dir_ / "shared";
  WriteText(dir_ / "root-owned.cfg", "old!");
  fs::remove(shared / "TLSET.CFG");
  fs::create_hard_link(dir_ / "root-owned.cfg", shared / "TLSET.CFG");
  const UpdateOutcome two_names = Save(shared / "TLSET.CFG", Put("new!"));
  EXPECT_EQ(two_names.error, UpdateError::kAccessDenied);
  EXPECT_EQ(ReadText(dir_ / "root-owned.cfg"), "old!");
}

}  // namespace
}  // namespace rore::files
