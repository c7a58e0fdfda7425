/*
 * Checks the host's command-line and environment handling through tables of inputs and expected
 * results. It covers ParseCommandLine's command, error wording and collected --file, --set and
 * --reset values, and the help and version texts. It also covers adapter and sound settings
 * through ReadEnvironment, Printable's escaping, CheckTerminalSize's report and EscDelayMs. Every
 * table row is checked on its own, and a failure prints its input.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "host/command_line.h"

namespace rore::host {
namespace {

// Each row gives the arguments, the expected command and a word that must appear in line.error;
// find("") always matches, so rows with an empty word check only the command.
TEST(CommandLineTest, OptionsAndTheirValues) {
  struct Case {
    std::vector<std::string_view> args;
    Command command;
    std::string error;  // a word the usage error names
  };
  // Usage errors come from a second command option, a value given to a flag, a missing or empty
  // value, a repeated --file, a --set without '=', and --json with anything but --list. A stray
  // word is quoted in the error, with a control byte shown escaped.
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
      {{"-h", "--list"}, Command::kUsageError, "--help"},
      {{"TLSET.CFG"}, Command::kUsageError, "\"TLSET.CFG\""},
      {{""}, Command::kUsageError, "\"\""},
      {{"--help", "--version"}, Command::kUsageError, "--help"},
      {{"--list", "--help"}, Command::kUsageError, "--help"},
      {{"--version", "x"}, Command::kUsageError, "--version"},
      {{"--file"}, Command::kUsageError, "--file"},
      {{"--file="}, Command::kUsageError, "--file"},
      {{"--file", "a", "--file", "b"}, Command::kUsageError, "twice"},
      {{"--list=yes"}, Command::kUsageError, "--list"},
      {{"--help=x"}, Command::kUsageError, "--help"},
      {{"--set", "HelpColor"}, Command::kUsageError, "NAME=VALUE"},
      {{"--get", "HelpColor", "--list"}, Command::kUsageError, "one at a time"},
      {{"--where", "--reset"}, Command::kUsageError, "one at a time"},
      {{"--json"}, Command::kUsageError, "--json"},
      {{"--get", "HelpColor", "--json"}, Command::kUsageError, "--json"},
      {{"--lis\x1b[2J"}, Command::kUsageError, "\"--lis\\x1b[2J\""},
  };
  // Failures print the arguments and the error text, so a broken row names itself; the last check
  // keeps every error on one line.
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.command, c.command) << ::testing::PrintToString(c.args) << ": " << line.error;
    EXPECT_NE(line.error.find(c.error), std::string::npos)
        << ::testing::PrintToString(c.args) << ": " << line.error;
    EXPECT_EQ(line.error.find('\n'), std::string::npos) << line.error;
  }

  // A value with a space and a value holding '=' arrive whole, and sets keep their order with the
  // "--set=" prefix removed.
  const std::vector<std::string_view> args = {"--file", "a b", "--set", "EditorName=x",
                                              "--set=HelpColor=7", "--reset"};
  const CommandLine line = ParseCommandLine(args);
  EXPECT_EQ(line.file, "a b");
  EXPECT_EQ(line.sets, (std::vector<std::string>{"EditorName=x", "HelpColor=7"}));
  EXPECT_TRUE(line.reset);
}

TEST(CommandLineTest, HelpNamesTheKeysAndTheEnvironment) {
  // Help must mention the keys, the settings file, each environment variable, an adapter name,
  // every option and one example command.
  const std::string help = HelpText();
  for (const char* word : {"F1", "F2", "F5", "F9", "End", "TLSET.CFG", "RORE_ADAPTER", "RORE_SOUND",
                           "ESCDELAY", "ega-mono", "--file", "--where", "--list", "--json", "--get", "--set",
                           "--reset", "rorerovi --set HelpColor=23"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  // rfind from position 0 checks that the version text starts with the program name and a space.
  EXPECT_EQ(VersionText().rfind("rorerovi ", 0), 0u);
}

TEST(CommandLineTest, AdapterFromTheEnvironment) {
  struct Case {
    const char* value;
    pc::Adapter adapter;
  };
  // Unset and empty both give VGA color, and a name in mixed case still matches; every adapter
  // comes with the enhanced 101-key keyboard.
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
    const std::optional<RunSettings> settings = ReadEnvironment(c.value, nullptr, error);
    ASSERT_TRUE(settings) << (c.value ? c.value : "(unset)") << ": " << error;
    EXPECT_EQ(settings->profile.adapter, c.adapter) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(settings->profile.keyboard, pc::KeyboardKind::kEnhanced101);
  }
  std::string error;
  // An unknown name fails, and its error must quote the assignment and name vga-mono.
  EXPECT_FALSE(ReadEnvironment("svga", nullptr, error));
  EXPECT_NE(error.find("RORE_ADAPTER=\"svga\""), std::string::npos) << error;
  EXPECT_NE(error.find("vga-mono"), std::string::npos) << error;
}

// Whatever an argument or a variable holds, a message shows it without a
// byte that could drive the terminal.
TEST(CommandLineTest, PrintableEscapesControlsAndBrokenText) {
  struct Case {
    std::string_view text;
    std::string_view shown;
  };
  // Valid UTF-8 stays as it is, while C0 controls, DEL, NUL and backslash become escapes. A
  // UTF-8-encoded C1 control is escaped byte by byte, and so are a lone continuation byte, a cut
  // sequence and an overlong encoding.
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
  for (const Case& c : cases) EXPECT_EQ(Printable(c.text), c.shown) << c.shown;
  std::string error;
  // An invalid adapter value holding ESC must not carry that byte into its error.
  EXPECT_FALSE(ReadEnvironment("\x1b]0;title\x07", nullptr, error));
  EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
}

TEST(CommandLineTest, AnAbsurdTerminalSizeIsTooLarge) {
  struct Case {
    const char* columns;
    const char* lines;
    std::string report;
  };
  // A value above 1000 is reported, and only the variables over the limit are named. A number too
  // long for any integer still counts as too large, while a non-number or empty value gives no
  // report.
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
  for (const Case& c : cases) EXPECT_EQ(CheckTerminalSize(c.columns, c.lines), c.report) << c.report;
}

TEST(CommandLineTest, SoundIsOnUnlessSwitchedOff) {
  struct Case {
    const char* value;
    bool sound;
  };
  // Sound goes off only for "off", also written "OFF". Because no adapter value is given, the
  // result is present and is dereferenced directly.
  const Case cases[] = {{nullptr, true}, {"on", true}, {"", true}, {"off", false}, {"OFF", false}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(ReadEnvironment(nullptr, c.value, error)->sound, c.sound) << (c.value ? c.value : "(unset)");
  }
}

// ESCDELAY as ncurses reads it: whole milliseconds; anything else keeps the default.
TEST(CommandLineTest, EscDelayComesFromEscdelayInMilliseconds) {
  struct Case {
    const char* value;
    uint64_t ms;
  };
  // Only a plain run of digits is taken; a unit, sign, leading space or exponent keeps the 50 ms
  // default. Larger values, even ones too long to parse, are capped at 60000.
  const Case cases[] = {{nullptr, 50},   {"", 50},     {"500", 500},          {"0", 0},
                        {"25ms", 50},    {"-5", 50},   {" 100", 50},          {"1e3", 50},
                        {"60000", 60000}, {"60001", 60000}, {"99999999999999999999999", 60000}};
  for (const Case& c : cases) EXPECT_EQ(EscDelayMs(c.value), c.ms) << (c.value ? c.value : "(unset)");
}

}  // namespace
}  // namespace rore::host
