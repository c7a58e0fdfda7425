#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "host/command_line.h"

namespace rore::host {
namespace {

TEST(CommandLineTest, TakesNoArgumentsButHelpAndVersion) {
  struct Case {
    std::vector<std::string_view> args;
    Command command;
  };
  const Case cases[] = {
      {{}, Command::kRun},
      {{"--help"}, Command::kHelp},
      {{"--version"}, Command::kVersion},
      {{"-h"}, Command::kUsageError},
      {{"TLSET.CFG"}, Command::kUsageError},
      {{""}, Command::kUsageError},
      {{"--help", "--version"}, Command::kUsageError},
      {{"--version", "x"}, Command::kUsageError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseCommandLine(c.args), c.command) << ::testing::PrintToString(c.args);
  }
}

TEST(CommandLineTest, HelpNamesTheKeysAndTheEnvironment) {
  const std::string help = HelpText();
  for (const char* word : {"F1", "F2", "F5", "F9", "End", "TLSET.CFG", "RORE_ADAPTER", "RORE_SOUND", "ega-mono"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  EXPECT_EQ(VersionText().rfind("rorerovi ", 0), 0u);
}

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
    const std::optional<RunSettings> settings = ReadEnvironment(c.value, nullptr, error);
    ASSERT_TRUE(settings) << (c.value ? c.value : "(unset)") << ": " << error;
    EXPECT_EQ(settings->profile.adapter, c.adapter) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(settings->profile.keyboard, pc::KeyboardKind::kEnhanced101);
  }
  std::string error;
  EXPECT_FALSE(ReadEnvironment("svga", nullptr, error));
  EXPECT_NE(error.find("RORE_ADAPTER=\"svga\""), std::string::npos) << error;
  EXPECT_NE(error.find("vga-mono"), std::string::npos) << error;
}

TEST(CommandLineTest, SoundIsOnUnlessSwitchedOff) {
  struct Case {
    const char* value;
    bool sound;
  };
  const Case cases[] = {{nullptr, true}, {"on", true}, {"", true}, {"off", false}, {"OFF", false}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(ReadEnvironment(nullptr, c.value, error)->sound, c.sound) << (c.value ? c.value : "(unset)");
  }
}

}  // namespace
}  // namespace rore::host
