/*
 * These tests run the sqzlib command in-process through RunSqzlib and check its exit code,
 * standard output and standard error. The Sqzlib helper gathers those three results into an
 * Outcome. SqzlibFiles gives each test its own temporary directory and a copy of the built-in
 * library's bytes. SqzlibSources adds text helpers and Body, which slices one entry out of a
 * library. SqzlibDates saves and restores SOURCE_DATE_EPOCH around each test. The tests cover
 * listing, drawing, building, extracting, dump export and import, and C++ output, along with round
 * trips, charsets, dates and the exact form of error messages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "screens/lib_format.h"
#include "screens/linked_library.h"
#include "tools/screen_source.h"
#include "tools/sqzlib_commands.h"

namespace rore::tools {
namespace {

namespace fs = std::filesystem;

// The result of one in-process run: the exit code compared against kExit* constants, and
// everything written to each stream.
struct Outcome {
  int code;
  std::string out, err;
};

// Wraps the argument strings as views for RunSqzlib. The views point into args, which lives until
// the call returns. Colour is on unless a test turns it off.
Outcome Sqzlib(std::vector<std::string> args, bool color = true) {
  std::vector<std::string_view> views(args.begin(), args.end());
  std::ostringstream out, err;
  const int code = RunSqzlib(views, out, err, color);
  return {code, out.str(), err.str()};
}

// A fixture for tests that touch files. Each test gets a fresh directory, and TearDown deletes it
// with everything the test wrote.
class SqzlibFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random_device suffix keeps the directories of separate test runs from colliding in the
    // shared temporary directory.
    dir_ = fs::temp_directory_path() /
           ("sqzlib_test_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path p = dir_ / name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed to the tool.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  std::vector<uint8_t> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes. A file that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
  // A copy of the built-in library, compared byte for byte against what build writes and patched
  // to make broken libraries.
  const std::vector<uint8_t> lib_{screens::LinkedLibrary().begin(), screens::LinkedLibrary().end()};
};

TEST(Sqzlib, ListShowsHeaderAndEachStreamWithinItsAnchor) {
  // With no path, list reads the built-in library.
  const Outcome r = Sqzlib({"list"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // The header line carries the built-in library's date.
  EXPECT_NE(r.out.find("04/05/93 12:30:31"), std::string::npos);
  const std::pair<const char*, size_t> anchors[] = {
      {"ATRCHT", 1202}, {"CFGMAIN", 1760}, {"DISPLAY", 242}, {"HLPSCRN", 2656}, {"SAVCFG", 106}};
  // Each name must be listed at the start of a line and followed by a space, so one name cannot
  // match inside another.
  for (auto [name, anchor] : anchors) {
    const size_t at = r.out.find(std::string("\n") + name + " ");
    ASSERT_NE(at, std::string::npos) << name;
    // Cuts out just that entry's line, beginning after its newline, and reads its columns: name,
    // offset, size, stream length and cell count.
    std::istringstream line(r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1));
    std::string n;
    size_t offset = 0, size = 0, stream = 0, cells = 0;
    line >> n >> offset >> size >> stream >> cells;
    // An entry's size is its 36-byte header plus its stream, so a listed size of N means a stream
    // of N-36.
    EXPECT_EQ(size, stream + 36) << name;
    // Each stream may be no longer than the bound paired with its name.
    EXPECT_LE(stream, anchor) << name;
  }
}

TEST(Sqzlib, ShowDrawsInColoursAsUnicode) {
  const Outcome r = Sqzlib({"show", "savcfg"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_NE(r.out.find("\x1b[0;97;41m\u250C\u2500"), std::string::npos);  // ┌─ bright white on red
  EXPECT_NE(r.out.find("Configuration Changed"), std::string::npos);
  // The last five bytes are the reset escape and the final newline.
  EXPECT_EQ(r.out.substr(r.out.size() - 5), "\x1b[0m\n");  // the terminal's colours restored
}

TEST(Sqzlib, ShowWithoutColourWritesNoEscape) {
  const Outcome r = Sqzlib({"show", "savcfg"}, false);
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // With colour off, not one ESC byte is written, yet the box characters and the text still
  // appear.
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_NE(r.out.find("\u250C\u2500"), std::string::npos);
  EXPECT_NE(r.out.find("Configuration Changed"), std::string::npos);
}

TEST(Sqzlib, HelpAndVersionGoToStandardOutput) {
  for (const char* option : {"--help", "-h"}) {
    const Outcome help = Sqzlib({option});
    EXPECT_EQ(help.code, kExitOk) << option;
    // rfind with a start of 0 tests that the help text begins with the usage line.
    EXPECT_EQ(help.out.rfind("usage: sqzlib", 0), 0u) << option;
    EXPECT_NE(help.out.find("Exit codes"), std::string::npos) << option;
    EXPECT_TRUE(help.err.empty()) << option;
  }
  const Outcome version = Sqzlib({"--version"});
  EXPECT_EQ(version.code, kExitOk);
  EXPECT_EQ(version.out.rfind("sqzlib ", 0), 0u) << version.out;
  // A help option followed by other arguments is a usage error, not a request for help.
  EXPECT_EQ(Sqzlib({"--help", "list"}).code, kExitUsage);
}

// The names are folded as the library's own lookup folds them: a-z and the
// eight accented letters of code page 437 that have capitals.
TEST_F(SqzlibFiles, ShowFindsANameAsTheLookupFoldsIt) {
  // The save prompt's body, taken from the built-in library.
  const std::optional<screens::LibraryInfo> info = screens::ReadLibrary(lib_).info;
  ASSERT_TRUE(info);
  // Looks up SAVCFG in the built-in index, so its body can be reused under new names.
  const auto entry = std::find_if(info->entries.begin(), info->entries.end(),
                                  [](const screens::LibEntryInfo& e) { return e.name == "SAVCFG"; });
  ASSERT_NE(entry, info->entries.end());
  // The entry's bytes run from its offset for its size.
  const std::vector<uint8_t> savcfg(lib_.begin() + entry->offset, lib_.begin() + entry->offset + entry->size);
  // Two entries share one valid body, so each lookup below fails or succeeds on the name alone.
  const screens::LibBody bodies[] = {{"\x90TUDE", savcfg}, {"\x8E\x99\x9A\xA5\x8F\x80\x92", savcfg}};
  const std::string path = Write("accents.lib", screens::PackLibrary(bodies));
  // Each spelling, in any mix of case, must fold to one of the two stored names.
  for (const char* name : {"\x82tude", "\x90TUDE", "\x82TuDe", "\x84\x94\x81\xA4\x86\x87\x91"}) {
    const Outcome r = Sqzlib({"show", name, path});
    EXPECT_EQ(r.code, kExitOk) << r.err;
  }
  // A plain ASCII e does not fold to an accented letter, so this lookup finds nothing.
  EXPECT_EQ(Sqzlib({"show", "etude", path}).code, kExitFailed);
}

// Names are typed in the locale's charset and listed in it: an É given in
// UTF-8 or Latin-1 finds the screen whose name holds code page 437's 90h, and
// a code the charset cannot show is listed as \xNN, never as a raw byte.
TEST_F(SqzlibFiles, NamesAreTypedAndListedInTheLocalesCharset) {
  const std::optional<screens::LibraryInfo> info = screens::ReadLibrary(lib_).info;
  ASSERT_TRUE(info);
  const screens::LibEntryInfo& entry = info->entries.front();
  const std::vector<uint8_t> body(lib_.begin() + entry.offset, lib_.begin() + entry.offset + entry.size);
  // The first entry's body is reused under two names whose bytes are code page 437 codes.
  const screens::LibBody bodies[] = {{"\x90" "1", body}, {"\xE1\x9B", body}};  // É1, ß¢
  const std::string path = Write("accents.lib", screens::PackLibrary(bodies));
  const auto run = [&](std::vector<std::string> args, const std::string& codeset) {
    std::vector<std::string_view> views(args.begin(), args.end());
    std::ostringstream out, err;
    // Like Sqzlib, but with colour off and an explicit charset in place of the locale's.
    const int code = RunSqzlib(views, out, err, false, pc::Charset::Named(codeset));
    return Outcome{code, out.str(), err.str()};
  };
  struct Case {
    std::string codeset;
    std::string name;           // É1 as typed in the locale, where it has É
    std::string first, second;  // the two names as listed
  };
  const Case cases[] = {
      {"UTF-8", "\xC3\x89" "1", "\xC3\x89" "1 ", "\xC3\x9F\xC2\xA2 "},
      {"ISO-8859-1", "\xC9" "1", "\xC9" "1 ", "\xDF\xA2 "},
      {"KOI8-R", "", "\\x90" "1 ", "\\xE1\\x9B "},  // KOI8-R has neither letter: escaped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codeset);
    if (!c.name.empty()) {
      const Outcome shown = run({"show", c.name, path}, c.codeset);
      EXPECT_EQ(shown.code, kExitOk) << shown.err;
    }
    const Outcome listed = run({"list", path}, c.codeset);
    ASSERT_EQ(listed.code, kExitOk) << listed.err;
    // A listed name sits at the start of a line and is followed by a space.
    EXPECT_NE(listed.out.find("\n" + c.first), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\n" + c.second), std::string::npos) << listed.out;
    if (c.codeset == "KOI8-R") {
      // Checks that none of the three raw code page 437 bytes leaked into the KOI8-R listing.
      EXPECT_EQ(listed.out.find_first_of("\x90\xE1\x9B"), std::string::npos) << "no raw code page 437 byte";
    }
  }
  // A name that differs only in its last character fails, so the lookup matches whole names and
  // not prefixes.
  EXPECT_EQ(run({"show", "\xC3\x89" "2", path}, "UTF-8").code, kExitFailed);
}

TEST_F(SqzlibFiles, BuildWritesTheBuiltInLibrary) {
  const std::string path = (dir_ / "screens.lib").string();
  // build with only an output path writes the built-in library, which must equal lib_ exactly.
  ASSERT_EQ(Sqzlib({"build", path}).code, kExitOk);
  EXPECT_EQ(Read(path), lib_);
  const Outcome list = Sqzlib({"list", path});
  EXPECT_EQ(list.code, kExitOk) << list.err;
  // Mixed case finds HLPSCRN in the written file.
  EXPECT_EQ(Sqzlib({"show", "HlpScrn", path}).code, kExitOk);
}

TEST_F(SqzlibFiles, MalformedFilesGetAClearMessage) {
  // Returns a copy of the built-in library with the single bytes at the given offsets replaced.
  auto with = [&](std::initializer_list<std::pair<size_t, uint8_t>> changes) {
    std::vector<uint8_t> d = lib_;
    for (auto [at, v] : changes) d[at] = v;
    return d;
  };
  // The offset of ATRCHT's body, so the patches below land at fixed places in its header or
  // stream.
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
    // Each broken file must fail under both list and show, and show needs a screen name to look
    // up.
    for (const char* command : {"list", "show"}) {
      std::vector<std::string> args = {command};
      if (std::string(command) == "show") args.push_back("atrcht");
      // Every case overwrites the same bad.lib in the test directory.
      args.push_back(Write("bad.lib", c.data));
      const Outcome r = Sqzlib(args);
      EXPECT_EQ(r.code, kExitFailed) << c.what << ", " << command;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ", " << command << ": " << r.err;
      // Nothing reaches standard output, so no part of a listing or drawing is printed before the
      // failure is found.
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

  // The parent directories do not exist, so the output file cannot be created.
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

namespace rore::tools {
namespace {

// A small window in screen source: every header value, a legend, two layers.
constexpr std::string_view kTiny =
    "# a small window\n"           // 1
    "screen: TINY\n"               // 2
    "type: 4\n"                    // 3
    "kind: window\n"               // 4
    "rows: 2-3\n"                  // 5
    "columns: 5-8\n"               // 6
    "row-mode: 25\n"               // 7
    "border: 0\n"                  // 8
    "backgrounds: blink\n"         // 9
    "menu: off\n"                  // 10
    "menu-attribute: 70\n"         // 11
    "legend:\n"                    // 12
    "  w 4F  white on red\n"       // 13
    "  b 07\n"                     // 14
    "text:\n"                      // 15
    "|\u250C\u2500\u2500\u2510|\n"  // 16 ┌──┐
    "|\u2514\u2500x\u2518|\n"       // 17 └─x┘
    "attributes:\n"                // 18
    "|wwww|\n"                     // 19
    "|wbbw|\n";                    // 20

// Adds to SqzlibFiles the text-file helpers the source-format tests use.
class SqzlibSources : public SqzlibFiles {
 protected:
  std::string WriteText(const std::string& name, std::string_view text) {
    // Stores the text's bytes unchanged, so UTF-8, CRLF and deliberately bad bytes reach the tool
    // as written.
    return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> b = Read(path);
    return {b.begin(), b.end()};
  }
  // The body of NAME in a library file.
  std::vector<uint8_t> Body(const std::vector<uint8_t>& lib, std::string_view name) {
    // Parses the library index and returns the bytes of the entry whose name matches exactly. When
    // no entry matches, it records a failure and returns an empty vector.
    const screens::LibraryRead read = screens::ReadLibrary(lib);
    for (const screens::LibEntryInfo& e : read.info->entries) {
      if (e.name == name) return {lib.begin() + e.offset, lib.begin() + e.offset + e.size};
    }
    ADD_FAILURE() << "no " << name;
    return {};
  }
};

// Replaces only the first occurrence of from. When from is absent, it records a non-fatal failure.
std::string Replace(std::string_view text, std::string_view from, std::string_view to) {
  std::string s(text);
  const size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return s.replace(at, from.size(), to);
}

TEST_F(SqzlibSources, ASourceBuildsItsCells) {
  const std::string lib = (dir_ / "tiny.sl").string();
  // Builds a library from kTiny alone, written as a .scr file.
  const Outcome r = Sqzlib({"build", lib, WriteText("tiny.scr", kTiny)});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  const std::vector<uint8_t> body = Body(Read(lib), "TINY");
  const CheckedScreen c = CheckScreen(body);
  ASSERT_TRUE(c.error.empty()) << c.error;
  // menu-attribute: 70 is read as hex, giving 0x70.
  EXPECT_EQ(c.header->menu_attr, 0x70);
  // rows 2-3 and columns 5-8 become y1=2, y2=3, x1=5, x2=8 in the header.
  EXPECT_EQ((std::array{c.header->y1, c.header->x1, c.header->y2, c.header->x2}),
            (std::array<uint8_t, 4>{2, 5, 3, 8}));
  // Each cell holds the attribute in its high byte and the character in its low byte. For example,
  // the second row's ─ under legend letter b gives 0x07C4, and the x beside it gives 0x0778.
  const std::vector<screens::Cell> want = {0x4FDA, 0x4FC4, 0x4FC4, 0x4FBF,
                                           0x4FC0, 0x07C4, 0x0778, 0x4FD9};
  EXPECT_EQ(c.decoded.cells, want);
}

// Variants of the same screen that read the same: CRLF line ends, comments
// and blank lines, keys in another order, the defaults left out.
TEST_F(SqzlibSources, LayoutVariantsReadTheSame) {
  // The parse of kTiny as written, which every variant must equal.
  const SourceParse plain = ParseScreenSource(kTiny);
  ASSERT_FALSE(plain.error);
  std::string crlf;
  // Turns every LF into CRLF.
  for (char c : kTiny) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::string variants[] = {
      crlf,
      Replace(kTiny, "type: 4\n", "\n# the type\ntype: 4\n\n"),
      Replace(Replace(kTiny, "rows: 2-3\n", ""), "menu-attribute: 70\n", "menu-attribute: 70\nrows: 2-3\n"),
      Replace(Replace(Replace(kTiny, "border: 0\n", ""), "menu: off\n", ""), "row-mode: 25\n", ""),
  };
  for (const std::string& v : variants) {
    const SourceParse p = ParseScreenSource(v);
    ASSERT_FALSE(p.error) << p.error->line << ":" << p.error->column << " " << p.error->message << "\n" << v;
    EXPECT_EQ(p.screens, plain.screens) << v;
  }
}

TEST_F(SqzlibSources, MalformedSourcesGiveOneErrorLineAndWriteNothing) {
  struct Case {
    const char* what;
    std::string text;
    size_t line, column;
    const char* says;
  };
  const Case cases[] = {
      {"a short row", Replace(kTiny, "|\u2514\u2500x\u2518|", "|\u2514\u2500\u2518|"), 17, 5, "short row"},
      {"a long row", Replace(kTiny, "|wwww|", "|wwwww|"), 19, 6, "long row"},
      {"no closing bar", Replace(kTiny, "|wwww|", "|wwww"), 19, 6, "no closing"},
      {"an unknown legend letter", Replace(kTiny, "|wbbw|", "|wbqw|"), 20, 4, "unknown legend letter"},
      {"a rectangle off the screen", Replace(kTiny, "columns: 5-8", "columns: 78-81"), 6, 10,
       "off the screen"},
      {"rows beyond the row mode", Replace(kTiny, "rows: 2-3", "rows: 25-26"), 5, 7, "off the screen"},
      {"a menu rectangle outside the screen",
       Replace(kTiny, "legend:\n", "menu-rows: 1-1\nmenu-columns: 5-8\nlegend:\n"), 12, 12,
       "outside the screen"},
      {"a character not in code page 437", Replace(kTiny, "\u2500x", "\u2500\u20AC"), 17, 4,
       "not a code page 437 character"},
      {"a text layer a row short", Replace(kTiny, "|\u2514\u2500x\u2518|\n", ""), 17, 1,
       "text layer has 1 rows"},
      {"no attribute layer", std::string(kTiny.substr(0, kTiny.find("attributes:"))), 18, 1,
       "without its \"attributes:\""},
      {"type 5", Replace(kTiny, "type: 4", "type: 5"), 3, 7, "type is 3 or 4"},
      {"an unknown key", Replace(kTiny, "border: 0", "boarder: 0"), 8, 1, "unknown key"},
      {"a legend entry without its attribute", Replace(kTiny, "  b 07", "  b 7"), 14, 5,
       "two hex digits"},
      {"a legend attribute in letters that are not hex digits", Replace(kTiny, "  b 07", "  b \u00C1\u00C1"),
       14, 5, "two hex digits"},
      {"not UTF-8", Replace(kTiny, "\u2500x", "\u2500\xFF"), 17, 4, "not UTF-8"},
      {"empty", "", 1, 1, "no screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string src = WriteText("bad.scr", c.text);
    const std::string lib = (dir_ / "out.sl").string();
    const Outcome r = Sqzlib({"build", lib, src});
    EXPECT_EQ(r.code, kExitFailed);
    // Every message must begin with path:line:column: so that editors can jump to it.
    const std::string where = src + ":" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": ";
    EXPECT_EQ(r.err.rfind(where, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Exactly one newline, so each failure prints a single message line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(lib));
    // Neither the library nor a .tmp file is left behind after a failed build.
    EXPECT_FALSE(fs::exists(lib + ".tmp"));
  }
}

// extract then build gives every built-in entry back byte for byte, and the
// whole library when all five are built together in their order.
TEST_F(SqzlibSources, ExtractThenBuildReproducesTheBuiltInLibrary) {
  // Collects every extracted source after the output path, so the last build gets the whole set in
  // this order.
  std::vector<std::string> args = {"build", (dir_ / "all.sl").string()};
  for (const char* name : {"ATRCHT", "DISPLAY", "HLPSCRN", "SAVCFG", "CFGMAIN"}) {
    SCOPED_TRACE(name);
    // With no library path, extract reads the built-in library.
    const Outcome x = Sqzlib({"extract", name});
    ASSERT_EQ(x.code, kExitOk) << x.err;
    args.push_back(WriteText(std::string(name) + ".scr", x.out));
    const std::string one = (dir_ / "one.sl").string();
    // Builds each source alone, so that entry's body can be compared with the built-in one.
    ASSERT_EQ(Sqzlib({"build", one, args.back()}).code, kExitOk);
    EXPECT_EQ(Body(Read(one), name), Body(lib_, name));
    // The source reads back as the same screen: extract of the rebuilt one.
    EXPECT_EQ(Sqzlib({"extract", name, one}).out, x.out);
  }
  ASSERT_EQ(Sqzlib(args).code, kExitOk);
  // With all five built together, the whole file, header and date included, matches the built-in
  // library.
  EXPECT_EQ(Read(args[1]), lib_);
}

// A library entry to .bin and back: the same cells at the same place. A
// window comes back with its rectangle cut out of the dump.
TEST_F(SqzlibSources, EachScreenRoundTripsThroughATextModeDump) {
  for (const char* name : {"ATRCHT", "DISPLAY", "HLPSCRN", "SAVCFG", "CFGMAIN"}) {
    SCOPED_TRACE(name);
    const std::string bin = (dir_ / "screen.bin").string();
    ASSERT_EQ(Sqzlib({"export", name, bin}).code, kExitOk);
    const CheckedScreen orig = CheckScreen(Body(lib_, name));
    const screens::SqzHeader& h = *orig.header;
    // A dump uses 160 bytes a row (80 cells of character and attribute). A full screen is 25 rows,
    // and a window is dumped from row 1 down to its last row, y2.
    EXPECT_EQ(Read(bin).size(), 160u * (h.IsWindow() ? h.y2 : 25));
    std::vector<std::string> import = {"import", bin, name};
    // A window's rectangle must be given on import, so only that part of the dump becomes the
    // screen.
    if (h.IsWindow()) {
      import.insert(import.end(), {"--rows", std::to_string(h.y1) + "-" + std::to_string(h.y2),
                                   "--columns", std::to_string(h.x1) + "-" + std::to_string(h.x2)});
    }
    const Outcome imported = Sqzlib(import);
    ASSERT_EQ(imported.code, kExitOk) << imported.err;
    const std::string lib = (dir_ / "back.sl").string();
    ASSERT_EQ(Sqzlib({"build", lib, WriteText("back.scr", imported.out)}).code, kExitOk);
    const CheckedScreen back = CheckScreen(Body(Read(lib), name));
    EXPECT_EQ(back.decoded.cells, orig.decoded.cells);
    // The kind and the rectangle come back too, not just the cells.
    EXPECT_EQ((std::array{back.header->kind, back.header->y1, back.header->x1, back.header->y2, back.header->x2}),
              (std::array{h.kind, h.y1, h.x1, h.y2, h.x2}));
    const std::string bin2 = (dir_ / "again.bin").string();
    ASSERT_EQ(Sqzlib({"export", name, bin2, lib}).code, kExitOk);
    // Exporting the rebuilt library gives a dump identical to the first one.
    EXPECT_EQ(Read(bin2), Read(bin));
  }
}

// Every character and every attribute, 00h and FFh included, survives a dump
// read into a source and written out again.
TEST_F(SqzlibSources, EveryCellValueSurvivesTheTextAndAttributeLayers) {
  std::vector<uint8_t> dump;
  for (size_t i = 0; i < 80 * 25; ++i) {
    // The character is i modulo 256, so all 256 codes appear in the 2000 cells.
    dump.push_back(static_cast<uint8_t>(i));
    // 7 is odd, so every 256 consecutive cells take all 256 attributes. Adding i/256 changes the
    // pairing: at i=256 the character is 0 again, but the attribute is 1793 mod 256 = 1, not 0.
    dump.push_back(static_cast<uint8_t>(i * 7 + i / 256));
  }
  const Outcome src = Sqzlib({"import", Write("all.bin", dump), "every"});
  ASSERT_EQ(src.code, kExitOk) << src.err;
  const std::string scr = WriteText("every.scr", src.out);
  const std::string bin = (dir_ / "out.bin").string();
  // export can read a source file as well as a library.
  ASSERT_EQ(Sqzlib({"export", "every", bin, scr}).code, kExitOk);
  EXPECT_EQ(Read(bin), dump);
}

TEST_F(SqzlibSources, DumpsThatCannotBeImported) {
  // 100 bytes is not a whole number of 160-byte rows.
  const std::string odd = Write("odd.bin", std::vector<uint8_t>(100, 0x20));
  // 67 full rows is more than any screen allowed.
  const std::string tall = Write("tall.bin", std::vector<uint8_t>(160 * 67, 0x20));
  const std::string full = Write("full.bin", std::vector<uint8_t>(160 * 25, 0x20));
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  };
  const Case cases[] = {
      {{"import", odd, "x"}, kExitFailed, "160 bytes a row"},
      {{"import", tall, "x"}, kExitFailed, "taller than any screen"},
      {{"import", full, "x", "--rows", "20-30", "--columns", "1-80"}, kExitFailed, "do not lie in the dump"},
      {{"import", full, "x", "--rows", "2-3"}, kExitUsage, "usage:"},
      {{"import", full, "x", "--rows", "3"}, kExitUsage, "FIRST-LAST"},
      {{"import", full, "toolongname"}, kExitUsage, "1 to 8 characters"},
      {{"import", full, "a b"}, kExitUsage, "cannot name a screen"},
  };
  for (const Case& c : cases) {
    const Outcome r = Sqzlib(c.args);
    EXPECT_EQ(r.code, c.code) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << c.says;
  }
}

TEST_F(SqzlibSources, AType3ScreenKeepsItsMenuAfterItsStream) {
  const std::string text = Replace(
      Replace(Replace(kTiny, "type: 4\nkind: window\n", "type: 3\n"), "row-mode: 25\n", ""),
      "menu: off\n", "menu: on\nmenu-rows: 3-3\nmenu-columns: 6-7\n");
  const std::string lib = (dir_ / "t3.sl").string();
  const Outcome r = Sqzlib({"build", lib, WriteText("t3.scr", text)});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  const std::vector<uint8_t> body = Body(Read(lib), "TINY");
  // 16 bytes is enough for the byte reads at 1 and 11 and for the last four bytes.
  ASSERT_GE(body.size(), 16u);
  // The type byte is 3, and the low bit of byte 11 is set because the menu is on.
  EXPECT_EQ(body[1], 3);
  EXPECT_EQ(body[11] & 1, 1);
  // The last four bytes are the menu's rows and columns in the order y1, x1, y2, x2: row 3-3 and
  // columns 6-7.
  EXPECT_EQ((std::vector<uint8_t>(body.end() - 4, body.end())), (std::vector<uint8_t>{3, 6, 3, 7}));
  const Outcome x = Sqzlib({"extract", "tiny", lib});
  ASSERT_EQ(x.code, kExitOk) << x.err;
  const SourceParse again = ParseScreenSource(x.out);
  ASSERT_FALSE(again.error);
  // Compares parsed screens, not text, since the extracted layout may differ from the handwritten
  // one.
  EXPECT_EQ(again.screens, ParseScreenSource(text).screens);
}

TEST_F(SqzlibSources, ShowAndListReadASourceFile) {
  const std::string scr = WriteText("tiny.scr", kTiny);
  const Outcome shown = Sqzlib({"show", "tiny", scr});
  ASSERT_EQ(shown.code, kExitOk) << shown.err;
  // The source's legend w (4F) is drawn as bright white on red.
  EXPECT_NE(shown.out.find("\x1b[0;97;41m\u250C\u2500\u2500\u2510"), std::string::npos) << shown.out;
  EXPECT_NE(Sqzlib({"list", scr}).out.find("TINY"), std::string::npos);
  const Outcome bad = Sqzlib({"show", "tiny", WriteText("bad.scr", Replace(kTiny, "|wbbw|", "|wbb|"))});
  EXPECT_EQ(bad.code, kExitFailed);
  EXPECT_NE(bad.err.find("bad.scr:20:5: short row"), std::string::npos) << bad.err;
}

TEST_F(SqzlibSources, CppDefinesTheNamedFunction) {
  const std::string cpp = (dir_ / "lib.cpp").string();
  ASSERT_EQ(Sqzlib({"cpp", cpp, "app::ui::Screens", WriteText("tiny.scr", kTiny)}).code, kExitOk);
  const std::string text = ReadText(cpp);
  // The qualified name's leading part becomes the namespace, and its last part becomes the
  // function that returns the library.
  EXPECT_NE(text.find("namespace app::ui {"), std::string::npos);
  EXPECT_NE(text.find("std::span<const uint8_t> Screens() { return kLibrary; }"), std::string::npos);
  for (const char* bad : {"", "a b", "x;y", "9lives", "a::", "a:::b"}) {
    // Each of these names is rejected as a usage error: empty, containing a space or semicolon,
    // beginning with a digit, ending in ::, or using three colons.
    EXPECT_EQ(Sqzlib({"cpp", cpp, bad}).code, kExitUsage) << bad;
  }
}

// Bytes of a source or a command line that reach a message are escaped:
// none of them can retitle or clear the terminal that shows the message.
TEST_F(SqzlibSources, ControlBytesInMessagesAreEscaped) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* shown;
  };
  const std::string bad_key =
      WriteText("key.scr", Replace(kTiny, "type: 4", "\x1b]0;PWNED\x07\x1b[2Jtype: 4"));
  // U+009B, a C1 control, is encoded in UTF-8 as C2 9B, and the message shows those bytes escaped.
  const std::string c1_key = WriteText("c1.scr", Replace(kTiny, "type: 4", "ty\u009bpe: 4"));
  const Case cases[] = {
      {"an unknown key", {"build", (dir_ / "out.sl").string(), bad_key}, "unknown key \"\\x1b]0;PWNED\\x07\\x1b[2Jtype\""},
      {"a C1 control in a key", {"build", (dir_ / "out.sl").string(), c1_key}, "unknown key \"ty\\xc2\\x9bpe\""},
      {"a screen name", {"show", "a\x1b[2J"}, "no screen named a\\x1b[2J"},
      {"a file name", {"list", "no\x1b]0;x\x07.sl"}, "no\\x1b]0;x\\x07.sl"},
      {"a command", {"\x1b[2J"}, "unknown command \"\\x1b[2J\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = Sqzlib(c.args);
    EXPECT_NE(r.code, kExitOk);
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
    const std::string first_line = r.err.substr(0, r.err.find('\n'));
    // Only the first line is checked for ESC and BEL, because that is where the message naming the
    // bad input appears.
    EXPECT_EQ(first_line.find_first_of("\x1b\x07"), std::string::npos) << first_line;
    // The raw UTF-8 form of U+009B must not appear either.
    EXPECT_EQ(first_line.find("\u009b"), std::string::npos) << first_line;
  }
}

// kTiny named NAME.
std::string TinyNamed(std::string_view name) { return Replace(kTiny, "screen: TINY", "screen: " + std::string(name)); }

TEST_F(SqzlibSources, LibraryLimitsNameTheFileAndLine) {
  const std::string lib = (dir_ / "out.sl").string();
  const std::string first = WriteText("first.scr", kTiny);
  const std::string again = WriteText("again.scr", "# the same name\n" + TinyNamed("tiny"));
  Outcome r = Sqzlib({"build", lib, first, again});
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_EQ(r.err, again + ":3:1: screen name \"TINY\" appears twice (first at " + first + ":2)\n");

  std::string many;
  // 101 copies of kTiny, named S1 to S101, each 20 lines long.
  for (int i = 1; i <= 101; ++i) many += TinyNamed("S" + std::to_string(i));
  r = Sqzlib({"build", lib, WriteText("many.scr", many)});
  EXPECT_EQ(r.code, kExitFailed);
  const size_t lines_each = static_cast<size_t>(std::count(kTiny.begin(), kTiny.end(), '\n'));
  EXPECT_EQ(r.err, (dir_ / "many.scr").string() + ":" + std::to_string(100 * lines_each + 2) +
                       ":1: more than 100 screens (a library holds 100)\n");
  EXPECT_FALSE(fs::exists(lib));
  // A hundred fit.
  many.resize(many.rfind("# a small window"));
  EXPECT_EQ(Sqzlib({"build", lib, WriteText("many.scr", many)}).code, kExitOk);
}

// A list menu's row of ASCII hyphens is a choice to the engine: the build
// goes on, and says how to draw a separator instead.
TEST_F(SqzlibSources, AnAsciiRuleInAListMenuIsWarnedOf) {
  const std::string menu =
      Replace(kTiny, "menu: off\n", "menu: on\nmenu-rows: 2-3\nmenu-columns: 5-8\n");
  const std::string lib = (dir_ / "out.sl").string();
  // Replaces screen row 3 with ASCII hyphens, which the build warns about but still accepts.
  const std::string ruled = WriteText("ruled.scr", Replace(menu, "|\u2514\u2500x\u2518|", "|----|"));
  Outcome r = Sqzlib({"build", lib, ruled});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // The warning is placed at the screen's "screen:" line, 2:1, names the menu row by its screen
  // row, 3, and the build still exits OK.
  EXPECT_EQ(r.err, ruled + ":2:1: warning: screen TINY: menu row 3 is drawn in ASCII, so it is a choice; "
                           "draw a separator with \u2500 (C4h) to leave it out\n");
  r = Sqzlib({"build", lib, WriteText("boxed.scr", Replace(menu, "|\u2514\u2500x\u2518|", "|\u2500\u2500\u2500\u2500|"))});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // A rule drawn with ─ produces no warning at all.
  EXPECT_EQ(r.err, "");
}

// The date "list" shows: the built-in library's own, however it is built;
// a library of other screens, the build's (SOURCE_DATE_EPOCH when set).
class SqzlibDates : public SqzlibSources {
 protected:
  void SetUp() override {
    SqzlibSources::SetUp();
    // Keeps any existing value, so TearDown can restore the environment exactly as other tests
    // expect it.
    if (const char* old = std::getenv("SOURCE_DATE_EPOCH")) old_ = old;
  }
  void TearDown() override {
    if (old_) {
      setenv("SOURCE_DATE_EPOCH", old_->c_str(), 1);
    } else {
      unsetenv("SOURCE_DATE_EPOCH");
    }
    SqzlibSources::TearDown();
  }
  std::string ListedDate(const std::vector<std::string>& args) {
    const Outcome r = Sqzlib(args);
    EXPECT_EQ(r.code, kExitOk) << r.err;
    const size_t at = r.out.find("built           ");
    // The label "built" plus its padding is 16 characters, and the date that follows is 17, in the
    // form MM/DD/YY HH:MM:SS.
    return at == std::string::npos ? "" : r.out.substr(at + 16, 17);
  }
  std::optional<std::string> old_;
};

TEST_F(SqzlibDates, BuiltInKeepsItsDateOthersTakeTheBuilds) {
  const std::string tiny = WriteText("tiny.scr", kTiny);
  const std::string lib = (dir_ / "tiny.sl").string();
  setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  // The built-in library keeps its own date even when SOURCE_DATE_EPOCH is set.
  EXPECT_EQ(ListedDate({"list"}), screens::lib::kDate1993);
  // A source file listed directly takes its date from SOURCE_DATE_EPOCH. The test expects
  // 1700000000 to list as 11/14/23 22:13:20.
  EXPECT_EQ(ListedDate({"list", tiny}), "11/14/23 22:13:20");
  ASSERT_EQ(Sqzlib({"build", lib, tiny}).code, kExitOk);
  EXPECT_EQ(ListedDate({"list", lib}), "11/14/23 22:13:20");

  // The built-in screens from sources of their own still make the built-in library.
  std::vector<std::string> args = {"build", (dir_ / "all.sl").string()};
  for (const char* name : {"ATRCHT", "DISPLAY", "HLPSCRN", "SAVCFG", "CFGMAIN"}) {
    args.push_back(WriteText(std::string(name) + ".scr", Sqzlib({"extract", name}).out));
  }
  ASSERT_EQ(Sqzlib(args).code, kExitOk);
  // Rebuilding the five built-in screens from their own sources gives back the built-in date, not
  // the epoch.
  EXPECT_EQ(ListedDate({"list", args[1]}), screens::lib::kDate1993);

  // A non-number, a negative value, trailing letters and a value too large all make build fail
  // with a message naming the variable.
  for (const char* bad : {"soon", "-1", "12x", "99999999999999999999"}) {
    setenv("SOURCE_DATE_EPOCH", bad, 1);
    const Outcome r = Sqzlib({"build", lib, tiny});
    EXPECT_EQ(r.code, kExitFailed) << bad;
    EXPECT_NE(r.err.find("SOURCE_DATE_EPOCH"), std::string::npos) << r.err;
  }

  unsetenv("SOURCE_DATE_EPOCH");
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char today[16];
  std::strftime(today, sizeof today, "%m/%d/%y", &local);
  // With the variable unset, the date is the current local date, and only its MM/DD/YY part is
  // compared.
  EXPECT_EQ(ListedDate({"list", tiny}).substr(0, 8), today);
}

}  // namespace
}  // namespace rore::tools
