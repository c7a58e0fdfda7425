/*
 * Checks the conversion between ConfigRecord and its fixed-size byte form: eight 16-bit
 * little-endian colour words, then five counted strings, each a length byte followed by a slot of
 * fixed maximum size. Tests cover the default encoding, every field's offset, length bytes out of
 * range, stray bytes after a string and a round trip of arbitrary bytes.
 */
#include "program/config_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rore::program {
namespace {

// Builds a counted slot of max + 1 bytes: the length, the text, then zeros. CountedSlot("QE.EXE",
// 12) gives 13 bytes: 6, the six letters, and seven zeros.
std::vector<uint8_t> CountedSlot(std::string_view text, size_t max) {
  std::vector<uint8_t> slot(max + 1, 0);
  slot[0] = static_cast<uint8_t>(text.size());
  std::copy(text.begin(), text.end(), slot.begin() + 1);
  return slot;
}

// The expected bytes are 16 bytes of words plus slots of 13, 16, 31, 31 and 31 bytes, 138 in all.
// The ASSERT checks that this equals kConfigRecordSize before any comparison.
TEST(ConfigRecordTest, DefaultRecordIsTheReadersDefaultFile) {
  std::vector<uint8_t> expected = {0x30, 0x00, 0xB0, 0x00, 0x3E, 0x00, 0x4F, 0x00,
                                   0x02, 0x00, 0x3F, 0x00, 0x1F, 0x00, 0x17, 0x00};
  for (auto slot : {CountedSlot("QE.EXE", 12), CountedSlot(" ", 15), CountedSlot("27 60", 30),
                    CountedSlot("27 60", 30), CountedSlot("27 60", 30)}) {
    expected.insert(expected.end(), slot.begin(), slot.end());
  }
  ASSERT_EQ(expected.size(), kConfigRecordSize);

  const ConfigRecordBytes bytes = EncodeConfigRecord(DefaultConfigRecord());
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
}

// Each colour gets distinct high and low bytes, and each string fills its slot, so both the first
// and the last text byte of every slot can be checked.
TEST(ConfigRecordTest, EveryFieldLiesAtItsOffset) {
  ConfigRecord r;
  r.HeaderColor = 0x0102;
  r.BlinkWarningColor = 0x0304;
  r.HeaderHighlightColor = 0x0506;
  r.ErrorColor = 0x0708;
  r.NormalTextColor = 0x090A;
  r.MessageColor = 0x0B0C;
  r.FoundTextColor = 0x0D0E;
  r.HelpColor = 0x0F10;
  r.EditorName = std::string(12, 'N');
  r.EditorParams = std::string(15, 'P');
  r.PrinterString1 = std::string(30, '1');
  r.PrinterString2 = std::string(30, '2');
  r.PrinterString3 = std::string(30, '3');
  const ConfigRecordBytes b = EncodeConfigRecord(r);

  struct Word { size_t at; uint16_t value; };
  for (const Word w : {Word{0, 0x0102}, {2, 0x0304}, {4, 0x0506}, {6, 0x0708}, {8, 0x090A},
                       {10, 0x0B0C}, {12, 0x0D0E}, {14, 0x0F10}}) {
    // Words are little-endian: the low byte at the offset, the high byte after it.
    EXPECT_EQ(b[w.at] | b[w.at + 1] << 8, w.value) << "offset " << w.at;
  }
  struct Slot { size_t at; size_t max; char ch; };
  // Offsets follow from the sizes: 16 + 13 = 29, 29 + 16 = 45, 45 + 31 = 76, 76 + 31 = 107.
  for (const Slot s : {Slot{16, 12, 'N'}, {29, 15, 'P'}, {45, 30, '1'}, {76, 30, '2'},
                       {107, 30, '3'}}) {
    EXPECT_EQ(b[s.at], s.max) << "offset " << s.at;
    EXPECT_EQ(b[s.at + 1], s.ch) << "offset " << s.at;
    EXPECT_EQ(b[s.at + s.max], s.ch) << "offset " << s.at;
  }
  EXPECT_EQ(DecodeConfigRecord(b), r);
}

// A length above the slot's maximum is clamped. 0xFF on EditorName reads its 12 bytes "A" to "L".
// 31 on PrinterString1 reads 30 bytes and stops before the next length byte at 76.
TEST(ConfigRecordTest, LengthBytePastTheSlotReadsAsTheSlotsMaximum) {
  ConfigRecordBytes b = EncodeConfigRecord(DefaultConfigRecord());
  b[16] = 0xFF;  // EditorName: 12 at most
  for (size_t i = 17; i < 29; ++i) b[i] = static_cast<uint8_t>('A' + i - 17);
  b[45] = 31;  // PrinterString1: 30 at most; the byte after the slot is the next slot's length
  const ConfigRecord r = DecodeConfigRecord(b);
  EXPECT_EQ(r.EditorName, "ABCDEFGHIJKL");
  EXPECT_EQ(r.EditorParams, " ");
  EXPECT_EQ(r.PrinterString1.size(), 30u);
  EXPECT_EQ(r.PrinterString1.substr(0, 5), "27 60");
}

// Decoding uses only the length byte. Encoding writes zeros after the text, so the bytes at 20 to
// 28 after "QE." (17 to 19) come back as 0, and the 'Z' planted at 25 is gone.
TEST(ConfigRecordTest, StrayBytesAfterAStringAreIgnoredAndWrittenAsZero) {
  ConfigRecordBytes b = EncodeConfigRecord(DefaultConfigRecord());
  b[16] = 3;  // "QE." then the stray "EXE" and more
  b[25] = 'Z';
  const ConfigRecord r = DecodeConfigRecord(b);
  EXPECT_EQ(r.EditorName, "QE.");

  const ConfigRecordBytes written = EncodeConfigRecord(r);
  for (size_t i = 20; i < 29; ++i) EXPECT_EQ(written[i], 0) << "offset " << i;
}

// NUL, 0xFF and line control bytes in a string, and an empty string, must all come back unchanged.
TEST(ConfigRecordTest, ControlAndHighBytesSurviveARoundTrip) {
  ConfigRecord r = DefaultConfigRecord();
  r.EditorName = std::string("\x07\x08\x0A\x0D\0\xFF", 6);
  r.PrinterString3 = "";
  EXPECT_EQ(DecodeConfigRecord(EncodeConfigRecord(r)), r);
}

}  // namespace
}  // namespace rore::program
