/*
 * Converts between the 138-byte settings record and ConfigRecord: the eight colours are
 * little-endian words and the five strings are a length byte followed by a fixed slot, each at its
 * record_offset. DecodeConfigRecord and EncodeConfigRecord visit the same fields in the same
 * order, so a field added to one must be added to the other. DefaultConfigRecord builds the record
 * used instead of a file.
 */
#include "config/config_record.h"

#include <algorithm>

namespace rore::config {
namespace {

uint16_t GetWord(std::span<const uint8_t, kConfigRecordSize> bytes, size_t at) {
  // Low byte first: bytes 0x30, 0x00 at an offset read as 0x0030.
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void PutWord(ConfigRecordBytes& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

std::string GetString(std::span<const uint8_t, kConfigRecordSize> bytes, size_t at,
                      size_t max) {
  // The length byte is capped at the slot size, so a length byte of 200 in EditorName's 12-byte
  // slot reads only bytes 17 to 28 and never reaches EditorParams at 29.
  const size_t length = std::min<size_t>(bytes[at], max);
  return std::string(bytes.begin() + at + 1, bytes.begin() + at + 1 + length);
}

void PutString(ConfigRecordBytes& bytes, size_t at, size_t max, const std::string& text) {
  // Longer text is cut to the slot; every slot maximum is at most 30, so the length always fits
  // the byte.
  const size_t length = std::min(text.size(), max);
  bytes[at] = static_cast<uint8_t>(length);
  std::copy_n(text.begin(), length, bytes.begin() + at + 1);
  // The rest of the slot is zeroed: "QE.EXE" writes 6 at offset 16, the six characters at 17 to
  // 22, and zeros at 23 to 28.
  std::fill(bytes.begin() + at + 1 + length, bytes.begin() + at + 1 + max, 0);
}

}  // namespace

ConfigRecord DefaultConfigRecord() {
  ConfigRecord r;
  r.HeaderColor = 0x30;
  r.BlinkWarningColor = 0xB0;
  r.HeaderHighlightColor = 0x3E;
  r.ErrorColor = 0x4F;
  r.NormalTextColor = 0x02;
  r.MessageColor = 0x3F;
  r.FoundTextColor = 0x1F;
  r.HelpColor = 0x17;
  r.EditorName = "QE.EXE";
  // One space rather than an empty string, as the form's help for this row asks when there are no
  // parameters.
  r.EditorParams.assign(1, ' ');
  r.PrinterString1 = "27 60";
  r.PrinterString2 = "27 60";
  r.PrinterString3 = "27 60";
  return r;
}

ConfigRecord DecodeConfigRecord(std::span<const uint8_t, kConfigRecordSize> bytes) {
  namespace at = record_offset;
  ConfigRecord r;
  r.HeaderColor = GetWord(bytes, at::kHeaderColor);
  r.BlinkWarningColor = GetWord(bytes, at::kBlinkWarningColor);
  r.HeaderHighlightColor = GetWord(bytes, at::kHeaderHighlightColor);
  r.ErrorColor = GetWord(bytes, at::kErrorColor);
  r.NormalTextColor = GetWord(bytes, at::kNormalTextColor);
  r.MessageColor = GetWord(bytes, at::kMessageColor);
  r.FoundTextColor = GetWord(bytes, at::kFoundTextColor);
  r.HelpColor = GetWord(bytes, at::kHelpColor);
  r.EditorName = GetString(bytes, at::kEditorName, kEditorNameMax);
  r.EditorParams = GetString(bytes, at::kEditorParams, kEditorParamsMax);
  r.PrinterString1 = GetString(bytes, at::kPrinterString1, kPrinterStringMax);
  r.PrinterString2 = GetString(bytes, at::kPrinterString2, kPrinterStringMax);
  r.PrinterString3 = GetString(bytes, at::kPrinterString3, kPrinterStringMax);
  return r;
}

ConfigRecordBytes EncodeConfigRecord(const ConfigRecord& r) {
  namespace at = record_offset;
  // Starts all zero; the thirteen fields then cover every byte from 0 to 137, the last slot ending
  // at 107 + 1 + 30.
  ConfigRecordBytes bytes{};
  PutWord(bytes, at::kHeaderColor, r.HeaderColor);
  PutWord(bytes, at::kBlinkWarningColor, r.BlinkWarningColor);
  PutWord(bytes, at::kHeaderHighlightColor, r.HeaderHighlightColor);
  PutWord(bytes, at::kErrorColor, r.ErrorColor);
  PutWord(bytes, at::kNormalTextColor, r.NormalTextColor);
  PutWord(bytes, at::kMessageColor, r.MessageColor);
  PutWord(bytes, at::kFoundTextColor, r.FoundTextColor);
  PutWord(bytes, at::kHelpColor, r.HelpColor);
  PutString(bytes, at::kEditorName, kEditorNameMax, r.EditorName);
  PutString(bytes, at::kEditorParams, kEditorParamsMax, r.EditorParams);
  PutString(bytes, at::kPrinterString1, kPrinterStringMax, r.PrinterString1);
  PutString(bytes, at::kPrinterString2, kPrinterStringMax, r.PrinterString2);
  PutString(bytes, at::kPrinterString3, kPrinterStringMax, r.PrinterString3);
  return bytes;
}

}  // namespace rore::config
