/*
 * Converts settings between the in-memory ConfigRecord and the record's fixed byte layout by
 * walking the settings schema's field list in each direction: a field with a colour member is a
 * little-endian word at its offset, and any other field is a length-byte-prefixed string slot of
 * its max_length. DefaultConfigRecord walks the same list for the built-in values, so all three
 * functions stay in step with the schema.
 */
#include "program/config_record.h"

#include <algorithm>

#include "program/settings_fields.h"

namespace rore::program {
namespace {

// Low byte first: the bytes 0x07, 0x1F at `at` give 0x1F07.
uint16_t GetWord(std::span<const uint8_t, kConfigRecordSize> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void PutWord(ConfigRecordBytes& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

std::string GetString(std::span<const uint8_t, kConfigRecordSize> bytes, size_t at,
                      size_t max) {
  // A length byte beyond the slot is clamped, so a length byte of 200 in a slot of max 30 reads
  // just 30 bytes.
  const size_t length = std::min<size_t>(bytes[at], max);
  return std::string(bytes.begin() + at + 1, bytes.begin() + at + 1 + length);
}

void PutString(ConfigRecordBytes& bytes, size_t at, size_t max, const std::string& text) {
  const size_t length = std::min(text.size(), max);
  bytes[at] = static_cast<uint8_t>(length);
  std::copy_n(text.begin(), length, bytes.begin() + at + 1);
  // Slot bytes after the text, up to max, are zeroed.
  std::fill(bytes.begin() + at + 1 + length, bytes.begin() + at + 1 + max, 0);
}

}  // namespace

ConfigRecord DefaultConfigRecord() {
  ConfigRecord r;
  for (const SettingField& field : SettingFields()) {
    if (field.colour != nullptr) {
      r.*field.colour = field.default_colour;
    } else {
      r.*field.text = std::string(field.default_text);
    }
  }
  return r;
}

ConfigRecord DecodeConfigRecord(std::span<const uint8_t, kConfigRecordSize> bytes) {
  ConfigRecord r;
  for (const SettingField& field : SettingFields()) {
    if (field.colour != nullptr) {
      r.*field.colour = GetWord(bytes, field.offset);
    } else {
      r.*field.text = GetString(bytes, field.offset, field.max_length);
    }
  }
  return r;
}

ConfigRecordBytes EncodeConfigRecord(const ConfigRecord& r) {
  // Value-initialised, so any byte no field writes stays zero.
  ConfigRecordBytes bytes{};
  for (const SettingField& field : SettingFields()) {
    if (field.colour != nullptr) {
      PutWord(bytes, field.offset, r.*field.colour);
    } else {
      PutString(bytes, field.offset, field.max_length, r.*field.text);
    }
  }
  return bytes;
}

}  // namespace rore::program
