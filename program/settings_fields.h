#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "program/config_record.h"

namespace rore::program {

// The colours the form accepts, and the bit a blinking colour is stored with.
inline constexpr uint16_t kLowestColour = 1;
inline constexpr uint16_t kHighestColour = 127;
inline constexpr uint16_t kBlinkBit = 128;

// The settings schema: one row a field of the record, with everything the
// record, the form, the command line and the merge on save know of it.
struct SettingField {
  std::string_view name;            // the record's own field name, as the command line takes it
  size_t offset;                    // where it lies in the record
  uint16_t ConfigRecord::*colour;   // colour fields: a little-endian word
  std::string ConfigRecord::*text;  // text fields: a length byte, then the slot
  size_t max_length;                // text fields: the slot's length
  bool blink;                       // the colour is stored with kBlinkBit added
  bool upper_case;                  // the text is shown and stored in upper case
  uint8_t form_row;                 // the form's row for it
  std::string_view help;            // the help line the form shows on that row
  uint16_t default_colour;          // the built-in settings
  std::string_view default_text;
};

// The bytes a field takes in the record.
constexpr size_t SlotSize(const SettingField& field) {
  return field.colour != nullptr ? 2 : 1 + field.max_length;
}

// The thirteen fields, in the record's order.
std::span<const SettingField> SettingFields();

// The field shown on a row of the form; null for a row without one.
const SettingField* FieldOfRow(uint8_t row);

// The field of that name, matched without regard to case; null for none.
const SettingField* FindSettingField(std::string_view name);

// Every field's name in the record's order, separated by ", ".
std::string SettingFieldNames();

// A colour as the form shows it: one stored with the blink bit without it (in
// 16-bit arithmetic, as the form computes it, so a value below 128 wraps).
uint16_t ShownColour(uint16_t stored, bool blink);

// Brings this run's edits onto the record as the file holds it now: each
// field in which `edited` differs from `loaded` is copied to `now`; the others
// keep `now`'s value. Returns the names of the fields `now` had changed from
// `loaded` to something else, which the edit overrides.
std::vector<std::string> MergeChanges(const ConfigRecord& loaded, const ConfigRecord& edited,
                                      ConfigRecord& now);
// A colour chosen on the form as it is stored.
uint16_t StoredColour(uint16_t chosen, bool blink);
uint16_t ShownColour(const SettingField& field, const ConfigRecord& record);

// Sets a field from `value` as the form would set it: a colour from at most
// four decimal digits (the form's field), 1 to 127 (the blink bit added where
// the field has one); a text of code page 437 codes that the form's line
// editor can store (not 00h, 08h, 09h, 0Ah, 0Dh, 1Bh or 7Fh), at most its
// slot's length, upper-cased where the form upper-cases it. A value that
// equals what the field holds now (for a colour: what the form shows, however
// many digits spell it) leaves the field as it is, even where the form would
// not write it, so that a field's listed value can always be set back onto
// its own file.
// Returns an empty string when the value is taken, else one line saying what
// the field accepts; the record is then unchanged.
std::string SetSettingField(const SettingField& field, std::string_view value,
                            ConfigRecord& record);

}  // namespace rore::program
