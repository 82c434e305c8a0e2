#pragma once
// The fuzzer's bytes, read as a parser would get them: the whole input as
// text or bytes, or taken piece by piece (a choice byte, then a chunk) by
// harnesses that need several inputs, such as a sequence of RTU replies.
// Reading past the end gives zeros and empty chunks, never an overrun.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane32::Fuzz {

class FuzzInput {
 public:
  explicit FuzzInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Everything not yet taken.
  std::span<const std::uint8_t> Rest() const { return bytes_.subspan(position_); }
  std::string_view Text() const {
    const auto rest = Rest();
    return {reinterpret_cast<const char*>(rest.data()), rest.size()};
  }
  bool Empty() const { return position_ >= bytes_.size(); }

  std::uint8_t Byte() { return Empty() ? 0 : bytes_[position_++]; }
  std::uint16_t Word() { return static_cast<std::uint16_t>((Byte() << 8) | Byte()); }
  // Up to `count` bytes.
  std::span<const std::uint8_t> Take(std::size_t count) {
    const std::size_t n = std::min(count, bytes_.size() - std::min(position_, bytes_.size()));
    const auto piece = bytes_.subspan(std::min(position_, bytes_.size()), n);
    position_ += n;
    return piece;
  }
  // A chunk led by its length byte.
  std::vector<std::uint8_t> Chunk() {
    const auto piece = Take(Byte());
    return {piece.begin(), piece.end()};
  }
  // Text up to the next 0 byte (or the end); the 0 is taken too.
  std::string Line() {
    std::string text;
    while (!Empty()) {
      const char c = static_cast<char>(Byte());
      if (c == '\0') break;
      text.push_back(c);
    }
    return text;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace Korvane32::Fuzz
