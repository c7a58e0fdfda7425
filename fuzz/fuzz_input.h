#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace rore::fuzz {

// Reads a fuzzer's input from the front: fixed fields first, then whatever is
// left. A field past the end reads as zero (or empty), so every input is a
// valid one and the seed files stay easy to write by hand.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : bytes_(data, size) {}

  bool empty() const { return pos_ >= bytes_.size(); }

  uint8_t Byte() { return empty() ? 0 : bytes_[pos_++]; }
  bool Flag() { return (Byte() & 1) != 0; }
  uint16_t Word() {
    const uint8_t lo = Byte();
    return static_cast<uint16_t>(lo | (Byte() << 8));
  }

  // Up to `n` bytes.
  std::span<const uint8_t> Bytes(size_t n) {
    n = std::min(n, bytes_.size() - std::min(pos_, bytes_.size()));
    const auto out = bytes_.subspan(std::min(pos_, bytes_.size()), n);
    pos_ += n;
    return out;
  }
  // A length byte, then that many bytes (fewer at the end of the input).
  std::span<const uint8_t> Counted() { return Bytes(Byte()); }
  std::string CountedText() {
    const auto b = Counted();
    return std::string(b.begin(), b.end());
  }
  std::span<const uint8_t> Rest() { return Bytes(bytes_.size()); }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

}  // namespace rore::fuzz
