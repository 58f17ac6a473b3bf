// Bit buffer of the DWG writer: the write codes of AutoCAD 2000 files (B, BB, BS, BL, BD, DD, RC, RS, RL, RD, MC, MS, H, TV, CMC), patches, inserts and the CRC.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <span>
#include <string_view>
#include <vector>

#include "model/core/types.h"

namespace kestrane {

// The DWG code-page number of a Windows code page (0 stands for the ANSI code
// page setting); the ANSI code page's number when the table has none for it,
// and 0 when it has none for that either.
int DwgCodePageIndex(int windowsCodePage);

// Bits fill each byte from its most significant bit down; raw numbers (RS, RL,
// RD) are little-endian and may start at any bit. Writing at a position inside
// the data replaces exactly the bits written and keeps every other bit.
// Bits never written are zero. The memory is kept by Clear, so one buffer
// serves object after object without allocating.
class TsgDWGBits {
 public:
  enum TSeekOrigin { soBeginning, soCurrent, soEnd };

  // Empties the buffer (position and size 0), keeping its memory.
  void Clear() {
    if (touched_) std::memset(buf_.data(), 0, touched_);
    touched_ = 0;
    pos_ = size_ = 0;
  }
  // Makes room for `bytes` bytes in all without growing again.
  void Reserve(std::size_t bytes) {
    if (buf_.size() < bytes) buf_.resize(bytes);
  }

  std::uint64_t BitPosition() const { return pos_; }
  // The bits written: the highest position any write reached.
  std::uint64_t BitSize() const { return size_; }
  std::uint64_t ByteSize() const { return (size_ + 7) >> 3; }
  std::span<const std::uint8_t> Bytes() const { return {buf_.data(), static_cast<std::size_t>(ByteSize())}; }

  // Moves the write position. From the beginning the offset must lie in
  // 0..BitSize; from the current position it is cut to 0..BitSize; from the end
  // it must be 0 or negative and at most BitSize in size. Offsets outside
  // these ranges, and any seek in an empty buffer, leave the position as it is.
  void Seek(std::int64_t offset, TSeekOrigin origin);

  // Replace the bits at `bitPosition` with the value and put the write
  // position back; the size does not change (sizes known only later).
  void PatchRC(std::uint64_t bitPosition, std::uint8_t value);
  void PatchRS(std::uint64_t bitPosition, std::uint16_t value);
  void PatchRL(std::uint64_t bitPosition, std::uint32_t value);

  // Inserts bytes at a byte offset (at most ByteSize, else nothing happens):
  // the size becomes the old whole bytes plus the inserted ones and the
  // position moves to the new end.
  void InsertBytes(std::uint64_t byteOffset, std::span<const std::uint8_t> bytes);
  // Inserts the MS form of a value (the size in front of an object).
  void InsertMS(std::uint64_t byteOffset, std::uint32_t value);

  // Pads with zero bits to a whole byte, then writes the CRC-16 of the whole
  // buffer from its first byte, continued from `seed`: low byte first, or high
  // byte first with `byteSwap` (the object map's blocks).
  int WriteCRC(std::uint16_t seed, bool byteSwap = false);

  void SaveToStream(std::ostream& stream) const {
    stream.write(reinterpret_cast<const char*>(buf_.data()), static_cast<std::streamsize>(ByteSize()));
  }
  void AppendTo(std::vector<std::uint8_t>& out) const {
    const auto b = Bytes();
    out.insert(out.end(), b.begin(), b.end());
  }

  // --- raw codes; every write returns the number of bits it wrote

