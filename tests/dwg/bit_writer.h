// Test fixtures: a small writer of DWG bit codes for building sections and files in memory.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrane::testing {

// Appends codes most significant bit first, as the reader takes them. Each
// number is written in the shortest form the code allows.
class TBitWriter {
 public:
  void Bits(std::uint64_t value, unsigned n) {
    for (unsigned i = n; i-- > 0;) {
      if (bits_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (bits_ % 8));
      ++bits_;
    }
  }
  void B(bool b) { Bits(b ? 1 : 0, 1); }
  void BB(unsigned code) { Bits(code, 2); }
  void RC(std::uint8_t v) { Bits(v, 8); }
  void RS(std::int32_t v) {
    RC(static_cast<std::uint8_t>(v));
    RC(static_cast<std::uint8_t>(v >> 8));
  }
  void RL(std::int64_t v) {
    for (int i = 0; i < 4; ++i) RC(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void RD(double v) {
    const auto u = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) RC(static_cast<std::uint8_t>(u >> (8 * i)));
  }
  void BS(std::int32_t v) {
    if (v == 0) return BB(2);
    if (v == 256) return BB(3);
    if (v > 0 && v < 256) return BB(1), RC(static_cast<std::uint8_t>(v));
    BB(0), RS(v);
  }
  void BL(std::int64_t v) {
    if (v == 0) return BB(2);
    if (v > 0 && v < 256) return BB(1), RC(static_cast<std::uint8_t>(v));
    BB(0), RL(v);
  }
  void BD(double v) {
    if (v == 0.0 && !std::signbit(v)) return BB(2);
    if (v == 1.0) return BB(1);
    BB(0), RD(v);
  }
  void Point3BD(double x, double y, double z) { BD(x), BD(y), BD(z); }
  void TV(std::string_view text) {
    BS(static_cast<std::int32_t>(text.size()));
    for (char c : text) RC(static_cast<std::uint8_t>(c));
  }
  // An absolute handle reference (code 0 unless given).
  void H(std::uint64_t handle, unsigned code = 0) {
    unsigned n = 0;
    while (n < 8 && (handle >> (8 * n)) != 0) ++n;
    RC(static_cast<std::uint8_t>((code << 4) | n));
    for (unsigned i = n; i-- > 0;) RC(static_cast<std::uint8_t>(handle >> (8 * i)));
  }
  void Bytes(std::string_view raw) {
    for (char c : raw) RC(static_cast<std::uint8_t>(c));
  }

  std::uint64_t BitCount() const { return bits_; }
  const std::vector<std::uint8_t>& Data() const { return bytes_; }
  std::string Text() const { return std::string(bytes_.begin(), bytes_.end()); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t bits_ = 0;
};

}  // namespace kestrane::testing
