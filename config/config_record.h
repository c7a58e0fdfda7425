#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace rore::config {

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

inline constexpr size_t kConfigRecordSize = 138;
using ConfigRecordBytes = std::array<uint8_t, kConfigRecordSize>;

// Maximum lengths of the string slots.
inline constexpr size_t kEditorNameMax = 12;
inline constexpr size_t kEditorParamsMax = 15;
inline constexpr size_t kPrinterStringMax = 30;

// Offsets of the fields in the record.
namespace record_offset {
inline constexpr size_t kHeaderColor = 0;
inline constexpr size_t kBlinkWarningColor = 2;
inline constexpr size_t kHeaderHighlightColor = 4;
inline constexpr size_t kErrorColor = 6;
inline constexpr size_t kNormalTextColor = 8;
inline constexpr size_t kMessageColor = 10;
inline constexpr size_t kFoundTextColor = 12;
inline constexpr size_t kHelpColor = 14;
inline constexpr size_t kEditorName = 16;
inline constexpr size_t kEditorParams = 29;
inline constexpr size_t kPrinterString1 = 45;
inline constexpr size_t kPrinterString2 = 76;
inline constexpr size_t kPrinterString3 = 107;
}  // namespace record_offset

// The built-in settings used when no TLSET.CFG is found.
ConfigRecord DefaultConfigRecord();

// Reads a record. Each string takes at most its slot's maximum, whatever its
// length byte says; bytes of a slot after the string are ignored.
ConfigRecord DecodeConfigRecord(std::span<const uint8_t, kConfigRecordSize> bytes);

// Writes a record. Strings longer than their slot are cut to it; the bytes of
// a slot after the string are zero.
ConfigRecordBytes EncodeConfigRecord(const ConfigRecord& record);

}  // namespace rore::config
