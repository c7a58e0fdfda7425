/*
 * Reads, searches and writes the screen library: a fixed header, a directory of 100 slots of 15
 * bytes sorted by blank-padded name, and the screen bodies from byte 1546 on. PackLibrary builds a
 * library from named bodies, FindLibScreen binary-searches the directory without reading past the
 * data, and ReadLibrary checks every header and entry field for tools. Offsets and the total size
 * are 3-byte packed BCD (ReadBcd, MakeBcd), the entry count and directory size are little-endian
 * words, and each body size is a little-endian 32-bit value.
 */
#include "screens/lib_format.h"

#include <algorithm>
#include <stdexcept>

namespace rore::screens {
namespace {

// Little-endian; the caller makes sure both bytes lie inside b.
uint16_t Word(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

uint32_t Dword(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
         uint32_t{b[at + 3]} << 24;
}

void PutWord(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A length byte followed by the characters; the caller makes sure they fit at `at`.
void PutCounted(std::vector<uint8_t>& b, size_t at, std::string_view s) {
  b[at] = static_cast<uint8_t>(s.size());
  std::copy(s.begin(), s.end(), b.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

// Names shorter than 8 characters are padded with blanks; PackLibrary rejects longer names before
// it makes any key.
LibKey PaddedName(std::string_view name) {
  LibKey key;
  key.fill(' ');
  std::copy(name.begin(), name.end(), key.begin());
  return key;
}

// Slots are 1-based: slot 1 starts at byte 46, slot 2 at 61.
std::span<const uint8_t> SlotName(std::span<const uint8_t> library, size_t slot) {
  return library.subspan(lib::kDirectory + (slot - 1) * lib::kSlotSize, lib::kNameSize);
}

// Slots 1..N that lie wholly inside the library.
size_t UsableSlots(std::span<const uint8_t> library) {
  // The smaller of the claimed count and the slots that fit: 200 bytes hold (200 - 46) / 15 = 10
  // slots, so a count of 5 gives 5 and a count of 50 gives 10.
  if (library.size() < lib::kCount + 2) return 0;
  const size_t count = Word(library, lib::kCount);
  const size_t inside =
      library.size() < lib::kDirectory ? 0 : (library.size() - lib::kDirectory) / lib::kSlotSize;
  return std::min(count, inside);
}

}  // namespace

// Each byte holds two decimal digits, high nibble first: 00h 15h 46h give 1546.
std::optional<uint32_t> ReadBcd(std::span<const uint8_t> three) {
  uint32_t value = 0;
  for (size_t i = 0; i < 3; ++i) {
    const uint8_t hi = three[i] >> 4, lo = three[i] & 0x0F;
    if (hi > 9 || lo > 9) return std::nullopt;
    value = value * 100 + hi * 10u + lo;
  }
  return value;
}

// Fills the bytes from the last one: 1546 gives 00h 15h 46h. Digits above six are dropped, so
// callers check against kMaxBcd.
std::array<uint8_t, 3> MakeBcd(uint32_t value) {
  std::array<uint8_t, 3> b{};
  for (int i = 2; i >= 0; --i) {
    const uint32_t two = value % 100;
    value /= 100;
    b[static_cast<size_t>(i)] = static_cast<uint8_t>((two / 10) << 4 | two % 10);
  }
  return b;
}

std::vector<uint8_t> PackLibrary(std::span<const LibBody> bodies, std::string_view date) {
  if (bodies.size() > lib::kSlots) throw std::invalid_argument("more than 100 screens");
  // Pointers are sorted so that the directory is in name order while the bodies keep the order the
  // caller gave.
  std::vector<const LibBody*> sorted;
  for (const LibBody& b : bodies) {
    if (b.name.empty() || b.name.size() > lib::kNameSize) {
      throw std::invalid_argument("screen name \"" + b.name + "\" is not 1 to 8 characters");
    }
    sorted.push_back(&b);
  }
  // Padded keys compare as bytes, so "AB" (a blank after B) sorts before "AB1".
  std::sort(sorted.begin(), sorted.end(), [](const LibBody* a, const LibBody* b) {
    return PaddedName(a->name) < PaddedName(b->name);
  });
  // After sorting, duplicates are neighbours, so one pass finds them.
  for (size_t i = 1; i < sorted.size(); ++i) {
    if (PaddedName(sorted[i - 1]->name) == PaddedName(sorted[i]->name)) {
      throw std::invalid_argument("screen name \"" + sorted[i]->name + "\" appears twice");
    }
  }

  // Header and directory are zero-filled up to kBodies, so unused slots stay zero and the first
  // body starts at 1546.
  std::vector<uint8_t> out(lib::kBodies, 0);
  PutCounted(out, lib::kSignature, "SL");
  out[lib::kByte3] = 2;
  PutCounted(out, lib::kDate, date);
  PutWord(out, lib::kCount, static_cast<uint16_t>(bodies.size()));
  out[lib::kDirOffsetByte] = static_cast<uint8_t>(lib::kDirectory);
  PutWord(out, lib::kDirSizeWord, static_cast<uint16_t>(lib::kDirSize));

  // Offsets are stored in input order, indexed by each body's position in `bodies`.
  std::vector<uint32_t> offsets;
  for (const LibBody& b : bodies) {
    offsets.push_back(static_cast<uint32_t>(out.size()));
    out.insert(out.end(), b.body.begin(), b.body.end());
  }
  // The total has to fit in six BCD digits before MakeBcd writes it.
  if (out.size() > lib::kMaxBcd) throw std::length_error("library larger than 999999 bytes");
  const auto total = MakeBcd(static_cast<uint32_t>(out.size()));
  std::copy(total.begin(), total.end(), out.begin() + lib::kTotalSize);

  for (size_t slot = 0; slot < sorted.size(); ++slot) {
    const LibBody& b = *sorted[slot];
    const size_t at = lib::kDirectory + slot * lib::kSlotSize;
    const LibKey name = PaddedName(b.name);
    std::copy(name.begin(), name.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    // Subtracting bodies.data() from the sorted pointer recovers the body's input index, which
    // selects its offset.
    const auto offset = MakeBcd(offsets[static_cast<size_t>(&b - bodies.data())]);
    std::copy(offset.begin(), offset.end(),
              out.begin() + static_cast<std::ptrdiff_t>(at + lib::kSlotOffset));
    const uint32_t size = static_cast<uint32_t>(b.body.size());
    // The size field is plain little-endian binary, unlike the BCD offset beside it.
    for (size_t i = 0; i < 4; ++i) {
      out[at + lib::kSlotSizeField + i] = static_cast<uint8_t>(size >> (8 * i));
    }
  }
  return out;
}

LibSearch FindLibScreen(std::span<const uint8_t> library, const LibKey& key) {
  LibSearch s;
  const int n = static_cast<int>(UsableSlots(library));
  // Trace with three sorted names and a key equal to slot 2: mid goes 3 (key below, hi = 3), 2
  // (not below, lo = 2), 3, 3; the repeat ends the loop. Slot N + 1 is never read and counts as
  // not below the key.
  int lo = 1, hi = n + 1, mid = -1, prev = 0;
  do {
    prev = mid;
    mid = (lo + hi + 1) / 2;
    s.probes.push_back(static_cast<uint16_t>(mid));
    bool below = false;  // the key is below the slot's name
    if (mid <= n) {
      const auto name = SlotName(library, static_cast<size_t>(mid));
      below = std::lexicographical_compare(key.begin(), key.end(), name.begin(), name.end());
    }
    (below ? hi : lo) = mid;
  } while (mid != prev);

  // The loop ends one past the last slot whose name is not above the key, so this steps back to
  // it; in the trace 3 becomes 2.
  mid -= 1;
  s.slot = static_cast<uint16_t>(mid);
  // Slot 0: the key sorts before every name, or the directory is empty.
  if (mid < 1) return s;
  const auto name = SlotName(library, static_cast<size_t>(mid));
  // Landing on a slot is not enough; all 8 bytes have to match.
  if (!std::equal(key.begin(), key.end(), name.begin())) return s;
  const size_t slot_at = lib::kDirectory + static_cast<size_t>(mid - 1) * lib::kSlotSize;
  const std::optional<uint32_t> offset = ReadBcd(library.subspan(slot_at + lib::kSlotOffset, 3));
  // Only checks that the offset lies inside the data; the stricter check against kBodies is made
  // by ReadLibrary alone.
  if (!offset || *offset >= library.size()) return s;
  s.found = true;
  // The body runs to the end of the library; the entry's size field is not used here.
  s.screen = library.subspan(*offset);
  return s;
}

LibraryRead ReadLibrary(std::span<const uint8_t> library) {
  LibraryRead r;
  // Records the reason and returns r with info still empty.
  auto fail = [&](std::string why) {
    r.error = std::move(why);
    return r;
  };
  // The whole header and directory have to be present before any field or slot is read.
  if (library.size() < lib::kBodies) {
    return fail("too short: " + std::to_string(library.size()) +
                " bytes, a library's header and directory take " + std::to_string(lib::kBodies));
  }
  LibraryInfo info;
  // The signature is a counted string: length byte 2, then 'S' and 'L'.
  if (library[lib::kSignature] != 2 || library[1] != 'S' || library[2] != 'L') {
    return fail("no library signature \"SL\" at its start");
  }
  info.signature = "SL";
  info.byte3 = library[lib::kByte3];
  const size_t date_len = library[lib::kDate];
  // 17 characters end at byte 21, just before the count at 22.
  if (date_len > 17) return fail("the date field is longer than 17 characters");
  info.date.assign(library.begin() + lib::kDate + 1,
                   library.begin() + static_cast<std::ptrdiff_t>(lib::kDate + 1 + date_len));
  info.count = Word(library, lib::kCount);
  if (info.count > lib::kSlots) {
    return fail("the directory claims " + std::to_string(info.count) + " entries, at most 100 fit");
  }
  const std::optional<uint32_t> total = ReadBcd(library.subspan(lib::kTotalSize, 3));
  if (!total) return fail("the total size is not packed BCD");
  info.total_size = *total;
  // The header's size has to equal the data's size exactly; a larger claim is reported as
  // truncated.
  if (info.total_size != library.size()) {
    return fail("the header gives a size of " + std::to_string(info.total_size) +
                " bytes, the data has " + std::to_string(library.size()) +
                (info.total_size > library.size() ? " (truncated)" : ""));
  }
  info.dir_offset = library[lib::kDirOffsetByte];
  info.dir_size = Word(library, lib::kDirSizeWord);

  for (size_t slot = 1; slot <= info.count; ++slot) {
    const size_t at = lib::kDirectory + (slot - 1) * lib::kSlotSize;
    const auto name = SlotName(library, slot);
    LibEntryInfo e;
    e.name.assign(name.begin(), name.end());
    // Trailing blanks are trimmed; an all-blank name becomes empty, because npos + 1 wraps to 0.
    e.name.erase(e.name.find_last_not_of(' ') + 1);
    const std::string which = "entry " + std::to_string(slot) + " (\"" + e.name + "\")";
    // Names have to increase strictly, so two equal neighbours also fail.
    if (slot > 1 && !std::lexicographical_compare(SlotName(library, slot - 1).begin(),
                                                  SlotName(library, slot - 1).end(),
                                                  name.begin(), name.end())) {
      return fail(which + " is out of order: the directory must be sorted by name");
    }
    const std::optional<uint32_t> offset = ReadBcd(library.subspan(at + lib::kSlotOffset, 3));
    if (!offset) return fail(which + ": its offset is not packed BCD");
    e.offset = *offset;
    e.size = Dword(library, at + lib::kSlotSizeField);
    // Comparing the size with the bytes left after the offset, instead of adding offset and size,
    // avoids overflowing 32 bits.
    if (e.offset < lib::kBodies || e.offset >= library.size() ||
        e.size > library.size() - e.offset) {
      return fail(which + ": its body (offset " + std::to_string(e.offset) + ", " +
                  std::to_string(e.size) + " bytes) lies outside the library's " +
                  std::to_string(library.size()) + " bytes");
    }
    info.entries.push_back(std::move(e));
  }
  r.info = std::move(info);
  return r;
}

}  // namespace rore::screens