  int WriteB(bool value) { return PutBits(value ? 1 : 0, 1); }
  // 1 when the flag set and the mask share a bit.
  int WriteB(std::uint32_t flags, std::uint32_t mask) { return WriteB((flags & mask) != 0); }
  int WriteBB(unsigned value) { return PutBits(value & 3, 2); }
  int WriteRC(std::uint8_t value) { return PutBits(value, 8); }
  int WriteRS(std::uint16_t value) { return PutLE(value, 2); }
  int WriteRL(std::uint32_t value) { return PutLE(value, 4); }
  int WriteRD(double value) { return PutLE(std::bit_cast<std::uint64_t>(value), 8); }
  // Raw bytes, first to last, or last to first when `reversed`.
  int WriteBytes(std::span<const std::uint8_t> bytes, bool reversed = false);
  int WriteFill(std::uint8_t value, std::size_t count);

  int Write2RD(const TFPoint& p) { return WriteRD(p.X) + WriteRD(p.Y); }
  int Write3RD(const TFPoint& p) { return WriteRD(p.X) + WriteRD(p.Y) + WriteRD(p.Z); }

  // --- compressed codes, in the shortest form the writer chooses

  // 0: BB 10; 256: BB 11; 1 to 255: BB 01 and RC; anything else (as 16 bits) BB 00 and RS.
  int WriteBS(std::int32_t value) {
    const std::uint16_t u = static_cast<std::uint16_t>(value);
    if (u == 0) return PutBits(2, 2);
    if (u == 256) return PutBits(3, 2);
    if (u < 256) return PutBits(0x100u | u, 10);
    return PutBits(0, 2) + WriteRS(u);
  }
  // 0: BB 10; 1 to 255: BB 01 and RC; anything else BB 00 and RL.
  int WriteBL(std::int64_t value) {
    const std::uint32_t u = static_cast<std::uint32_t>(value);
    if (u == 0) return PutBits(2, 2);
    if (u < 256) return PutBits(0x100u | u, 10);
    return PutBits(0, 2) + WriteRL(u);
  }
  // Exactly 0.0 (either sign): BB 10; exactly 1.0: BB 01; else BB 00 and RD.
  int WriteBD(double value) {
    if (value == 0.0) return PutBits(2, 2);
    if (value == 1.0) return PutBits(1, 2);
    return PutBits(0, 2) + WriteRD(value);
  }
  int Write2BD(const TFPoint& p) { return WriteBD(p.X) + WriteBD(p.Y); }
  int Write3BD(const TFPoint& p) { return WriteBD(p.X) + WriteBD(p.Y) + WriteBD(p.Z); }
  // Thickness: B 1 for 0 (within 1e-12), else B 0 and BD.
  int WriteBT(double value);
  // Extrusion: B 1 for (0, 0, 1) (each part within 1e-9), else B 0 and 3BD.
  int WriteBE(const TFPoint& extrusion);
  // A value against the default the reader already holds: BB 00 alone when
  // they are equal within 1e-9, else as many of the low bytes as differ.
  int WriteDD(double value, double defaultValue);
  int Write3DD(const TFPoint& p, const TFPoint& defaults) {
    return WriteDD(p.X, defaults.X) + WriteDD(p.Y, defaults.Y) + WriteDD(p.Z, defaults.Z);
  }
  // A point of the object coordinate system of `extrusion`, written in world coordinates.
  int WriteOcsPoint(const TFPoint& p, const TFPoint& extrusion);
  // The direction of an angle (radians) in the plane of `extrusion`, in world coordinates.
  int WriteXDirection(double angle, const TFPoint& extrusion);

  // Signed MC: 7-bit groups from the lowest, 0x80 on every byte but the last,
  // 0x40 of the last for a negative value. 0 is 80 80 80 80 00.
  int WriteMC(std::int32_t value);
  // Unsigned MC: 7-bit groups from the lowest while bits remain; 0 is 00.
  int WriteUMC(std::uint64_t value);
  // MS: 15-bit groups from the lowest as little-endian words, 0x8000 while bits remain.
  int WriteMS(std::uint32_t value);

  // Handle reference: code and byte count in one byte, then the handle's
  // bytes from the highest non-zero one down; 0 is the code byte alone.
  int WriteHandle(unsigned code, THandle handle);
  // A handle record of the second file header: byte count, record index and
  // the bytes from the highest; 0 is a single zero byte.
  int WriteHandleRecord(unsigned index, THandle handle);

