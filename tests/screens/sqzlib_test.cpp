#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "screens/lib_format.h"
#include "screens/linked_library.h"
#include "tools/sqzlib_commands.h"

namespace rore::tools {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code;
  std::string out, err;
};

Outcome Sqzlib(std::vector<std::string> args) {
  std::vector<std::string_view> views(args.begin(), args.end());
  std::ostringstream out, err;
  const int code = RunSqzlib(views, out, err);
  return {code, out.str(), err.str()};
}

class SqzlibFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("sqzlib_test_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  std::vector<uint8_t> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
  const std::vector<uint8_t> lib_{screens::LinkedLibrary().begin(), screens::LinkedLibrary().end()};
};

TEST(Sqzlib, ListShowsHeaderAndEachStreamWithinItsAnchor) {
  const Outcome r = Sqzlib({"list"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_NE(r.out.find("04/05/93 12:30:31"), std::string::npos);
  const std::pair<const char*, size_t> anchors[] = {
      {"ATRCHT", 1202}, {"CFGMAIN", 1760}, {"DISPLAY", 242}, {"HLPSCRN", 2656}, {"SAVCFG", 106}};
  for (auto [name, anchor] : anchors) {
    const size_t at = r.out.find(std::string("\n") + name + " ");
    ASSERT_NE(at, std::string::npos) << name;
    std::istringstream line(r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1));
    std::string n;
    size_t offset = 0, size = 0, stream = 0, cells = 0;
    line >> n >> offset >> size >> stream >> cells;
    EXPECT_EQ(size, stream + 36) << name;
    EXPECT_LE(stream, anchor) << name;
  }
}

TEST(Sqzlib, ShowDrawsInColoursAsUnicode) {
  const Outcome r = Sqzlib({"show", "savcfg"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_NE(r.out.find("\x1b[0;97;41m\u250C\u2500"), std::string::npos);  // ┌─ bright white on red
  EXPECT_NE(r.out.find("Configuration Changed"), std::string::npos);
  EXPECT_EQ(r.out.substr(r.out.size() - 5), "\x1b[0m\n");  // the terminal's colours restored
}

TEST_F(SqzlibFiles, BuildWritesTheBuiltInLibrary) {
  const std::string path = (dir_ / "screens.lib").string();
  ASSERT_EQ(Sqzlib({"build", path}).code, kExitOk);
  EXPECT_EQ(Read(path), lib_);
  const Outcome list = Sqzlib({"list", path});
  EXPECT_EQ(list.code, kExitOk) << list.err;
  EXPECT_EQ(Sqzlib({"show", "HlpScrn", path}).code, kExitOk);
}

TEST_F(SqzlibFiles, MalformedFilesGetAClearMessage) {
  auto with = [&](std::initializer_list<std::pair<size_t, uint8_t>> changes) {
    std::vector<uint8_t> d = lib_;
    for (auto [at, v] : changes) d[at] = v;
    return d;
  };
  const size_t atrcht = 1546;  // first body; its stream starts 36 bytes in
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    const char* says;
  };
  const Case cases[] = {
      {"empty", {}, "too short"},
      {"truncated", std::vector<uint8_t>(lib_.begin(), lib_.end() - 10), "truncated"},
      {"not a library", std::vector<uint8_t>(3000, 0x41), "signature"},
      {"offset past the end", with({{46 + 8, 0x99}}), "outside"},
      {"body not an SQZ screen", with({{atrcht, 'X'}}), "not an SQZ screen"},
      {"window off the screen", with({{atrcht + 25, 200}}), "not on the screen"},
      {"unknown kind", with({{atrcht + 21, 5}}), "unknown screen kind"},
      {"run past a row", with({{atrcht + 36, 0xFF}, {atrcht + 37, 0xFF}}), "past the end of a row"},
      {"stream length wrong", with({{atrcht + 4, 0x01}}), "gives a stream of"},
  };
  for (const Case& c : cases) {
    for (const char* command : {"list", "show"}) {
      std::vector<std::string> args = {command};
      if (std::string(command) == "show") args.push_back("atrcht");
      args.push_back(Write("bad.lib", c.data));
      const Outcome r = Sqzlib(args);
      EXPECT_EQ(r.code, kExitFailed) << c.what << ", " << command;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ", " << command << ": " << r.err;
      EXPECT_TRUE(r.out.empty()) << c.what;
    }
  }
}

TEST_F(SqzlibFiles, FileAndUsageErrors) {
  const Outcome missing = Sqzlib({"list", (dir_ / "none.lib").string()});
  EXPECT_EQ(missing.code, kExitFailed);
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos);

  const Outcome no_screen = Sqzlib({"show", "nothere"});
  EXPECT_EQ(no_screen.code, kExitFailed);
  EXPECT_NE(no_screen.err.find("no screen named nothere"), std::string::npos);

  const Outcome unwritable = Sqzlib({"build", (dir_ / "no" / "such" / "dir.lib").string()});
  EXPECT_EQ(unwritable.code, kExitFailed);
  EXPECT_NE(unwritable.err.find("cannot create"), std::string::npos);

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"frobnicate"}, {"show"}, {"build"}, {"list", "a", "b"}}) {
    const Outcome r = Sqzlib(args);
    EXPECT_EQ(r.code, kExitUsage);
    EXPECT_NE(r.err.find("usage:"), std::string::npos);
  }
}

}  // namespace
}  // namespace rore::tools
