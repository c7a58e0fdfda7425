/*
 * Holds the thirteen-field schema of the settings record and the operations built on it. Each
 * field has a byte offset, a member pointer to either a colour or a text, a length limit, blink
 * and upper-case flags, a form row, help text and a default. The operations are lookup by form row
 * or by case-insensitive name, checked assignment from typed text, and the three-way merge used by
 * a save. A static_assert proves at compile time that the offsets run without a gap to
 * kConfigRecordSize. Colours are stored as written to the file and shown as the user sees them;
 * the two differ by kBlinkBit on blinking fields. Setters return an empty string on success, or
 * the refusal line with the record left unchanged.
 */
#include "program/settings_fields.h"

#include <array>
#include <optional>

#include "input/text_utils.h"

namespace rore::program {
namespace {

// Longer texts are refused before parsing, so the running value of at most five digits never
// overflows uint32_t.
constexpr size_t kLongestNumber = 5;  // 65535, the largest stored colour
// The form's colour field: one cell more than the digits of 127.
constexpr size_t kColourFieldWidth = 4;
// Codes the form's line editor never stores, as their keys end, cancel or
// edit the line (Ctrl+2, Backspace, Tab, Enter, Esc, Del) or stand for a line
// end: null, backspace, tab, line feed, carriage return, escape and delete.
// The other control codes are typed there as Ctrl+letter.
constexpr std::string_view kLineCodes("\x00\x08\x09\x0A\x0D\x1B\x7F", 7);

// Any number other than '1' or '2' gets the ALT-3 text.
constexpr std::string_view kPrinterHelp(char number) {
  switch (number) {
    case '1': return "ALT-1 Printer string. code<spc>code<spc>code etc,  Do Not Leave Blank.";
    case '2': return "ALT-2 Printer string. code<spc>code<spc>code etc,  Do Not Leave Blank.";
    default: return "ALT-3 Printer string. code<spc>code<spc>code etc,  Do Not Leave Blank.";
  }
}

using R = ConfigRecord;
// clang-format off
constexpr std::array<SettingField, 13> kSettingFields{{
  // name                  offset colour                    text                max  blink  upper  row help                                                             default
  {"HeaderColor",            0, &R::HeaderColor,          nullptr,             0, false, false,  4, "Header and Status foreground color, Normal.",                   0x30, ""},
  {"BlinkWarningColor",      2, &R::BlinkWarningColor,    nullptr,             0, true,  false,  3, "Warning Message, Text Not Found etc. This will be Blinking.",    0xB0, ""},
  {"HeaderHighlightColor",   4, &R::HeaderHighlightColor, nullptr,             0, false, false,  5, "Header, Status Highlighted color.",                             0x3E, ""},
  {"ErrorColor",             6, &R::ErrorColor,           nullptr,             0, false, false,  7, "Error Warning color, make it stand out!",                       0x4F, ""},
  {"NormalTextColor",        8, &R::NormalTextColor,      nullptr,             0, false, false,  8, "Normal Text in view window.",                                   0x02, ""},
  {"MessageColor",          10, &R::MessageColor,         nullptr,             0, false, false,  6, "Status line messages, Printing etc.",                           0x3F, ""},
  {"FoundTextColor",        12, &R::FoundTextColor,       nullptr,             0, false, false,  9, "Found Text highlight color.",                                   0x1F, ""},
  {"HelpColor",             14, &R::HelpColor,            nullptr,             0, false, false, 11, "Color of Help Screen display.",                                 0x17, ""},
  {"EditorName",            16, nullptr, &R::EditorName,                      12, false, true,  12, "Name of Editor to call. Must be in a \"PATH\" directory",         0, "QE.EXE"},
  {"EditorParams",          29, nullptr, &R::EditorParams,                    15, false, true,  13, "Parameters to pass to Editor, if none, enter in one space.",     0, " "},
  {"PrinterString1",        45, nullptr, &R::PrinterString1,                  30, false, false, 14, kPrinterHelp('1'),                                              0, "27 60"},
  {"PrinterString2",        76, nullptr, &R::PrinterString2,                  30, false, false, 15, kPrinterHelp('2'),                                              0, "27 60"},
  {"PrinterString3",       107, nullptr, &R::PrinterString3,                  30, false, false, 16, kPrinterHelp('3'),                                              0, "27 60"},
}};
// clang-format on

// The fields follow one another without a gap and fill the record.
constexpr bool FieldsFillTheRecord() {
  // Each field must start where the one before it ends. For example, EditorName at 16 must take 13
  // bytes for EditorParams to start at 29, and PrinterString3 at 107 must end exactly at
  // kConfigRecordSize.
  size_t at = 0;
  for (const SettingField& field : kSettingFields) {
    if (field.offset != at) return false;
    at += SlotSize(field);
  }
  return at == kConfigRecordSize;
}
static_assert(FieldsFillTheRecord(), "the schema's fields fill the record, in order");

// ASCII letters only; every other byte passes through unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Lets "headercolor" on the command line find HeaderColor.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Decimal digits only, as the form's number field takes them.
std::optional<uint16_t> ParseColour(std::string_view text) {
  // An empty text or one of more than five characters is no number. Leading zeros are allowed
  // within that length, so "00012" gives 12.
  if (text.empty() || text.size() > kLongestNumber) return std::nullopt;
  uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  // Five digits can still exceed 16 bits: "70000" is refused.
  if (value > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(value);
}

// The value quoted for an error line, when it is short plain text.
std::string Quoted(std::string_view value) {
  // Long or unprintable values are not echoed back. The empty result then leaves the error line
  // without a quote.
  constexpr size_t kLongestQuote = 20;
  if (value.size() > kLongestQuote) return "";
  for (const char c : value) {
    if (c < ' ' || c > '~') return "";
  }
  return ", not \"" + std::string(value) + "\"";
}

std::string SetColour(const SettingField& field, std::string_view value, ConfigRecord& record) {
  const std::optional<uint16_t> chosen = ParseColour(value);
  // Entering the colour already shown succeeds before the width and range checks, so even an
  // out-of-range stored value can be re-entered unchanged.
  if (chosen && *chosen == ShownColour(field, record)) return "";
  // The width check counts typed characters, not the value: "0127" passes, while "00127" is
  // refused although it is 127.
  if (!chosen || value.size() > kColourFieldWidth || *chosen < kLowestColour ||
      *chosen > kHighestColour) {
    return std::string(field.name) + " takes a colour number from " +
           std::to_string(kLowestColour) + " to " + std::to_string(kHighestColour) + " (at most " +
           std::to_string(kColourFieldWidth) + " digits)" + Quoted(value);
  }
  // A blinking field gets kBlinkBit added back to the chosen number before it is stored.
  record.*field.colour = StoredColour(*chosen, field.blink);
  return "";
}

std::string SetText(const SettingField& field, std::string_view value, ConfigRecord& record) {
  std::string& stored = record.*field.text;
  // A text equal to the stored one is accepted without the length or code checks.
  if (value == stored) return "";
  if (value.size() > field.max_length) {
    return std::string(field.name) + " takes at most " + std::to_string(field.max_length) +
           " characters, not " + std::to_string(value.size());
  }
  for (size_t i = 0; i < value.size(); ++i) {
    const auto code = static_cast<uint8_t>(value[i]);
    // The offending code is shown in hex with its position counted from 1: an escape as the third
    // character gives "1Bh at character 3".
    if (kLineCodes.find(static_cast<char>(code)) != std::string_view::npos) {
      constexpr char kHex[] = "0123456789ABCDEF";
      return std::string(field.name) +
             " takes no null, backspace, tab, line feed, carriage return, escape or delete code, not " +
             kHex[code >> 4] + kHex[code & 0xF] + "h at character " + std::to_string(i + 1);
    }
  }
  stored = std::string(value);
  // Upper-casing happens after the checks and applies only to fields flagged upper_case
  // (EditorName and EditorParams).
  if (field.upper_case) input::UpperCaseString(stored);
  return "";
}

}  // namespace

std::span<const SettingField> SettingFields() { return kSettingFields; }

// Gives the first field on that form row, or nullptr when none sits there.
const SettingField* FieldOfRow(uint8_t row) {
  for (const SettingField& field : kSettingFields) {
    if (field.form_row == row) return &field;
  }
  return nullptr;
}

const SettingField* FindSettingField(std::string_view name) {
  for (const SettingField& field : kSettingFields) {
    if (SameIgnoringCase(field.name, name)) return &field;
  }
  return nullptr;
}

// The names come in schema order, separated by commas, for the unknown-field message.
std::string SettingFieldNames() {
  std::string names;
  for (const SettingField& field : kSettingFields) {
    if (!names.empty()) names += ", ";
    names += field.name;
  }
  return names;
}

// A three-way merge onto `now`: loaded is the file as this run read it, edited is this run's
// values, and now is the file as it is at save time.
std::vector<std::string> MergeChanges(const ConfigRecord& loaded, const ConfigRecord& edited,
                                      ConfigRecord& now) {
  std::vector<std::string> overridden;
  auto merge = [&](std::string_view name, auto member) {
    // A field this run did not change keeps whatever the file now holds.
    if (edited.*member == loaded.*member) return;
    // A field is listed only when the file now holds a third value. If another program made the
    // same change, or none, nothing is listed.
    if (now.*member != loaded.*member && now.*member != edited.*member) overridden.emplace_back(name);
    now.*member = edited.*member;
  };
  for (const SettingField& field : kSettingFields) {
    if (field.colour != nullptr) {
      merge(field.name, field.colour);
    } else {
      merge(field.name, field.text);
    }
  }
  return overridden;
}

uint16_t ShownColour(uint16_t stored, bool blink) {
  return blink ? static_cast<uint16_t>(stored - kBlinkBit) : stored;
}

uint16_t StoredColour(uint16_t chosen, bool blink) {
  return blink ? static_cast<uint16_t>(chosen + kBlinkBit) : chosen;
}

uint16_t ShownColour(const SettingField& field, const ConfigRecord& record) {
  return ShownColour(record.*field.colour, field.blink);
}

std::string SetSettingField(const SettingField& field, std::string_view value,
                            ConfigRecord& record) {
  // Fields with a colour member take the colour rules; all the others are texts.
  return field.colour != nullptr ? SetColour(field, value, record)
                                 : SetText(field, value, record);
}

}  // namespace rore::program
