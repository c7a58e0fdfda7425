// The settings read and written from the command line: the real binary, run
// without a terminal (standard input from /dev/null, output to files) in a
// temporary directory with an empty PATH.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "program/config_record.h"
#include "program/settings_fields.h"

namespace rore::host {
namespace {

namespace fs = std::filesystem;
using program::ConfigRecord;
using Bytes = std::vector<uint8_t>;

// User and group id the child switches to when the test runs as root, so that file permissions
// apply to it.
constexpr uid_t kNobody = 65534;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The same bytes as a vector, for comparing files the binary wrote.
Bytes ReadBytes(const fs::path& path) {
  const std::string text = ReadText(path);
  return Bytes(text.begin(), text.end());
}

// Truncates any old content, so a shorter record fully replaces a longer file.
void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The 138-byte encoding of a record as a vector, the form in which the tests write and compare
// files.
Bytes Encode(const ConfigRecord& record) {
  const program::ConfigRecordBytes bytes = program::EncodeConfigRecord(record);
  return Bytes(bytes.begin(), bytes.end());
}

// Splits at newlines. A final newline adds no empty entry, so --list's 13 lines give 13 strings.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// exit_code stays -1 when the child did not exit normally, for instance when a signal ended it.
struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// A run of build/rorerovi in a directory of its own.
struct RunOptions {
  std::string locale = "C.UTF-8";
  std::string path_variable;               // PATH
  std::optional<uid_t> user;               // run as this user (when the test is root)
  std::string stdout_to;                   // standard output to this file (a device) instead
  std::string locpath;                     // LOCPATH, for locales made by a test
  int stdout_fd = -1;                      // standard output here instead of a file
  bool ignore_sigpipe = false;             // started with SIGPIPE ignored, as some callers do
};

// Each instance owns a fresh directory with two parts: work, the run's current directory, and
// output, where each run's standard output and error go to numbered files. Start and Finish can be
// called apart, so two runs can overlap.
class Cli {
 public:
  Cli() {
    // mkdtemp replaces the six X characters in place, so the name must be a writable array.
    char name[] = "/tmp/rore-cli-XXXXXX";
    if (::mkdtemp(name) == nullptr) throw std::runtime_error("no temporary directory");
    root_ = name;
    fs::create_directory(dir());
    fs::create_directory(root_ / "output");
  }
  ~Cli() {
    std::error_code ignored;
    // Tests make work read-only. Restoring the owner's permissions first lets remove_all delete
    // its contents, and errors are ignored so the destructor never throws.
    fs::permissions(dir(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
  }
  Cli(const Cli&) = delete;
  Cli& operator=(const Cli&) = delete;

  // The run's current directory.
  fs::path dir() const { return root_ / "work"; }
  // The name the search tries first, in the run's current directory.
  fs::path file() const { return dir() / "TLSET.CFG"; }

  // Starts a run; Finish collects it.
  pid_t Start(const std::vector<std::string>& args, const RunOptions& options = {}) {
    // The run number names the output files, so runs of one Cli, even overlapping ones, never
    // share a file.
    const int n = runs_++;
    const std::string out = (root_ / "output" / ("out" + std::to_string(n))).string();
    const std::string err = (root_ / "output" / ("err" + std::to_string(n))).string();
    // With stdout_to set, output goes to that path (for example /dev/full), and the numbered out
    // file is never made, so Finish reads it as empty.
    const std::string out_to = options.stdout_to.empty() ? out : options.stdout_to;
    // O_CLOEXEC keeps these descriptors out of children forked later. dup2 in the child gives
    // copies on 1 and 2 without the flag, so those survive execve.
    const int out_fd = ::open(out_to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::string workdir = dir().string();
    // The child gets only these variables: PATH as the test chose it, the locale through LC_ALL,
    // and HOME inside the work directory.
    std::vector<std::string> env = {"PATH=" + options.path_variable, "LC_ALL=" + options.locale,
                                    "HOME=" + workdir};
    if (!options.locpath.empty()) env.push_back("LOCPATH=" + options.locpath);
    // argv[0] is the built binary's path, which execve also runs.
    std::vector<std::string> argv = {RORE_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> c_argv;
    for (std::string& a : argv) c_argv.push_back(a.data());
    c_argv.push_back(nullptr);
    std::vector<char*> c_env;
    for (std::string& e : env) c_env.push_back(e.data());
    c_env.push_back(nullptr);

    // Between fork and execve the child wires its streams; standard input comes from /dev/null, so
    // the program has no terminal.
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int null_fd = ::open("/dev/null", O_RDONLY);
      ::dup2(null_fd, STDIN_FILENO);
      ::dup2(options.stdout_fd >= 0 ? options.stdout_fd : out_fd, STDOUT_FILENO);
      ::dup2(err_fd, STDERR_FILENO);
      // An ignored SIGPIPE stays ignored across execve, so a write to a pipe without a reader
      // fails with an error instead of killing the program.
      if (options.ignore_sigpipe) ::signal(SIGPIPE, SIG_IGN);
      // Supplementary groups and the group id are dropped while the process is still root, and the
      // user id last. Exit 126 tells the test the switch failed, and the permission test skips on
      // it.
      if (options.user &&
          (::setgroups(0, nullptr) != 0 || ::setgid(*options.user) != 0 || ::setuid(*options.user) != 0)) {
        ::_exit(126);
      }
      // 126 also means the work directory could not be entered; 127 means execve returned.
      if (::chdir(workdir.c_str()) != 0) ::_exit(126);
      ::execve(c_argv[0], c_argv.data(), c_env.data());
      ::_exit(127);
    }
    ::close(out_fd);
    ::close(err_fd);
    // Output file names are kept by pid so Finish can find them; the out name is kept even when
    // stdout_to sent output elsewhere.
    outputs_[pid] = {out, err};
    return pid;
  }

  // Blocks until that child ends, then reads its captured output. WEXITSTATUS is read only for a
  // normal exit.
  Outcome Finish(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    Outcome outcome;
    if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
    outcome.out = ReadText(outputs_[pid].first);
    outcome.err = ReadText(outputs_[pid].second);
    return outcome;
  }

  Outcome Run(const std::vector<std::string>& args, const RunOptions& options = {}) {
    return Finish(Start(args, options));
  }

  // Every name in the run's directory.
  std::vector<std::string> Listing() const {
    // Sorted, so comparisons do not depend on directory order.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path root_;
  int runs_ = 0;
  // pid to the pair (standard output file, standard error file).
  std::map<pid_t, std::pair<std::string, std::string>> outputs_;
};

// Default options except the locale.
RunOptions Locale(const std::string& locale) {
  RunOptions options;
  options.locale = locale;
  return options;
}

// Default options except PATH.
RunOptions OnPath(const std::string& path_variable) {
  RunOptions options;
  options.path_variable = path_variable;
  return options;
}

// Whether `text` is well-formed UTF-8 (no stray, cut or overlong sequence).
bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<uint8_t>(text[i]);
    // The lead byte sets the length: below 0x80 one byte, C2h to DFh two, E0h to EFh three, F0h to
    // F4h four; anything else, including C0h and C1h, is refused. For example, "\xC3\xA9" passes
    // and "\xC3(" fails at the '('.
    const size_t length = c < 0x80 ? 1 : c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xF0 && c < 0xF5 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      // Each following byte must have the form 10xxxxxx.
      if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// One line on standard error, naming `word`.
void ExpectOneLineNaming(const Outcome& outcome, const std::string& word) {
  // The word must appear, and the only newline must be the last character, so the message is
  // exactly one terminated line.
  EXPECT_NE(outcome.err.find(word), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line: " << outcome.err;
}

ConfigRecord WithEditor(std::string name) {
  ConfigRecord r = program::DefaultConfigRecord();
  r.EditorName = std::move(name);
  return r;
}

TEST(SettingsCliTest, SetChangesOnlyItsFieldAndGetShowsIt) {
  struct Case {
    std::string what;
    ConfigRecord start;
    std::vector<std::string> args;
    std::map<size_t, uint8_t> changed;  // offset -> byte; every other byte stays
    std::string get;                    // then --get this ...
    std::string shows;                  // ... prints this
  };
  const ConfigRecord defaults = program::DefaultConfigRecord();
  // HeaderHighlightColor 70 is the little-endian word 46h 00h at offsets 4 and 5.
  // BlinkWarningColor 64 is stored as 64 + 128 = C0h at offset 2 and shown back as 64; 127 becomes
  // FFh. In PrinterString2, é (UTF-8) becomes 82h, "\\xFF" one FFh byte and "\\\\" one backslash,
  // so the length is 3 and offsets 80 and 81, left over from the default "27 60", become zero.
  const std::vector<Case> cases = {
      {"a colour", defaults, {"--set", "HeaderHighlightColor=70"}, {{4, 0x46}, {5, 0x00}},
       "headerhighlightcolor", "70"},
      {"the blinking row", defaults, {"--set", "BlinkWarningColor=64"}, {{2, 0xC0}},
       "BlinkWarningColor", "64"},
      {"the ends of the range", defaults,
       {"--set=HeaderColor=1", "--set", "helpcolor=127", "--set", "BLINKWARNINGCOLOR=127"},
       {{0, 1}, {14, 127}, {2, 0xFF}}, "HELPCOLOR", "127"},
      {"the editor upper-cased", WithEditor("VI.COM"), {"--set", "EditorName=qe.exe"},
       {{16, 6}, {17, 'Q'}, {18, 'E'}, {20, 'E'}, {21, 'X'}, {22, 'E'}}, "EditorName", "QE.EXE"},
      {"its parameters upper-cased", defaults, {"--set", "EditorParams=/n"},
       {{29, 2}, {30, '/'}, {31, 'N'}}, "EditorParams", "/N"},
      {"a text in the locale, with escapes", defaults,
       {"--set", "PrinterString2=\xC3\xA9\\xFF\\\\"}, {{76, 3}, {77, 0x82}, {78, 0xFF}, {79, '\\'}, {80, 0}, {81, 0}},
       "PrinterString2", "\xC3\xA9\\xFF\\\\"},
      {"a control code the form takes as Ctrl+A", defaults, {"--set", "PrinterString1=\\x01\x02"},
       {{45, 2}, {46, 1}, {47, 2}, {48, 0}, {49, 0}, {50, 0}}, "PrinterString1", "\\x01\\x02"},
      {"four digits, as the form's field holds", defaults, {"--set", "HelpColor=0007"}, {{14, 7}}, "HelpColor", "7"},
      {"the last set of a field wins", defaults,
       {"--set", "ErrorColor=5", "--set", "ErrorColor=6"}, {{6, 6}}, "ErrorColor", "6"},
      {"an empty text", defaults, {"--set", "PrinterString3="}, {{107, 0}, {108, 0}, {109, 0}, {110, 0}, {111, 0}, {112, 0}},
       "PrinterString3", ""},
  };
  // Each case gets its own directory, so it starts from its own record with nothing left from the
  // case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Cli cli;
    const Bytes before = Encode(c.start);
    WriteBytes(cli.file(), before);
    const Outcome set = cli.Run(c.args);
    EXPECT_EQ(set.exit_code, 0) << set.err;
    // A successful set prints nothing on either stream.
    EXPECT_EQ(set.out + set.err, "");
    Bytes expected = before;
    // Only the listed offsets may change; every other byte must equal the starting file.
    for (const auto& [at, byte] : c.changed) expected[at] = byte;
    EXPECT_EQ(ReadBytes(cli.file()), expected);
    const Outcome get = cli.Run({"--get", c.get});
    EXPECT_EQ(get.exit_code, 0) << get.err;
    // --get prints the value as one line, and the field name matches in any case.
    EXPECT_EQ(get.out, c.shows + "\n");
    // Only the settings file remains; a save that staged bytes in another file must have renamed
    // or removed it.
    EXPECT_EQ(cli.Listing(), std::vector<std::string>{"TLSET.CFG"}) << "no temporary file is left";
  }
}

TEST(SettingsCliTest, ARefusedValueNamesTheFieldAndWritesNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string named;
    int exit_code = 65;  // 64 for a field name not known
  };
  // Refusals cover the range (65584 would wrap to 48 as a 16-bit word and is still refused), the
  // digit count, the slot length (13 letters for 12, 31 for 30), and codes the line editor cannot
  // store. Those are named by hex code and 1-based position: in "27\\x0A" the escape is the third
  // character.
  const std::vector<Case> cases = {
      {{"--set", "HeaderColor=200"}, "HeaderColor"},
      {{"--set", "HeaderColor=00007"}, "at most 4 digits"},  // more than the form's field holds
      {{"--set", "HeaderColor=0"}, "HeaderColor"},
      {{"--set", "HeaderColor=abc"}, "HeaderColor"},
      {{"--set", "HeaderColor= 5"}, "HeaderColor"},
      {{"--set", "HeaderColor=65584"}, "HeaderColor"},  // 48 + 65536
      {{"--set", "EditorName=ABCDEFGHI.EXE"}, "EditorName"},
      {{"--set", "PrinterString1=" + std::string(31, '1')}, "PrinterString1"},
      {{"--set", "NoSuchField=1"}, "NoSuchField", 64},
      {{"--get", "NoSuchField"}, "NoSuchField", 64},
      // Codes the form's line editor cannot store, written raw or escaped.
      {{"--set", "PrinterString1=27\\x0A"}, "0Ah at character 3"},
      {{"--set", "PrinterString1=27\n60"}, "0Ah at character 3"},
      {{"--set", "EditorParams=\t"}, "09h at character 1"},
      {{"--set", "EditorName=A\x1B[2J"}, "1Bh at character 2"},
      {{"--set", "EditorName=\\x00"}, "00h at character 1"},
      {{"--set", "PrinterString3=\\x0D"}, "PrinterString3"},
      {{"--set", "PrinterString3=\\x08\\x7F"}, "PrinterString3"},
      {{"--set", "EditorName=\xE2\x82\xAC"}, "EditorName"},  // the euro sign: not in the code page
      {{"--set", "EditorName=\xC3"}, "EditorName"},          // not UTF-8
      {{"--set", "EditorName=a\\q"}, "EditorName"},
      {{"--set", "EditorName=a\\x4"}, "EditorName"},
      // All or nothing: a good value before a refused one is not written either.
      {{"--set", "HelpColor=5", "--set", "ErrorColor=128"}, "ErrorColor"},
      {{"--reset", "--set", "HelpColor=5", "--set", "Nope=1"}, "Nope", 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Cli cli;
    // HelpColor 99 makes the file differ from the defaults, so a --reset that still wrote in the
    // last case would show in the byte comparison.
    ConfigRecord start = program::DefaultConfigRecord();
    start.HelpColor = 99;
    const Bytes before = Encode(start);
    WriteBytes(cli.file(), before);
    const Outcome outcome = cli.Run(c.args);
    EXPECT_EQ(outcome.exit_code, c.exit_code);
    EXPECT_EQ(outcome.out, "");
    // One line on standard error names the refusal, and the file keeps every byte.
    ExpectOneLineNaming(outcome, c.named);
    EXPECT_EQ(ReadBytes(cli.file()), before);
  }
}

// A record the form never writes: colours out of its range, BlinkWarningColor
// without the blink bit, lower case where the form upper-cases, control
// codes, a backslash, spaces at the ends, and every code from 80h to FFh.
ConfigRecord OddRecord() {
  // Default-constructed rather than DefaultConfigRecord, with most fields set to values the form
  // would not produce.
  ConfigRecord r;
  r.HeaderColor = 200;
  r.BlinkWarningColor = 0x30;
  r.HeaderHighlightColor = 0;
  r.ErrorColor = 0xFFFF;
  r.NormalTextColor = 128;
  r.MessageColor = 1;
  r.FoundTextColor = 127;
  r.HelpColor = 0x7F80;
  // The explicit length keeps the NUL byte inside the name: 7 characters.
  r.EditorName = std::string("qe\0.exe", 7);
  r.EditorParams = " \\x41 \t ";
  r.PrinterString3 = "\x01\x1B\x7F\xFF\x0D\x0A\\\x82";
  for (int code = 0x80; code < 0xA0; ++code) r.PrinterString1 += static_cast<char>(code - 2);
  // Codes E2h to FFh are 30 characters, exactly PrinterString2's slot.
  for (int code = 0xE2; code < 0x100; ++code) r.PrinterString2 += static_cast<char>(code);
  return r;
}

// Unusual values the form does write: the bounds, a blinking 127, long texts,
// accented letters, a backslash, a control code.
ConfigRecord FormRecord() {
  ConfigRecord r = program::DefaultConfigRecord();
  r.HeaderColor = 1;
  r.BlinkWarningColor = 255;
  r.HelpColor = 127;
  r.EditorName = "\x80\x9A\\EDIT.EXE";
  r.EditorParams = "/A=\x01 -B \x84\xE1";
  r.PrinterString1 = std::string(30, '9');
  r.PrinterString2 = "27 64 \x9C \xAB";
  r.PrinterString3 = "";
  return r;
}

TEST(SettingsCliTest, ListFedBackToSetLeavesTheRecordAlone) {
  struct Case {
    std::string what;
    ConfigRecord record;
  };
  const std::vector<Case> cases = {{"the defaults", program::DefaultConfigRecord()},
                                   {"odd values", OddRecord()},
                                   {"the form's values", FormRecord()}};
  for (const Case& c : cases) {
    // Each record is run in both locales: under UTF-8 texts may show as characters, while under C
    // every byte of 80h or above must be escaped.
    for (const std::string locale : {"C.UTF-8", "C"}) {
      SCOPED_TRACE(c.what + " in " + locale);
      Cli cli;
      const Bytes before = Encode(c.record);
      WriteBytes(cli.file(), before);
      const Outcome list = cli.Run({"--list"}, Locale(locale));
      ASSERT_EQ(list.exit_code, 0) << list.err;
      const std::vector<std::string> lines = Lines(list.out);
      // One line per field: 13 fields.
      ASSERT_EQ(lines.size(), 13u) << list.out;
      std::vector<std::string> all;
      for (const std::string& line : lines) {
        // Each line is set alone, then all lines in one run; neither may change a byte, so --list
        // must escape every byte --set needs to rebuild the record, odd values included.
        const Outcome set = cli.Run({"--set", line}, Locale(locale));
        EXPECT_EQ(set.exit_code, 0) << line << ": " << set.err;
        all.insert(all.end(), {"--set", line});
      }
      EXPECT_EQ(ReadBytes(cli.file()), before);
      const Outcome together = cli.Run(all, Locale(locale));
      EXPECT_EQ(together.exit_code, 0) << together.err;
      EXPECT_EQ(ReadBytes(cli.file()), before);
      if (locale == "C") {
        for (const char ch : list.out) EXPECT_LT(static_cast<uint8_t>(ch), 0x80) << "ASCII only";
      }
    }
  }

  // What the form writes can be listed on one machine and set on another.
  for (const std::string locale : {"C.UTF-8", "C"}) {
    SCOPED_TRACE(locale);
    // Listed in one directory and set into a defaults file in another, the form's values reproduce
    // the record exactly.
    Cli from;
    Cli to;
    WriteBytes(from.file(), Encode(FormRecord()));
    WriteBytes(to.file(), Encode(program::DefaultConfigRecord()));
    std::vector<std::string> sets;
    for (const std::string& line : Lines(from.Run({"--list"}, Locale(locale)).out)) {
      sets.insert(sets.end(), {"--set", line});
    }
    const Outcome set = to.Run(sets, Locale(locale));
    EXPECT_EQ(set.exit_code, 0) << set.err;
    EXPECT_EQ(ReadBytes(to.file()), Encode(FormRecord()));
  }

  // Values the form cannot write are taken back only by the file that holds
  // them: on another file the first is refused, and nothing is written.
  Cli from;
  Cli to;
  WriteBytes(from.file(), Encode(OddRecord()));
  const Bytes before = Encode(program::DefaultConfigRecord());
  WriteBytes(to.file(), before);
  std::vector<std::string> sets;
  for (const std::string& line : Lines(from.Run({"--list"}).out)) sets.insert(sets.end(), {"--set", line});
  // HeaderColor is the first listed line and 200 is above 127, so it is the refusal named. Because
  // nothing is written unless every set passes, the defaults file stays as it was.
  const Outcome set = to.Run(sets);
  EXPECT_EQ(set.exit_code, 65);
  ExpectOneLineNaming(set, "HeaderColor takes a colour number from 1 to 127");
  EXPECT_EQ(ReadBytes(to.file()), before);
}

TEST(SettingsCliTest, ListShowsValuesAsTheFormDoes) {
  Cli cli;
  WriteBytes(cli.file(), Encode(OddRecord()));
  const Outcome list = cli.Run({"--list"});
  ASSERT_EQ(list.exit_code, 0) << list.err;
  const std::vector<std::string> lines = Lines(list.out);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "HeaderColor=200");
  // 30h is 48, and 48 - 128 = -80, which as an unsigned 16-bit number is 65536 - 80 = 65456.
  EXPECT_EQ(lines[1], "BlinkWarningColor=65456") << "0x30 - 128, as the form computes it";
  EXPECT_EQ(lines[3], "ErrorColor=65535");
  EXPECT_EQ(lines[8], "EditorName=qe\\x00.exe");
  // Spaces at either end are escaped as \x20 so they survive; the inner space stays raw, the
  // backslash is doubled and the tab becomes \x09.
  EXPECT_EQ(lines[9], "EditorParams=\\x20\\\\x41 \\x09\\x20");
  // Control codes, 7Fh and FFh are escaped in upper-case hex; 82h shows as é in UTF-8 under the
  // default C.UTF-8 locale.
  EXPECT_EQ(lines[12], "PrinterString3=\\x01\\x1B\\x7F\\xFF\\x0D\\x0A\\\\\xC3\xA9");
}

// A small JSON reader for one object of strings and whole numbers, to check
// that the output is JSON and what it holds (strings as UTF-8).
class JsonObject {
 public:
  // Parses in the constructor. A value is kept as text: strings decoded to UTF-8, numbers as their
  // digits, with order() giving keys as written. Malformed input, a repeated key or text after the
  // object throws std::runtime_error.
  explicit JsonObject(std::string text) : text_(std::move(text)) {
    Space();
    Expect('{');
    Space();
    if (Peek() == '}') {
      ++at_;
    } else {
      for (;;) {
        Space();
        const std::string key = String();
        Space();
        Expect(':');
        Space();
        if (values_.count(key) != 0) throw std::runtime_error("duplicate key " + key);
        // A value starting with a quote is a string; anything else must be a whole number.
        values_[key] = Peek() == '"' ? String() : Number();
        order_.push_back(key);
        Space();
        if (Peek() == ',') {
          ++at_;
          continue;
        }
        Expect('}');
        break;
      }
    }
    Space();
    if (at_ != text_.size()) throw std::runtime_error("text after the object");
  }
  const std::map<std::string, std::string>& values() const { return values_; }
  const std::vector<std::string>& order() const { return order_; }

 private:
  // Returns '\0' past the end; String tells that apart from a real NUL by the position.
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void Expect(char c) {
    if (Peek() != c) throw std::runtime_error(std::string("expected ") + c + " at " + std::to_string(at_));
    ++at_;
  }
  void Space() {
    while (Peek() == ' ' || Peek() == '\n' || Peek() == '\t' || Peek() == '\r') ++at_;
  }
  // Digits only: no sign, fraction or exponent.
  std::string Number() {
    const size_t start = at_;
    while (Peek() >= '0' && Peek() <= '9') ++at_;
    if (at_ == start) throw std::runtime_error("no value at " + std::to_string(at_));
    return text_.substr(start, at_ - start);
  }
  std::string String() {
    Expect('"');
    std::string out;
    for (;;) {
      const auto c = static_cast<unsigned char>(Peek());
      if (c == '\0' && at_ >= text_.size()) throw std::runtime_error("unterminated string");
      ++at_;
      if (c == '"') return out;
      // JSON forbids raw control characters in strings; they must arrive escaped.
      if (c < 0x20) throw std::runtime_error("raw control character in a string");
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      const char e = Peek();
      ++at_;
      // The two strings line up by position, so the index found maps each escape letter to its
      // character, for example 'n' to a newline.
      const std::string simple = "\"\\/bfnrt";
      const std::string meant = "\"\\/\b\f\n\r\t";
      if (simple.find(e) != std::string::npos) {
        out += meant[simple.find(e)];
      } else if (e == 'u') {
        const unsigned cp = static_cast<unsigned>(std::stoul(text_.substr(at_, 4), nullptr, 16));
        at_ += 4;
        if (cp < 0x80) {
          out += static_cast<char>(cp);
        } else if (cp < 0x800) {
          out += static_cast<char>(0xC0 | (cp >> 6));
          out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
          out += static_cast<char>(0xE0 | (cp >> 12));
          out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
          out += static_cast<char>(0x80 | (cp & 0x3F));
        }
      } else {
        throw std::runtime_error("bad escape");
      }
    }
  }

  std::string text_;
  // Read position in text_.
  size_t at_ = 0;
  std::map<std::string, std::string> values_;
  std::vector<std::string> order_;
};

TEST(SettingsCliTest, JsonHoldsTheThirteenFields) {
  const std::vector<std::string> names = {
      "HeaderColor",    "BlinkWarningColor", "HeaderHighlightColor", "ErrorColor",     "NormalTextColor",
      "MessageColor",   "FoundTextColor",    "HelpColor",            "EditorName",     "EditorParams",
      "PrinterString1", "PrinterString2",    "PrinterString3"};
  for (const std::string locale : {"C.UTF-8", "C"}) {
    SCOPED_TRACE(locale);
    Cli cli;
    WriteBytes(cli.file(), Encode(OddRecord()));
    const Outcome json = cli.Run({"--list", "--json"}, Locale(locale));
    ASSERT_EQ(json.exit_code, 0) << json.err;
    // Held in an optional so a parse failure can be reported together with the output instead of
    // ending the test with an exception.
    std::optional<JsonObject> object;
    try {
      object.emplace(json.out);
    } catch (const std::exception& e) {
      FAIL() << e.what() << "\n" << json.out;
    }
    // The keys must come in the record's order.
    EXPECT_EQ(object->order(), names);
    const auto& v = object->values();
    EXPECT_EQ(v.at("HeaderColor"), "200");
    EXPECT_EQ(v.at("BlinkWarningColor"), "65456");
    // The NUL inside the name must survive into the JSON and back.
    EXPECT_EQ(v.at("EditorName"), std::string("qe\0.exe", 7));
    // The JSON holds the text itself, without --list's \x escapes.
    EXPECT_EQ(v.at("EditorParams"), " \\x41 \t ");
    // Code page bytes map to Unicode in both locales: FFh becomes U+00A0 (C2h A0h) and 82h becomes
    // é, while control codes keep their values.
    EXPECT_EQ(v.at("PrinterString3"), "\x01\x1B\x7F\xC2\xA0\r\n\\\xC3\xA9");
    EXPECT_EQ(v.at("PrinterString2").substr(0, 6), "\xCE\x93\xCF\x80\xCE\xA3") << "code E2h: capital gamma";
  }
}

TEST(SettingsCliTest, FileErrorsEndWithTheDosErrorNumber) {
  struct Case {
    std::string what;
    std::vector<std::string> args;
    int exit_code;
    std::string says;
  };
  // The DOS error numbers 2, 3, 5 and 100 become the exit code. With PATH empty, the search
  // message says no other directory was tried. A --reset only writes, so its failures read
  // "Configuration not saved".
  const std::vector<Case> cases = {
      {"a missing file", {"--file", "none.cfg", "--list"}, 2,
       "Runtime error 2: file not found reading none.cfg"},
      {"a missing file to set", {"--file", "none.cfg", "--set", "HelpColor=5"}, 2,
       "Runtime error 2: file not found writing none.cfg"},
      {"no file on the search", {"--get", "HelpColor"}, 2,
       "Runtime error 2: file not found reading TLSET.CFG (looked in the current directory; PATH names no other)"},
      {"a missing directory", {"--file", "no/such/TLSET.CFG", "--get", "HelpColor"}, 3,
       "Runtime error 3: path not found reading no/such/TLSET.CFG"},
      {"a directory", {"--file", ".", "--list"}, 5, "Runtime error 5: file access denied reading ."},
      {"a short file", {"--file", "short.cfg", "--get", "HelpColor"}, 100,
       "Runtime error 100: disk read error reading short.cfg (the file is 100 bytes; a settings file is 138)"},
      {"a short file to set", {"--file", "short.cfg", "--set", "HelpColor=5"}, 100,
       "Runtime error 100: disk read error writing short.cfg (the file is 100 bytes; a settings file is 138; "
       "--reset writes the defaults over it)"},
      {"a missing directory to reset", {"--file", "no/such/TLSET.CFG", "--reset"}, 3,
       "Configuration not saved: path not found writing no/such/TLSET.CFG"},
      {"a directory to reset", {"--file", ".", "--reset"}, 5,
       "Configuration not saved: file access denied writing ."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Cli cli;
    // Every case gets the 100-byte short.cfg. The checks below show that no run changed it or made
    // any file, TLSET.CFG included.
    const Bytes short_file(100, 0x30);
    WriteBytes(cli.dir() / "short.cfg", short_file);
    const Outcome outcome = cli.Run(c.args);
    EXPECT_EQ(outcome.exit_code, c.exit_code);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, c.says + "\n");
    EXPECT_EQ(ReadBytes(cli.dir() / "short.cfg"), short_file);
    EXPECT_EQ(cli.Listing(), std::vector<std::string>{"short.cfg"});
  }
}

// Scripts tell failures apart by the exit code: 64 a command line not
// understood, 65 a value refused, else the DOS error number of the file.
TEST(SettingsCliTest, EachFailureHasItsOwnExitCode) {
  struct Case {
    std::string what;
    std::vector<std::string> args;
    int exit_code;
    std::string stdout_to;
  };
  // /dev/full as standard output makes --list fail with 101 after a successful read. "sub" is a
  // directory, so reading it is refused with 5.
  const std::vector<Case> cases = {
      {"done", {"--get", "HelpColor"}, 0, ""},
      {"an unknown option", {"--lsit"}, 64, ""},
      {"an option given twice", {"--list", "--list"}, 64, ""},
      {"the window with --list", {"--list", "--window"}, 64, ""},
      {"a screenshot with --set", {"--set", "HelpColor=5", "--screenshot", "a.png"}, 64, ""},
      {"a field not known", {"--get", "Colour"}, 64, ""},
      {"a value refused", {"--set", "HelpColor=128"}, 65, ""},
      {"file not found", {"--file", "none.cfg", "--get", "HelpColor"}, 2, ""},
      {"path not found", {"--file", "no/TLSET.CFG", "--list"}, 3, ""},
      {"access denied", {"--file", "sub", "--list"}, 5, ""},
      {"disk read error", {"--file", "short.cfg", "--list"}, 100, ""},
      {"disk write error", {"--list"}, 101, "/dev/full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case uses a fresh directory holding TLSET.CFG, short.cfg and sub, so the listing after
    // the run shows anything added or removed.
    Cli cli;
    const Bytes before = Encode(program::DefaultConfigRecord());
    WriteBytes(cli.file(), before);
    WriteBytes(cli.dir() / "short.cfg", Bytes(100, 0x30));
    fs::create_directory(cli.dir() / "sub");
    RunOptions options;
    options.stdout_to = c.stdout_to;
    const Outcome outcome = cli.Run(c.args, options);
    EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.err;
    // A failure prints nothing on standard output and exactly one line on standard error.
    if (c.exit_code != 0) {
      EXPECT_EQ(outcome.out, "");
      EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line: " << outcome.err;
    }
    EXPECT_EQ(ReadBytes(cli.file()), before);
    EXPECT_EQ(cli.Listing(), (std::vector<std::string>{"TLSET.CFG", "short.cfg", "sub"}));
  }
}

TEST(SettingsCliTest, HelpAndVersionWinWhereverTheyStand) {
  struct Case {
    std::vector<std::string> args;
    std::string starts;
  };
  // Help or version wins over unknown options, refused values, options given twice and mixed modes
  // on either side of it.
  const std::vector<Case> cases = {
      {{"--help", "--list"}, "usage: rorerovi"},
      {{"--list", "-h"}, "usage: rorerovi"},
      {{"--reset", "--help"}, "usage: rorerovi"},
      {{"--set", "HelpColor=999", "--set", "Nope=1", "--help"}, "usage: rorerovi"},
      {{"--window", "--get", "HelpColor", "-h", "--json"}, "usage: rorerovi"},
      {{"--lsit", "--version"}, "rorerovi "},
      {{"--file", "a", "--file", "b", "--version", "--where"}, "rorerovi "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Cli cli;
    const Bytes before = Encode(OddRecord());
    WriteBytes(cli.file(), before);
    const Outcome outcome = cli.Run(c.args);
    EXPECT_EQ(outcome.exit_code, 0);
    // rfind from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(outcome.out.rfind(c.starts, 0), 0u) << outcome.out;
    EXPECT_EQ(outcome.err, "");
    // The file holds OddRecord, and its bytes stay, so nothing else ran.
    EXPECT_EQ(ReadBytes(cli.file()), before) << "nothing else is done";
  }

  // Help or the version that cannot be written is a failure, said on standard error.
  for (const std::string option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    Cli cli;
    RunOptions full;
    // /dev/full refuses every write. This failure's message starts with the program's name, unlike
    // the standard-output failures of --list and --get.
    full.stdout_to = "/dev/full";
    const Outcome outcome = cli.Run({option}, full);
    EXPECT_EQ(outcome.exit_code, 101);
    EXPECT_EQ(outcome.err, "rorerovi: Runtime error 101: disk write error writing standard output\n");
  }
}

TEST(SettingsCliTest, AMissingFileSaysWhereTheSearchLooked) {
  Cli cli;
  const std::string bin = (cli.dir() / "bin").string();
  fs::create_directory(bin);
  // Each directory once, the current one (an empty entry) not again, the first four by name.
  const Outcome outcome = cli.Run({"--list"}, OnPath("/nonexistent:" + bin + "::/a:/nonexistent:/b:/c:/d"));
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_EQ(outcome.err, "Runtime error 2: file not found reading TLSET.CFG (looked in the current directory and on PATH in "
                         "/nonexistent, " + bin + ", /a, /b and 2 more)\n");

  const Outcome two = cli.Run({"--get", "HelpColor"}, OnPath("/a:/b"));
  // With two entries, they are joined by "and".
  EXPECT_EQ(two.err, "Runtime error 2: file not found reading TLSET.CFG (looked in the current directory and on PATH in "
                     "/a and /b)\n");
  // Failed searches create nothing; only the test's bin remains.
  EXPECT_EQ(cli.Listing(), std::vector<std::string>{"bin"});
}

// --reset needs nothing of the old file: one too short, empty or too long
// gets the defaults, through the same save as any other change.
TEST(SettingsCliTest, ResetRepairsADamagedFile) {
  struct Case {
    std::string what;
    Bytes bytes;
  };
  // 300 bytes: a record followed by 162 'x' bytes.
  Bytes long_file = Encode(OddRecord());
  long_file.resize(300, 'x');
  const std::vector<Case> cases = {
      {"100 bytes", Bytes(100, 0x30)},
      {"empty", Bytes()},
      {"one byte short", Bytes(137, 0xFF)},
      {"longer than a record", long_file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Cli cli;
    WriteBytes(cli.file(), c.bytes);
    const Outcome reset = cli.Run({"--reset"});
    EXPECT_EQ(reset.exit_code, 0) << reset.err;
    EXPECT_EQ(reset.out + reset.err, "");
    // The reset writes exactly one default record, so the 300-byte file shrinks to 138 bytes.
    EXPECT_EQ(ReadBytes(cli.file()), Encode(program::DefaultConfigRecord()));
    EXPECT_EQ(cli.Listing(), std::vector<std::string>{"TLSET.CFG"}) << "no temporary file is left";
    EXPECT_EQ(cli.Run({"--get", "EditorName"}).out, "QE.EXE\n");
  }
}

// A name that is not text in the locale reaches standard error escaped, as
// every argument a message quotes does.
TEST(SettingsCliTest, AFieldNameThatIsNotTextIsShownEscaped) {
  struct Case {
    std::vector<std::string> args;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {{"--get", "Help\xFF" "Color"}, "\"Help\\xffColor\""},
      {{"--set", "Help\xFF=5"}, "\"Help\\xff\""},
      {{"--set", "\xC3(\x1B[2J\x9B" "=1"}, "\"\\xc3(\\x1b[2J\\x9b\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Cli cli;
    WriteBytes(cli.file(), Encode(program::DefaultConfigRecord()));
    const Outcome outcome = cli.Run(c.args);
    EXPECT_EQ(outcome.exit_code, 64);
    EXPECT_TRUE(IsUtf8(outcome.err)) << outcome.err;
    ExpectOneLineNaming(outcome, c.shown + " is not a field");
  }

  // Outside a UTF-8 locale even a well-formed UTF-8 name is escaped.
  Cli cli;
  WriteBytes(cli.file(), Encode(program::DefaultConfigRecord()));
  // Under C, é's two bytes C3h A9h are escaped one by one.
  const Outcome outcome = cli.Run({"--get", "caf\xC3\xA9"}, Locale("C"));
  EXPECT_EQ(outcome.exit_code, 64);
  ExpectOneLineNaming(outcome, "\"caf\\xc3\\xa9\" is not a field");
}

TEST(SettingsCliTest, ResetWritesTheDefaultsWhereverTheFileIs) {
  Cli cli;
  fs::create_directory(cli.dir() / "sub");
  // A --file name that does not exist, in an existing directory, is created by --reset.
  const Outcome made = cli.Run({"--file", "sub/new.cfg", "--reset"});
  EXPECT_EQ(made.exit_code, 0) << made.err;
  EXPECT_EQ(ReadBytes(cli.dir() / "sub/new.cfg"), Encode(program::DefaultConfigRecord()));

  // Found on PATH: replaced there, and nothing made in the current directory.
  WriteBytes(cli.dir() / "sub/TLSET.CFG", Encode(OddRecord()));
  const RunOptions on_path = OnPath((cli.dir() / "sub").string());
  // --reset then --set give the defaults with HelpColor 5, written over the OddRecord file found
  // on PATH.
  const Outcome reset = cli.Run({"--reset", "--set", "HelpColor=5"}, on_path);
  EXPECT_EQ(reset.exit_code, 0) << reset.err;
  ConfigRecord expected = program::DefaultConfigRecord();
  expected.HelpColor = 5;
  EXPECT_EQ(ReadBytes(cli.dir() / "sub/TLSET.CFG"), Encode(expected));
  // Only sub is in work, so nothing was made in the current directory.
  EXPECT_EQ(cli.Listing(), std::vector<std::string>{"sub"});

  // No file anywhere: made in the current directory.
  const Outcome here = cli.Run({"--reset"});
  EXPECT_EQ(here.exit_code, 0) << here.err;
  EXPECT_EQ(ReadBytes(cli.file()), Encode(program::DefaultConfigRecord()));
}

TEST(SettingsCliTest, WhereNamesTheFileTheSearchFindsOrASaveWouldMake) {
  Cli cli;
  const std::string dir = cli.dir().string();
  fs::create_directory(cli.dir() / "bin");
  // With no file, --where prints the absolute path a save would create in the current directory.
  EXPECT_EQ(cli.Run({"--where"}).out, dir + "/TLSET.CFG\n") << "none: made here";
  WriteBytes(cli.dir() / "bin/tlset.cfg", Encode(OddRecord()));
  // The first PATH entry does not exist; the second holds the file in lower case.
  const RunOptions on_path = OnPath("/nonexistent:" + dir + "/bin");
  EXPECT_EQ(cli.Run({"--where"}, on_path).out, dir + "/bin/tlset.cfg\n") << "found on PATH";
  EXPECT_EQ(cli.Run({"--get", "HeaderColor"}, on_path).out, "200\n") << "and read there";
  WriteBytes(cli.file(), Encode(program::DefaultConfigRecord()));
  EXPECT_EQ(cli.Run({"--where"}, on_path).out, dir + "/TLSET.CFG\n") << "the current directory first";
  // The named path is made absolute and normalised: bin/../x.cfg becomes <dir>/x.cfg, although
  // x.cfg does not exist.
  EXPECT_EQ(cli.Run({"--file", "bin/../x.cfg", "--where"}, on_path).out, dir + "/x.cfg\n");

  // A directory is no settings file, whether named or found under the name.
  const Outcome named = cli.Run({"--file", "bin", "--where"});
  EXPECT_EQ(named.exit_code, 5);
  EXPECT_EQ(named.out, "");
  // The message gives the absolute path and says why. Unlike the form's search, which passes over
  // a directory named TLSET.CFG, --where reports it as error 5.
  EXPECT_EQ(named.err, "Runtime error 5: file access denied reading " + dir + "/bin (a directory, not a settings file)\n");
  fs::remove(cli.file());
  fs::create_directory(cli.file());
  const Outcome found = cli.Run({"--where"});
  EXPECT_EQ(found.exit_code, 5);
  EXPECT_EQ(found.err, "Runtime error 5: file access denied reading " + dir +
                           "/TLSET.CFG (a directory, not a settings file)\n");
}

// A file the user may write is saved in place even where the directory is
// not theirs to write; a read-only file is refused and left byte for byte.
TEST(SettingsCliTest, ASaveNeedsAWritableFileNotAWritableDirectory) {
  struct Case {
    const char* what;
    fs::perms file_mode;
    int exit_code;
    std::string reason;
  };
  const fs::perms read_write = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read;
  const fs::perms read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const Case cases[] = {
      {"a writable file", read_write, 0, ""},
      {"a read-only file", read_only, 5, " (the file is read-only)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Cli cli;
    const Bytes before = Encode(program::DefaultConfigRecord());
    WriteBytes(cli.file(), before);
    RunOptions options;
    if (::geteuid() == 0) {
      // Root writes into any directory: run as an ordinary user instead.
      fs::permissions(cli.dir().parent_path(), fs::perms::others_exec, fs::perm_options::add);
      ASSERT_EQ(::chown(cli.dir().c_str(), kNobody, kNobody), 0);
      ASSERT_EQ(::chown(cli.file().c_str(), kNobody, kNobody), 0);
      options.user = kNobody;
    }
    fs::permissions(cli.file(), c.file_mode);
    // work becomes read-and-search only for everyone, so no new file can be made beside TLSET.CFG.
    // A save that succeeds must therefore write the file in place.
    fs::permissions(cli.dir(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const Outcome get = cli.Run({"--file", cli.file().string(), "--get", "HelpColor"}, options);
    // 126 comes from a child that could not switch user or enter work.
    if (get.exit_code == 126) GTEST_SKIP() << "cannot run as another user here";
    // 23 is the default HelpColor, which shows the file is readable as that user.
    ASSERT_EQ(get.out, "23\n") << get.err;

    const Outcome set = cli.Run({"--file", cli.file().string(), "--set", "HelpColor=5"}, options);
    EXPECT_EQ(set.exit_code, c.exit_code);
    EXPECT_EQ(set.out, "");
    if (c.exit_code == 0) {
      EXPECT_EQ(cli.Run({"--file", cli.file().string(), "--get", "HelpColor"}, options).out, "5\n");
    } else {
      EXPECT_EQ(set.err, "Configuration not saved: file access denied writing " + cli.file().string() +
                             c.reason + "\n");
      EXPECT_EQ(ReadBytes(cli.file()), before);
    }
    // The file's mode is unchanged after the attempt, whether it succeeded or not.
    EXPECT_EQ(fs::status(cli.file()).permissions(), c.file_mode);
    EXPECT_EQ(cli.Listing(), std::vector<std::string>{"TLSET.CFG"});
  }
}

// Texts in a single-byte locale convert with the program's own tables, so
// the static build takes and shows them whether or not its C library can
// load the charset. The locales are made here with localedef.
TEST(SettingsCliTest, TextsInSingleByteLocalesConvertToCodePage437) {
  struct Case {
    std::string locale, source, charmap;
    std::string typed;   // in the locale's charset
    std::string stored;  // code page 437
    std::string shown;   // --get's line
  };
  // Latin-1 E9h (é) is stored as 82h and shown back as E9h. Latin-9 BDh has no code page 437
  // counterpart, so that set is refused; an empty `shown` marks a refusal. Under KOI8-R, --get
  // shows the stored F8h as an escape.
  const Case cases[] = {
      {"en_US.ISO-8859-1", "en_US", "ISO-8859-1", "\xE9T\xE9", "\x82T\x82", "\xE9T\xE9"},
      {"en_US.ISO-8859-15", "en_US", "ISO-8859-15", "\xBD", "", ""},  // BDh is œ in Latin-9: not in code page 437
      {"en_US.ISO-8859-15", "en_US", "ISO-8859-15", "\xDF\xE4", "\xE1\x84", "\xDF\xE4"},
      {"ru_RU.KOI8-R", "ru_RU", "KOI8-R", "\xA0\x9C", "\xCD\xF8", "\xA0\\xF8"},  // ═°; 9Ch is not sent
  };
  Cli locales;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale + " " + ::testing::PrintToString(c.typed));
    const fs::path made = locales.dir() / c.locale;
    // Locales are made once in `locales`' directory and reused; Latin-9 serves two cases.
    if (!fs::exists(made / "LC_CTYPE")) {
      const std::string command = "localedef -i " + c.source + " -f " + c.charmap + " " + made.string() + " 2>/dev/null";
      // The test skips only when localedef failed and left no LC_CTYPE behind.
      if (std::system(command.c_str()) != 0 && !fs::exists(made / "LC_CTYPE"))
        GTEST_SKIP() << "localedef cannot make " << c.locale << " here";
    }
    RunOptions options = Locale(c.locale);
    // LOCPATH lets the binary find the locales made here.
    options.locpath = locales.dir().string();
    Cli cli;
    WriteBytes(cli.file(), Encode(program::DefaultConfigRecord()));
    const Outcome set = cli.Run({"--set", "EditorName=" + c.typed}, options);
    if (c.shown.empty()) {
      EXPECT_EQ(set.exit_code, 65) << "refused: " << set.err;
      continue;
    }
    ASSERT_EQ(set.exit_code, 0) << set.err;
    const Outcome get = cli.Run({"--get", "EditorName"}, options);
    EXPECT_EQ(get.out, c.shown + "\n");
    const Bytes saved = ReadBytes(cli.file());
    // EditorName's length byte is at offset 16 and its text starts at 17. For example, "\xE9T\xE9"
    // must store 03h 82h 'T' 82h.
    ASSERT_GT(saved.size(), 17 + c.stored.size());
    EXPECT_EQ(std::string(saved.begin() + 16, saved.begin() + 17 + static_cast<std::ptrdiff_t>(c.stored.size())),
              static_cast<char>(c.stored.size()) + c.stored);
  }
}

// Output that cannot be written (a full device, a pipe nobody reads) is a
// failure with a line on standard error, never a quiet exit 0.
TEST(SettingsCliTest, OutputThatCannotBeWrittenIsAFailure) {
  Cli cli;
  WriteBytes(cli.file(), Encode(program::DefaultConfigRecord()));
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  ::close(pipe_fds[0]);
  struct Case {
    std::string name;
    RunOptions options;
  };
  RunOptions to_full;
  to_full.stdout_fd = full;
  RunOptions to_closed_pipe;
  to_closed_pipe.stdout_fd = pipe_fds[1];
  // With SIGPIPE ignored, the write fails with an error the program must report, rather than the
  // signal ending it silently.
  to_closed_pipe.ignore_sigpipe = true;
  for (const Case& c : {Case{"a full device", to_full}, Case{"a closed pipe", to_closed_pipe}}) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--list"}, {"--get", "HelpColor"}}) {
      SCOPED_TRACE(c.name + ", " + args[0]);
      const Outcome outcome = cli.Run(args, c.options);
      // --list and --get fail the same way, and this message carries no program-name prefix.
      EXPECT_EQ(outcome.exit_code, 101);
      EXPECT_EQ(outcome.err, "Runtime error 101: disk write error writing standard output\n");
    }
  }
  ::close(full);
  ::close(pipe_fds[1]);
}

// Two runs that change the file at once. Each loads the record, changes it and
// saves it whole: the file afterwards is whole and holds the last save, which
// carries its own run's fields. A save that merges the changed fields onto the
// file as it is then keeps the other run's change too; one that does not
// leaves the other run's field as it was. Nothing else may change.
TEST(SettingsCliTest, TwoRunsAtOnceLeaveOneWholeRecord) {
  Cli cli;
  const ConfigRecord start = program::DefaultConfigRecord();
  const Bytes before = Encode(start);
  ConfigRecord a = start;  // what run A changes: two shared fields and one of its own
  a.HeaderColor = 5;
  a.EditorName = "AAAA.EXE";
  a.ErrorColor = 7;
  ConfigRecord b = start;
  b.HeaderColor = 6;
  b.EditorName = "BBBBBBBB.COM";
  b.HelpColor = 8;
  // Twenty rounds give the two runs chances to overlap in different orders.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    WriteBytes(cli.file(), before);
    // Both runs start before either is collected, so they run at the same time.
    const pid_t run_a = cli.Start({"--set", "HeaderColor=5", "--set", "EditorName=aaaa.exe", "--set", "ErrorColor=7"});
    const pid_t run_b = cli.Start({"--set", "HeaderColor=6", "--set", "EditorName=bbbbbbbb.com", "--set", "HelpColor=8"});
    EXPECT_EQ(cli.Finish(run_a).exit_code, 0);
    EXPECT_EQ(cli.Finish(run_b).exit_code, 0);
    const Bytes after = ReadBytes(cli.file());
    ASSERT_EQ(after.size(), program::kConfigRecordSize);
    program::ConfigRecordBytes record{};
    std::copy(after.begin(), after.end(), record.begin());
    const ConfigRecord got = program::DecodeConfigRecord(record);
    // HeaderColor, set by both runs, tells which save came last. EditorName must come from that
    // same run, upper-cased to AAAA.EXE or BBBBBBBB.COM.
    ASSERT_TRUE(got.HeaderColor == 5 || got.HeaderColor == 6) << got.HeaderColor;
    const bool a_last = got.HeaderColor == 5;
    const ConfigRecord& last = a_last ? a : b;
    EXPECT_EQ(got.EditorName, last.EditorName) << "the shared fields come from one run";
    // ErrorColor is A's own field: 7 if A saved last; otherwise 7 or the start value, depending on
    // whether B's save merged A's change. HelpColor mirrors this for B.
    EXPECT_EQ(got.ErrorColor, a_last ? 7 : (got.ErrorColor == 7 ? 7 : start.ErrorColor));
    EXPECT_EQ(got.HelpColor, a_last ? (got.HelpColor == 8 ? 8 : start.HelpColor) : 8);
    // Putting back the four fields the runs touched must give the start record, so no other field
    // changed.
    ConfigRecord rest = got;  // every other field as it was
    rest.HeaderColor = start.HeaderColor;
    rest.EditorName = start.EditorName;
    rest.ErrorColor = start.ErrorColor;
    rest.HelpColor = start.HelpColor;
    EXPECT_EQ(Encode(rest), before);
    // Decoding and re-encoding reproduces the file only if every slot holds zeros past its text.
    EXPECT_EQ(Encode(got), after) << "no stray bytes in the slots";
    EXPECT_EQ(cli.Listing(), std::vector<std::string>{"TLSET.CFG"});
  }
}

// Every list of field names a person reads names each field of the schema,
// in the record's order: --help, the manual page, the user manual and the
// README (the completion is tried below).
TEST(SettingsCliTest, EveryListOfFieldNamesIsTheSchema) {
  Cli cli;
  const std::map<std::string, std::string> lists = {
      {"--help", cli.Run({"--help"}).out},
      {"docs/man/rorerovi.1", ReadText(RORE_SOURCE_DIR "/docs/man/rorerovi.1")},
      {"docs/ROREROVI.DOC", ReadText(RORE_SOURCE_DIR "/docs/ROREROVI.DOC")},
      {"README.md", ReadText(RORE_SOURCE_DIR "/README.md")},
  };
  for (const auto& [where, text] : lists) {
    SCOPED_TRACE(where);
    ASSERT_FALSE(text.empty());
    // Each name is searched for from where the previous one was found, so a name that appears only
    // earlier in the text fails as out of order.
    size_t last = 0;
    for (const program::SettingField& field : program::SettingFields()) {
      const size_t at = text.find(field.name, last);
      EXPECT_NE(at, std::string::npos) << field.name << " is missing or out of the record's order";
      if (at != std::string::npos) last = at;
    }
  }
}

TEST(SettingsCliTest, BashCompletesOptionsAndFieldNames) {
  if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash";
  struct Case {
    std::vector<std::string> words;  // the command line, the last word being completed
    std::string replies;
  };
  // Each name is followed by '=' and the names are separated by spaces, matching how echo joins
  // COMPREPLY.
  std::string every_field;  // as the program names them
  for (const program::SettingField& field : program::SettingFields()) {
    every_field += (every_field.empty() ? "" : " ") + std::string(field.name) + "=";
  }
  // The "=" entries model bash splitting "--set HelpColor=" at '=' into separate words. After '='
  // nothing is offered, and --file completes file names in the work directory.
  const std::vector<Case> cases = {
      {{"--l"}, "--list"},
      {{"--re"}, "--reset"},
      {{"--get", "head"}, "HeaderColor HeaderHighlightColor"},
      {{"--set", "PrinterString"}, "PrinterString1= PrinterString2= PrinterString3="},
      {{"--set", "=", "edit"}, "EditorName= EditorParams="},
      {{"--set", "HelpColor", "=", ""}, ""},
      {{"--set", ""}, every_field},
      {{"--file", "TLS"}, "TLSET.CFG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    Cli cli;
    // An empty TLSET.CFG for the --file completion to find.
    WriteBytes(cli.file(), {});
    std::string words = "rorerovi";
    for (const std::string& w : c.words) words += " '" + w + "'";
    // COMP_CWORD counts the words after the command, which makes it the index of the last word.
    // _rorerovi fills COMPREPLY, and the echo joins it with spaces.
    const std::string script = "source '" RORE_COMPLETION "'; COMP_WORDS=(" + words +
                               "); COMP_CWORD=" + std::to_string(c.words.size()) +
                               "; _rorerovi; echo \"${COMPREPLY[*]}\"";
    std::ofstream(cli.dir() / "complete.sh") << script;
    fs::remove(cli.dir() / "complete.sh.out");
    const std::string command =
        "cd '" + cli.dir().string() + "' && /bin/bash complete.sh > complete.sh.out 2>&1";
    // Standard error goes into the same file, so any bash error shows up in the compared text.
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadText(cli.dir() / "complete.sh.out"), c.replies + "\n");
  }
}

}  // namespace
}  // namespace rore::host
