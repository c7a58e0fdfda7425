/*
 * Checks how the command line and environment become a run. ParseCommandLine picks a command and
 * writes a usage error. HelpText and VersionText give the fixed texts. ReadEnvironment turns the
 * adapter and sound variables into settings. Printable escapes arbitrary text. CheckTerminalSize
 * and EscDelayMs read terminal variables. Most tests are tables of cases, each fed through one
 * call and echoed in the failure message. One test reads documentation files under RORE_SOURCE_DIR
 * to check that every adapter in AllAdapterTraits is named wherever the accepted names are listed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "program/command_line.h"
#include "pc/adapter_traits.h"

namespace rore::program {
namespace {

TEST(CommandLineTest, OptionsAndTheirValues) {
  // error is a word that line.error must contain; find("") returns 0, so an empty word matches any
  // error text and those cases check only the command.
  struct Case {
    std::vector<std::string_view> args;
    Command command;
    std::string error;  // a word the usage error names
  };
  // The order of arguments matters in several cases. "--file --help" runs, because --help is taken
  // as the file name. Two of "--get", "--list", "--where" or "--reset" together is "one at a
  // time", even when each is valid alone.
  const Case cases[] = {
      {{}, Command::kRun, ""},
      {{"--help"}, Command::kHelp, ""},
      {{"--version"}, Command::kVersion, ""},
      {{"--file", "x.cfg"}, Command::kRun, ""},
      {{"--file=x.cfg", "--list"}, Command::kSettings, ""},
      {{"--list", "--json"}, Command::kSettings, ""},
      {{"--where"}, Command::kSettings, ""},
      {{"--get", "HelpColor"}, Command::kSettings, ""},
      {{"--reset", "--set", "HelpColor=5", "--set=EditorName=a=b"}, Command::kSettings, ""},
      {{"-h"}, Command::kHelp, ""},
      {{"-V"}, Command::kUsageError, "\"-V\""},
      // -h, --help and --version win wherever they stand, whatever else is wrong.
      {{"-h", "--list"}, Command::kHelp, ""},
      {{"--list", "--help"}, Command::kHelp, ""},
      {{"--bogus", "--set", "x", "-h"}, Command::kHelp, ""},
      {{"--file", "a", "--file", "b", "--version"}, Command::kVersion, ""},
      {{"--window", "--list", "--help"}, Command::kHelp, ""},
      {{"--version", "x"}, Command::kVersion, ""},
      {{"--help", "--version"}, Command::kHelp, ""},
      {{"--file", "--help"}, Command::kRun, ""},  // a value, not an option
      {{"--get", "--version", "--where"}, Command::kUsageError, "one at a time"},
      {{"TLSET.CFG"}, Command::kUsageError, "\"TLSET.CFG\""},
      {{""}, Command::kUsageError, "\"\""},
      {{"--file"}, Command::kUsageError, "--file"},
      {{"--file="}, Command::kUsageError, "--file"},
      // Every option but --set once.
      {{"--file", "a", "--file", "b"}, Command::kUsageError, "--file is given twice"},
      {{"--list", "--list"}, Command::kUsageError, "--list is given twice"},
      {{"--get", "HelpColor", "--get=EditorName"}, Command::kUsageError, "--get is given twice"},
      {{"--reset", "--reset"}, Command::kUsageError, "--reset is given twice"},
      {{"--window", "--window"}, Command::kUsageError, "--window is given twice"},
      {{"--screenshot", "a.png", "--screenshot=b.png"}, Command::kUsageError, "--screenshot is given twice"},
      {{"--set", "HelpColor=5", "--set", "HelpColor=6"}, Command::kSettings, ""},
      // The window goes with the form only, as --json goes with --list only.
      {{"--window"}, Command::kRun, ""},
      {{"--screenshot", "a.png", "--file", "x.cfg"}, Command::kRun, ""},
      {{"--screenshot="}, Command::kUsageError, "--screenshot needs a file name"},
      {{"--window", "--list"}, Command::kUsageError, "--window"},
      {{"--get", "HelpColor", "--screenshot", "a.png"}, Command::kUsageError, "--screenshot"},
      {{"--set", "HelpColor=5", "--window"}, Command::kUsageError, "--window"},
      {{"--reset", "--window"}, Command::kUsageError, "--window"},
      {{"--where", "--window"}, Command::kUsageError, "--window"},
      {{"--list=yes"}, Command::kUsageError, "--list"},
      {{"--help=x"}, Command::kUsageError, "--help"},
      {{"--set", "HelpColor"}, Command::kUsageError, "NAME=VALUE"},
      {{"--get", "HelpColor", "--list"}, Command::kUsageError, "one at a time"},
      {{"--where", "--reset"}, Command::kUsageError, "one at a time"},
      {{"--json"}, Command::kUsageError, "--json"},
      {{"--get", "HelpColor", "--json"}, Command::kUsageError, "--json"},
      {{"--lis\x1b[2J"}, Command::kUsageError, "\"--lis\\x1b[2J\""},
  };
  // Each case checks three things in turn: the chosen command, that the error contains the
  // expected word, and that the error holds no newline.
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.command, c.command) << ::testing::PrintToString(c.args) << ": " << line.error;
    EXPECT_NE(line.error.find(c.error), std::string::npos)
        << ::testing::PrintToString(c.args) << ": " << line.error;
    // A usage error has to stay a single line of text, even for an argument such as the one
    // holding an escape sequence, which is shown escaped rather than raw.
    EXPECT_EQ(line.error.find('\n'), std::string::npos) << line.error;
  }

  // A second parse checks the values kept, not just the command: a file name with a space, both
  // spellings of --set collected in the order given, and the reset flag.
  const std::vector<std::string_view> args = {"--file", "a b", "--set", "EditorName=x",
                                              "--set=HelpColor=7", "--reset"};
  const CommandLine line = ParseCommandLine(args);
  EXPECT_EQ(line.file, "a b");
  EXPECT_EQ(line.sets, (std::vector<std::string>{"EditorName=x", "HelpColor=7"}));
  EXPECT_TRUE(line.reset);

  // --screenshot alone switches the window on, and the text after "=" is kept with its space.
  const std::vector<std::string_view> window_args = {"--screenshot=a b.png"};
  const CommandLine window = ParseCommandLine(window_args);
  EXPECT_TRUE(window.window);
  EXPECT_EQ(window.screenshot, "a b.png");
}

// Each listed word must appear somewhere in the help text, including one full example command
// line.
TEST(CommandLineTest, HelpNamesTheKeysAndTheEnvironment) {
  const std::string help = HelpText();
  for (const char* word : {"F1", "F2", "F5", "F9", "End", "TLSET.CFG", "RORE_ADAPTER", "RORE_SOUND",
                           "ESCDELAY", "ega-mono", "--file", "--where", "--list", "--json", "--get", "--set",
                           "--reset", "rorerovi --set HelpColor=23"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  // rfind with position 0 returns 0 only when the text starts with "rorerovi ".
  EXPECT_EQ(VersionText().rfind("rorerovi ", 0), 0u);
}

// Unset and empty both give the colour VGA default. Names are matched without regard to case, as
// "VGA-Mono" shows. Every accepted value also gives the enhanced 101-key keyboard.
TEST(CommandLineTest, AdapterFromTheEnvironment) {
  struct Case {
    const char* value;
    pc::Adapter adapter;
  };
  const Case cases[] = {
      {nullptr, pc::Adapter::kVgaColor}, {"", pc::Adapter::kVgaColor},
      {"mda", pc::Adapter::kMda},        {"hercules", pc::Adapter::kHercules},
      {"cga", pc::Adapter::kCga},        {"ega", pc::Adapter::kEgaColor},
      {"ega-mono", pc::Adapter::kEgaMono}, {"vga", pc::Adapter::kVgaColor},
      {"vga-mono", pc::Adapter::kVgaMono}, {"mcga", pc::Adapter::kMcgaColor},
      {"VGA-Mono", pc::Adapter::kVgaMono},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<host::RunSettings> settings = host::ReadEnvironment(c.value, nullptr, error);
    ASSERT_TRUE(settings) << (c.value ? c.value : "(unset)") << ": " << error;
    EXPECT_EQ(settings->profile.adapter, c.adapter) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(settings->profile.keyboard, pc::KeyboardKind::kEnhanced101);
  }
  // An unknown name returns no settings. The error must quote the variable with its value and list
  // the accepted names, vga-mono among them.
  std::string error;
  EXPECT_FALSE(host::ReadEnvironment("svga", nullptr, error));
  EXPECT_NE(error.find("RORE_ADAPTER=\"svga\""), std::string::npos) << error;
  EXPECT_NE(error.find("vga-mono"), std::string::npos) << error;
}

// Reads a whole source-tree file into a string; a file that cannot be opened yields an empty
// string, which the caller's ASSERT_FALSE turns into a failure.
std::string ReadSource(const std::string& path) {
  std::ifstream in(std::string(RORE_SOURCE_DIR) + "/" + path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every adapter the table has is accepted by its name and named wherever
// the accepted names are listed: the error, --help, the manual page, the
// user manual and the README.
TEST(CommandLineTest, EveryListOfAdapterNamesIsTheTable) {
  // "none" is expected to be rejected, so error is filled with the list of accepted adapter names
  // that each name is looked for below.
  std::string error;
  host::ReadEnvironment("none", nullptr, error);
  const std::string man = ReadSource("docs/man/rorerovi.1");
  const std::string manual = ReadSource("docs/ROREROVI.DOC");
  const std::string readme = ReadSource("README.md");
  ASSERT_FALSE(man.empty() || manual.empty() || readme.empty());
  for (const pc::AdapterTraits& traits : pc::AllAdapterTraits()) {
    const std::string name(traits.name);
    SCOPED_TRACE(name);
    std::string unused;
    const std::optional<host::RunSettings> settings = host::ReadEnvironment(name.c_str(), nullptr, unused);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->profile.adapter, traits.adapter);
    // A name counts only as a whole word: a space before it, and a comma, space, newline, full
    // stop or end of text after. So " vga" inside " vga-mono" does not count as naming vga.
    const auto named = [](const std::string& text, const std::string& spelled) {
      return text.find(" " + spelled + ",") != std::string::npos || text.find(" " + spelled + " ") != std::string::npos ||
             text.find(" " + spelled + "\n") != std::string::npos || text.find(" " + spelled + ".") != std::string::npos ||
             text.ends_with(" " + spelled);
    };
    EXPECT_TRUE(named(error, name)) << error;
    EXPECT_TRUE(named(HelpText(), name));
    // roff source writes a hyphen as "\-", so "ega-mono" is searched for in the man page as
    // "ega\-mono"; only the first dash is escaped.
    std::string roff = name;
    if (const size_t dash = roff.find('-'); dash != std::string::npos) roff.insert(dash, "\\");
    EXPECT_TRUE(named(man, roff)) << "docs/man/rorerovi.1";
    EXPECT_TRUE(named(manual, name)) << "docs/ROREROVI.DOC";
    // The README is expected to show each name in backticks, so it is searched for "`name`" rather
    // than with the word test above.
    EXPECT_NE(readme.find("`" + name + "`"), std::string::npos) << "README.md";
  }
}

// Whatever an argument or a variable holds, a message shows it without a
// byte that could drive the terminal.
TEST(CommandLineTest, PrintableEscapesControlsAndBrokenText) {
  // Printable(text, utf8) must turn control bytes, DEL, C1 controls and bytes that are not valid
  // UTF-8 into \xNN. It writes newline and tab as \n and \t and doubles a backslash. Valid UTF-8
  // passes through unchanged.
  struct Case {
    std::string_view text;
    std::string_view shown;
  };
  const Case cases[] = {
      {"vga", "vga"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {"a\nb\tc\\d", "a\\nb\\tc\\\\d"},
      {std::string_view("nul\0x", 5), "nul\\x00x"},
      {"\x7f", "\\x7f"},
      {"caf\xc3\xa9 \xe2\x94\x80", "caf\xc3\xa9 \xe2\x94\x80"},  // UTF-8 stays
      {"\xc2\x9b" "1m", "\\xc2\\x9b" "1m"},                          // a C1 control (CSI)
      {"\x9b", "\\x9b"},                                             // a lone byte
      {"\xc3", "\\xc3"},                                             // a cut sequence
      {"\xc0\xaf", "\\xc0\\xaf"},                                   // an overlong one
  };
  // The second argument says the locale is UTF-8; with false, every byte from 80h up is escaped,
  // even a valid sequence.
  for (const Case& c : cases) EXPECT_EQ(host::Printable(c.text, true), c.shown) << c.shown;
  // Outside a UTF-8 locale no byte from 80h up is left as it is.
  EXPECT_EQ(host::Printable("caf\xc3\xa9 \xff\\", false), "caf\\xc3\\xa9 \\xff\\\\");
  // The adapter value is echoed in the error, so it must be escaped there too: no ESC byte may
  // reach the message.
  std::string error;
  EXPECT_FALSE(host::ReadEnvironment("\x1b]0;title\x07", nullptr, error));
  EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
}

// CheckTerminalSize returns an empty string unless COLUMNS or LINES parses above 1000. The report
// names only the variables over the limit: "80" with "1001" reports LINES alone. A number too big
// for any integer type still counts as too large, while text that is not a number is ignored.
TEST(CommandLineTest, AnAbsurdTerminalSizeIsTooLarge) {
  struct Case {
    const char* columns;
    const char* lines;
    std::string report;
  };
  const Case cases[] = {
      {nullptr, nullptr, ""},
      {"80", "25", ""},
      {"1000", "1000", ""},
      {"abc", "", ""},  // not a size: the terminal's own size counts
      {"100000", "100000",
       "the terminal is too large (COLUMNS=100000 LINES=100000); at most 1000 columns and lines"},
      {"80", "1001", "the terminal is too large (LINES=1001); at most 1000 columns and lines"},
      {"99999999999999999999999", nullptr,
       "the terminal is too large (COLUMNS=99999999999999999999999); at most 1000 columns and lines"},
  };
  for (const Case& c : cases) EXPECT_EQ(host::CheckTerminalSize(c.columns, c.lines), c.report) << c.report;
}

// Only "off", in any case, switches sound off. The result is dereferenced directly, since a null
// adapter always gives settings in the cases above.
TEST(CommandLineTest, SoundIsOnUnlessSwitchedOff) {
  struct Case {
    const char* value;
    bool sound;
  };
  const Case cases[] = {{nullptr, true}, {"on", true}, {"", true}, {"off", false}, {"OFF", false}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(host::ReadEnvironment(nullptr, c.value, error)->sound, c.sound) << (c.value ? c.value : "(unset)");
  }
}

// ESCDELAY as ncurses reads it: whole milliseconds; anything else keeps the default.
TEST(CommandLineTest, EscDelayComesFromEscdelayInMilliseconds) {
  // Only plain decimal digits count. A sign, a leading space, a unit or an exponent falls back to
  // 50. Values above 60000 are capped at 60000, including one too long for a 64-bit integer.
  struct Case {
    const char* value;
    uint64_t ms;
  };
  const Case cases[] = {{nullptr, 50},   {"", 50},     {"500", 500},          {"0", 0},
                        {"25ms", 50},    {"-5", 50},   {" 100", 50},          {"1e3", 50},
                        {"60000", 60000}, {"60001", 60000}, {"99999999999999999999999", 60000}};
  for (const Case& c : cases) EXPECT_EQ(host::EscDelayMs(c.value), c.ms) << (c.value ? c.value : "(unset)");
}

}  // namespace
}  // namespace rore::program
