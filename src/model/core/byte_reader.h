// Bounds-checked little-endian reader over a block of bytes the model decodes
// itself (proxy graphics, binary ACIS data).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "model/core/model_error.h"

namespace kestrane {

// Thrown when a read would pass the end of the block.
class EsgBlockEnd : public EsgError {
 public:
  using EsgError::EsgError;
};

// Walks a borrowed block of bytes with one cursor and decodes numbers and strings from it. Reads
// go through Take, which checks the length before it moves the cursor, so a failed read throws and
// leaves the position unchanged. Nothing is copied on construction, so the block must outlive the
// reader.
class TsgByteReader {
 public:
  explicit TsgByteReader(std::span<const std::uint8_t> data) : data_(data) {}

  size_t Position() const { return pos_; }
  size_t Remaining() const { return data_.size() - pos_; }
  bool AtEnd() const { return pos_ >= data_.size(); }

  std::uint8_t ReadU8() { return Take(1)[0]; }
  std::int16_t ReadI16() { return static_cast<std::int16_t>(Read<std::uint16_t>()); }
  std::uint16_t ReadU16() { return Read<std::uint16_t>(); }
  std::int32_t ReadI32() { return static_cast<std::int32_t>(Read<std::uint32_t>()); }
  float ReadFloat() { return std::bit_cast<float>(Read<std::uint32_t>()); }
  double ReadDouble() { return std::bit_cast<double>(Read<std::uint64_t>()); }
  std::string ReadString(size_t n) {
    const std::uint8_t* p = Take(n);
    return std::string(reinterpret_cast<const char*>(p), n);
  }
  void Skip(size_t n) { Take(n); }
  // Moves to an absolute offset inside the block.
  void Seek(size_t offset) {
    // An offset equal to the size is allowed and leaves the reader at the end.
    if (offset > data_.size()) Fail(offset - pos_);
    pos_ = offset;
  }

 private:
  [[noreturn]] void Fail(size_t n) const {
    throw EsgBlockEnd("read of " + std::to_string(n) + " bytes at offset " +
                      std::to_string(pos_) + " passes the end of a block of " +
                      std::to_string(data_.size()) + " bytes");
  }
  const std::uint8_t* Take(size_t n) {
    // Comparing with the remaining count, not adding n to the position, keeps a huge n from
    // overflowing.
    if (n > Remaining()) Fail(n);
    const std::uint8_t* p = data_.data() + pos_;
    pos_ += n;
    return p;
  }
  template <class T>
  T Read() {
    const std::uint8_t* p = Take(sizeof(T));
    T v = 0;
    // Shifting the bytes together, lowest first, makes the result independent of the host's byte
    // order: 34 12 gives 0x1234.
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(static_cast<T>(p[i]) << (8 * i));
    return v;
  }

  std::span<const std::uint8_t> data_;
  size_t pos_ = 0;
};

}  // namespace kestrane
