// The settings' texts and values as the command line takes them.
//
// Input: a byte whose bit 0 picks the locale (0 UTF-8, 1 C) and bit 1 UTF-8
// JSON, a byte picking the field (mod 13), then the text.
//
// Checks: any codes shown read back as the same codes, with no control byte
// shown raw; a typed text either reads as codes that show and read back the
// same, or is refused with a reason; a value set on a field is either refused
// with the record untouched, or leaves a record the form could hold (a text
// within its slot and without the codes its line editor cannot store, a
// colour the form takes) that survives the file's encoding;
// the JSON string is quoted and holds no raw control byte.
#include <clocale>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "program/config_record.h"
#include "program/settings_fields.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/rig.h"
#include "program/settings_text.h"

using namespace rore;

namespace {

bool NoRawControl(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

void UseLocale(bool utf8) {
  static int current = -1;
  if (current == static_cast<int>(utf8)) return;
  FUZZ_CHECK(std::setlocale(LC_ALL, utf8 ? "C.UTF-8" : "C") != nullptr);
  current = utf8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  UseLocale((mode & 1) == 0);
  const program::SettingField& field =
      program::SettingFields()[in.Byte() % program::SettingFields().size()];
  const auto rest = in.Rest();
  const std::string text(rest.begin(), rest.end());

  const std::string shown = program::ShowSettingText(text);
  FUZZ_CHECK(NoRawControl(shown));
  std::string error;
  FUZZ_CHECK(program::ReadSettingText(shown, error) == text);

  const std::optional<std::string> codes = program::ReadSettingText(text, error);
  if (codes) {
    FUZZ_CHECK(program::ReadSettingText(program::ShowSettingText(*codes), error) == *codes);
  } else {
    FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
  }

  const std::string json = program::JsonSettingText(text, (mode & 2) != 0);
  FUZZ_CHECK(json.size() >= 2 && json.front() == '"' && json.back() == '"');
  FUZZ_CHECK(NoRawControl(json));

  program::ConfigRecord record = program::DefaultConfigRecord();
  const program::ConfigRecord before = record;
  const std::string refused =
      program::SetSettingField(field, field.text != nullptr && codes ? *codes : text, record);
  if (!refused.empty()) {
    FUZZ_CHECK(record == before);
    FUZZ_CHECK(refused.find('\n') == std::string::npos);
    return 0;
  }
  if (field.text != nullptr) {
    FUZZ_CHECK((record.*field.text).size() <= field.max_length);
    if (record != before) {
      constexpr std::string_view kLineCodes("\x00\x08\x09\x0A\x0D\x1B\x7F", 7);
      FUZZ_CHECK((record.*field.text).find_first_of(kLineCodes) == std::string::npos);
    }
  } else if (record != before) {
    const uint16_t colour = program::ShownColour(field, record);
    FUZZ_CHECK(colour >= program::kLowestColour && colour <= program::kHighestColour);
  }
  FUZZ_CHECK(program::DecodeConfigRecord(program::EncodeConfigRecord(record)) == record);
  return 0;
}