  // TV: BS length, then the text's bytes (the model's bytes in the file's
  // code page, escapes included); with `terminator` a non-empty text gets a
  // zero byte, counted in the length. Texts are cut to the 32767 bytes a
  // reader takes.
  int WriteTV(std::string_view text, bool terminator = false);
  // A text of extended data: RS length, RC DWG code-page number, the bytes.
  int WriteEedText(std::string_view text, int dwgCodePageIndex);
  // CMC: the colour index (0 by block, 256 by layer); a true colour gives the
  // index kept beside it, or the nearest palette colour.
  int WriteCMC(const TsgColorCAD& color);

 private:
  // Writes the low n bits of value (n at most 64), highest first.
  int PutBits(std::uint64_t value, unsigned n) {
    if (pos_ == size_ && n <= 56) {
      // Appending: the bits after the end are zero, so the value is ORed
      // into a big-endian window of eight bytes.
      const std::size_t byte = static_cast<std::size_t>(pos_ >> 3);
      if (byte + 8 > buf_.size()) Grow(byte + 8);
      const unsigned k = static_cast<unsigned>(pos_ & 7);
      std::uint64_t w;
      std::memcpy(&w, buf_.data() + byte, 8);
      if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
      w |= (value & ((std::uint64_t{1} << n) - 1)) << (64 - k - n);
      if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
      std::memcpy(buf_.data() + byte, &w, 8);
      pos_ = size_ = pos_ + n;
      const std::size_t used = static_cast<std::size_t>((pos_ + 7) >> 3);
      if (used > touched_) touched_ = used;
      return static_cast<int>(n);
    }
    return PutBitsInside(value, n);
  }
  // The same anywhere: every other bit of the bytes it touches is kept.
  int PutBitsInside(std::uint64_t value, unsigned n) {
    Room(n);
    std::uint64_t p = pos_;
    std::uint8_t* d = buf_.data();
    unsigned left = n;
    while (left) {
      const unsigned k = static_cast<unsigned>(p & 7), room = 8 - k, take = left < room ? left : room;
      const unsigned shift = room - take;
      const unsigned ones = (1u << take) - 1;
      const unsigned bits = static_cast<unsigned>((value >> (left - take)) & ones);
      std::uint8_t& b = d[p >> 3];
      b = static_cast<std::uint8_t>((b & ~(ones << shift)) | (bits << shift));
      p += take;
      left -= take;
    }
    Moved(p);
    return static_cast<int>(n);
  }
  // The low n bytes of value, least significant first.
  int PutLE(std::uint64_t value, unsigned n) {
    if ((pos_ & 7) == 0) {
      Room(8 * n);
      std::uint8_t* d = buf_.data() + (pos_ >> 3);
      for (unsigned i = 0; i < n; ++i) d[i] = static_cast<std::uint8_t>(value >> (8 * i));
      Moved(pos_ + 8 * n);
      return static_cast<int>(8 * n);
    }
    // The bytes in writing order as one big-endian number.
    const std::uint64_t ordered = __builtin_bswap64(value) >> (64 - 8 * n);
    if (n <= 4) return PutBits(ordered, 8 * n);
    PutBits(ordered >> 32, 8 * n - 32);
    return PutBits(ordered & 0xFFFFFFFF, 32) + static_cast<int>(8 * n - 32);
  }
  void Room(std::uint64_t bits) {
    const std::size_t need = static_cast<std::size_t>((pos_ + bits + 7) >> 3);
    if (need > buf_.size()) Grow(need);
    if (need > touched_) touched_ = need;
  }
  void Moved(std::uint64_t p) {
    pos_ = p;
    if (p > size_) size_ = p;
  }
  void Grow(std::size_t need);

  std::vector<std::uint8_t> buf_;
  std::size_t touched_ = 0;  // bytes that may hold set bits
  std::uint64_t pos_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace kestrane
