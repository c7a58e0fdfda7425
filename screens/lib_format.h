#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rore::screens {

// The screen library: a header, a directory of up to 100 named entries sorted
// by name, and the screen bodies. Offsets inside it are 6-digit packed BCD.
namespace lib {
inline constexpr size_t kSignature = 0;   // counted string "SL"
inline constexpr size_t kByte3 = 3;
inline constexpr size_t kDate = 4;        // counted string, 17 characters
inline constexpr size_t kCount = 22;      // word: entries in use (N)
inline constexpr size_t kTotalSize = 24;  // 3 bytes BCD
inline constexpr size_t kDirOffsetByte = 27;
inline constexpr size_t kDirSizeWord = 28;
inline constexpr size_t kDirectory = 46;  // where the directory is always taken
inline constexpr size_t kSlots = 100;
inline constexpr size_t kSlotSize = 15;
inline constexpr size_t kDirSize = kSlots * kSlotSize;
inline constexpr size_t kBodies = kDirectory + kDirSize;  // 1546
inline constexpr size_t kNameSize = 8;
inline constexpr size_t kSlotOffset = 8;  // 3 bytes BCD
inline constexpr size_t kSlotSizeField = 11;  // 32-bit body size
inline constexpr uint32_t kMaxBcd = 999999;
inline constexpr char kDate1993[] = "04/05/93 12:30:31";
}  // namespace lib

// A library key: 8 characters, upper case, padded with blanks.
using LibKey = std::array<uint8_t, lib::kNameSize>;

// 3-byte packed BCD, most significant digits first; nullopt for a nibble above 9.
std::optional<uint32_t> ReadBcd(std::span<const uint8_t> three);
std::array<uint8_t, 3> MakeBcd(uint32_t value);  // value up to 999999

// A named screen body for packing.
struct LibBody {
  std::string name;  // up to 8 characters, as it is to stand in the directory
  std::vector<uint8_t> body;
};

// Packs a library: header (signature "SL", byte 2, the build date, N, the
// total size, directory offset 46, directory size 1500), the directory sorted
// by name, then the bodies back to back in the order given. Throws
// std::invalid_argument for more than 100 screens, a name longer than 8
// characters, a duplicate name, or a library over 999999 bytes.
std::vector<uint8_t> PackLibrary(std::span<const LibBody> bodies,
                                 std::string_view date = lib::kDate1993);

// The outcome of a directory search.
struct LibSearch {
  std::vector<uint16_t> probes;  // slots compared, in order (N + 1 counts as a probe)
  uint16_t slot = 0;             // the slot the search ended on
  bool found = false;
  std::span<const uint8_t> screen;  // found: the body, up to the end of the library
};

// The binary search of the library's directory for `key`. Reads no byte
// outside `library`: N is limited to the slots that lie inside it, and an
// entry whose offset is not BCD or lies outside the library finds nothing.
LibSearch FindLibScreen(std::span<const uint8_t> library, const LibKey& key);

// A library read strictly, for tools: every field checked.
struct LibEntryInfo {
  std::string name;  // blanks trimmed
  uint32_t offset = 0;
  uint32_t size = 0;
};
struct LibraryInfo {
  std::string signature;
  uint8_t byte3 = 0;
  std::string date;
  uint16_t count = 0;
  uint32_t total_size = 0;
  uint8_t dir_offset = 0;
  uint16_t dir_size = 0;
  std::vector<LibEntryInfo> entries;  // in directory order
};
struct LibraryRead {
  std::optional<LibraryInfo> info;
  std::string error;  // why the data is not a whole library, when info is empty
};
LibraryRead ReadLibrary(std::span<const uint8_t> library);

}  // namespace rore::screens
