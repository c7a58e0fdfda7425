// Closing the program (the window's close button) wherever it waits ends the
// run as End and "n" to saving would: the closing line only, nothing saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/config_record.h"
#include "tests/program/program_fixture.h"

namespace rore::program::testing {
namespace {

struct CloseCase {
  const char* name;
  std::vector<uint16_t> keys;  // typed after a colour was changed, before the close
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

constexpr uint16_t kKeyX = 0x2D58;
// From row 3 to the editor's name on row 12.
const std::vector<uint16_t> kToEditorRow(8, key::kDown);

std::vector<uint16_t> Then(std::vector<uint16_t> keys, std::initializer_list<uint16_t> more) {
  keys.insert(keys.end(), more);
  return keys;
}

class CloseRequestTest : public ProgramTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRequestTest, EndsUnsavedWithTheClosingLineOnly) {
  const std::vector<uint8_t> old = Bytes(DefaultConfigRecord());
  WriteFile("TLSET.CFG", old);
  // Row 3 changed to 99 first, so that End would ask to save.
  Type({key::kEnter});
  TypeText("99\r");
  for (uint16_t k : GetParam().keys) Type({k});
  Close();
  const ProgramResult result = Run();

  EXPECT_EQ(host_.StepsLeft(), 0u) << "the close came at a wait for a key";
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(result.error_report.empty()) << result.error_report;
  EXPECT_EQ(ReadFile("TLSET.CFG"), old);
  const Snapshot closing = Screen();
  EXPECT_EQ(closing.Text(1), "Configuration not saved...." + std::string(53, ' ')) << closing.Dump();
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(closing.Text(row), std::string(80, ' ')) << closing.Dump();
  EXPECT_FALSE(closing.cursor_hidden);
}

INSTANTIATE_TEST_SUITE_P(
    Close, CloseRequestTest,
    ::testing::Values(CloseCase{"Form", {}}, CloseCase{"SavePrompt", {key::kEnd}},
                      CloseCase{"HelpWindow", {key::kF1}}, CloseCase{"ColourChart", {key::kF2}},
                      CloseCase{"Preview", {key::kF5}}, CloseCase{"Picker", {key::kDown, key::kEnter, 0x0837}},
                      CloseCase{"TextField", Then(kToEditorRow, {key::kEnter, kKeyX})}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rore::program::testing
