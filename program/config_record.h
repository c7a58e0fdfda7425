#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace rore::program {

// The reader's settings: one fixed-layout record, 138 bytes in TLSET.CFG,
// words little-endian, strings as a length byte followed by a fixed slot.
// In memory the strings are held as plain text no longer than their slot.
struct ConfigRecord {
  uint16_t HeaderColor = 0;
  uint16_t BlinkWarningColor = 0;
  uint16_t HeaderHighlightColor = 0;
  uint16_t ErrorColor = 0;
  uint16_t NormalTextColor = 0;
  uint16_t MessageColor = 0;
  uint16_t FoundTextColor = 0;
  uint16_t HelpColor = 0;
  std::string EditorName;
  std::string EditorParams;
  std::string PrinterString1;
  std::string PrinterString2;
  std::string PrinterString3;

  friend bool operator==(const ConfigRecord&, const ConfigRecord&) = default;
};

// The fields' places and slots are the settings schema's (settings_fields.h),
// which checks that they fill the record.
inline constexpr size_t kConfigRecordSize = 138;
using ConfigRecordBytes = std::array<uint8_t, kConfigRecordSize>;

// The built-in settings used when no TLSET.CFG is found.
ConfigRecord DefaultConfigRecord();

// Reads a record. Each string takes at most its slot's maximum, whatever its
// length byte says; bytes of a slot after the string are ignored.
ConfigRecord DecodeConfigRecord(std::span<const uint8_t, kConfigRecordSize> bytes);

// Writes a record. Strings longer than their slot are cut to it; the bytes of
// a slot after the string are zero.
ConfigRecordBytes EncodeConfigRecord(const ConfigRecord& record);

}  // namespace rore::program
