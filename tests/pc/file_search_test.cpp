/*
 * Tests FSearch in two ways. A recording fake disk pins down the exact probe order under DOS and
 * POSIX rules, and a real temporary directory tree has PATH set through Dos. The bare name is
 * tried first, then each PATH entry joined to it. Only a plain file ends the search; a directory,
 * or an entry with the third flag set, is passed over.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "pc/file_search.h"

namespace rore::pc {
namespace {

namespace fs = std::filesystem;

// A made-up disk: name -> attributes; every probe is recorded.
struct FakeDisk {
  std::map<std::string, FileAttributes> files;
  std::vector<std::string> probes;
  // The returned lambda captures this, so the FakeDisk must outlive the search. An unknown name
  // yields default FileAttributes, which the search treats as absent.
  std::function<FileAttributes(const std::string&)> Query() {
    return [this](const std::string& name) {
      probes.push_back(name);
      auto it = files.find(name);
      return it == files.end() ? FileAttributes{} : it->second;
    };
  }
};

constexpr FileAttributes kFile{true, false, false};
constexpr FileAttributes kDir{true, true, false};
// An entry with the last flag set is skipped like a directory, as in the third DOS case.
constexpr FileAttributes kLabel{true, false, true};

TEST(FSearchTest, DosRules) {
  struct Case {
    const char* path;
    std::map<std::string, FileAttributes> files;
    std::optional<std::string> found;
    std::vector<std::string> probes;
  };
  // Entries are split on ';'. A trailing backslash is not doubled, and a bare drive such as D:
  // gets the name appended directly. Empty entries are skipped rather than meaning the current
  // directory. A hit on the bare name stops after one probe.
  const Case cases[] = {
      {"C:\\UTIL;D:\\", {{"TLSET.CFG", kFile}, {"C:\\UTIL\\TLSET.CFG", kFile}},
       "TLSET.CFG", {"TLSET.CFG"}},
      {"C:\\UTIL;D:;E:\\BIN\\", {{"E:\\BIN\\TLSET.CFG", kFile}},
       "E:\\BIN\\TLSET.CFG", {"TLSET.CFG", "C:\\UTIL\\TLSET.CFG", "D:TLSET.CFG", "E:\\BIN\\TLSET.CFG"}},
      {"C:\\A;C:\\B", {{"TLSET.CFG", kDir}, {"C:\\A\\TLSET.CFG", kLabel}, {"C:\\B\\TLSET.CFG", kFile}},
       "C:\\B\\TLSET.CFG", {"TLSET.CFG", "C:\\A\\TLSET.CFG", "C:\\B\\TLSET.CFG"}},
      {";;C:\\A;", {}, std::nullopt, {"TLSET.CFG", "C:\\A\\TLSET.CFG"}},
      {"", {}, std::nullopt, {"TLSET.CFG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FakeDisk disk{c.files, {}};
    EXPECT_EQ(FSearch("TLSET.CFG", c.path, kDosRules, disk.Query()), c.found);
    EXPECT_EQ(disk.probes, c.probes);
  }
}

TEST(FSearchTest, PosixRules) {
  struct Case {
    const char* path;
    std::map<std::string, FileAttributes> files;
    std::optional<std::string> found;
    std::vector<std::string> probes;
  };
  // Entries are split on ':'. Each empty entry, including an empty PATH, probes the bare name
  // again, so "" gives two probes.
  const Case cases[] = {
      {"/usr/bin:/opt/", {{"/opt/tlset.cfg", kFile}},
       "/opt/tlset.cfg", {"tlset.cfg", "/usr/bin/tlset.cfg", "/opt/tlset.cfg"}},
      // An empty entry is the current directory; C:\ means nothing special here.
      {"/a::/b", {}, std::nullopt, {"tlset.cfg", "/a/tlset.cfg", "tlset.cfg", "/b/tlset.cfg"}},
      {"/a", {{"tlset.cfg", kDir}, {"/a/tlset.cfg", kFile}}, "/a/tlset.cfg",
       {"tlset.cfg", "/a/tlset.cfg"}},
      {"", {}, std::nullopt, {"tlset.cfg", "tlset.cfg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FakeDisk disk{c.files, {}};
    EXPECT_EQ(FSearch("tlset.cfg", c.path, kPosixRules, disk.Query()), c.found);
    EXPECT_EQ(disk.probes, c.probes);
  }
}

// The search over the real file system: current directory first, a directory
// of that name skipped, names matched regardless of case.
class FSearchDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/rore-fsearch-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    old_cwd_ = fs::current_path();
    fs::create_directories(root_ / "cwd");
    fs::create_directories(root_ / "a");
    fs::create_directories(root_ / "b");
    // The process working directory changes here; TearDown restores it before deleting the tree.
    fs::current_path(root_ / "cwd");
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }
  void Touch(const fs::path& p) { std::ofstream(p) << "x"; }
  std::string Dir(const char* name) { return (root_ / name).string(); }

  fs::path root_, old_cwd_;
  Dos dos_;
};

TEST_F(FSearchDiskTest, FindsAlongThePath) {
  dos_.SetEnv("PATH", Dir("a") + ":" + Dir("b"));
  EXPECT_EQ(FSearch(dos_, "TLSET.CFG"), std::nullopt);

  Touch(root_ / "b" / "tlset.cfg");
  // The result joins the directory with the name as asked and '/', even though the file on disk is
  // lower-case.
  EXPECT_EQ(FSearch(dos_, "TLSET.CFG"), Dir("b") + "/TLSET.CFG");

  fs::create_directory(root_ / "a" / "TLSET.CFG");  // a directory: skipped
  EXPECT_EQ(FSearch(dos_, "TLSET.CFG"), Dir("b") + "/TLSET.CFG");

  Touch(root_ / "cwd" / "TlSet.Cfg");  // the current directory comes first
  EXPECT_EQ(FSearch(dos_, "TLSET.CFG"), "TLSET.CFG");
}

TEST_F(FSearchDiskTest, MissingOrEmptyPathSearchesTheCurrentDirectoryOnly) {
  Touch(root_ / "a" / "tlset.cfg");
  const char* saved = ::getenv("PATH");
  const std::string process_path = saved == nullptr ? "" : saved;
  for (const bool missing : {false, true}) {
    SCOPED_TRACE(missing);
    // PATH is unset only while Dos is built, so it sees none, then the process value is restored
    // at once. The other round empties PATH through SetEnv instead. Both leave only the current
    // directory to search, so the file in a is never found.
    if (missing) ::unsetenv("PATH");
    Dos dos;  // takes the process environment
    if (missing) ::setenv("PATH", process_path.c_str(), 1);
    if (!missing) dos.SetEnv("PATH", "");
    EXPECT_EQ(FSearch(dos, "tlset.cfg"), std::nullopt);
    Touch(root_ / "cwd" / "tlset.cfg");
    EXPECT_EQ(FSearch(dos, "tlset.cfg"), "tlset.cfg");
    fs::remove(root_ / "cwd" / "tlset.cfg");
  }
}

}  // namespace
}  // namespace rore::pc
