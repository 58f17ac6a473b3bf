// Bit buffer of the DWG writer: the codes whose form depends on the value, patches, inserts and the CRC.
#include "dwg/write/dwg_bits.h"

#include <array>
#include <cmath>

#include "dwg/code_pages.h"
#include "dwg/write/dwg_crc.h"
#include "model/core/text_encoding.h"
#include "model/geometry/ocs.h"

namespace kestrane {

namespace {

// The position in kDwgCodePages is itself the DWG number, so the order of that table matters. With
// duplicate entries the first match wins, and -1 means the code page is not listed.
int IndexOfCodePage(int codePage) {
  for (std::size_t i = 0; i < kDwgCodePages.size(); ++i)
    if (kDwgCodePages[i] == codePage) return static_cast<int>(i);
  return -1;
}

// A reader takes a TV length as a signed 16-bit number.
constexpr std::size_t kLongestText = 0x7FFF;

}  // namespace

int DwgCodePageIndex(int windowsCodePage) {
  const int ansi = AnsiCodePage();
  int index = IndexOfCodePage(windowsCodePage == 0 ? ansi : windowsCodePage);
  if (index < 0) index = IndexOfCodePage(ansi);
  return index < 0 ? 0 : index;
}

// The length of buf_ serves as the capacity, while size_ counts the bits in use. It doubles from
// at least 256 until `need` fits, so 300 bytes asked of a 256-byte buffer give 512. resize fills
// the new bytes with zero, which PutBits relies on when it ORs appended bits into place. Pointers
// into the buffer taken earlier may no longer hold.
void TsgDWGBits::Grow(std::size_t need) {
  std::size_t capacity = buf_.size() < 256 ? 256 : buf_.size() * 2;
  while (capacity < need) capacity *= 2;
  buf_.resize(capacity);
}

// With 10 bits written and the position at 4, +20 from the current position stops at 10, and -3
// from the end goes to 7. An offset of -11 from the end is ignored.
void TsgDWGBits::Seek(std::int64_t offset, TSeekOrigin origin) {
  if (size_ == 0) return;
  const auto size = static_cast<std::int64_t>(size_);
  switch (origin) {
    case soBeginning:
      if (offset >= 0 && offset <= size) pos_ = static_cast<std::uint64_t>(offset);
      break;
    case soCurrent: {
      std::int64_t p = static_cast<std::int64_t>(pos_) + offset;
      if (p < 0) p = 0;
      if (p > size) p = size;
      pos_ = static_cast<std::uint64_t>(p);
      break;
    }
    case soEnd:
      if (offset <= 0 && -offset <= size) pos_ = static_cast<std::uint64_t>(size + offset);
      break;
  }
}

// The field must already lie wholly inside the data. Since the size is put back, bits patched past
// the end would stay set, and later appended bits would be ORed onto them.
void TsgDWGBits::PatchRC(std::uint64_t bitPosition, std::uint8_t value) {
  const std::uint64_t pos = pos_, size = size_;
  pos_ = bitPosition;
  WriteRC(value);
  pos_ = pos;
  size_ = size;
}

void TsgDWGBits::PatchRS(std::uint64_t bitPosition, std::uint16_t value) {
  const std::uint64_t pos = pos_, size = size_;
  pos_ = bitPosition;
  WriteRS(value);
  pos_ = pos;
  size_ = size;
}

void TsgDWGBits::PatchRL(std::uint64_t bitPosition, std::uint32_t value) {
  const std::uint64_t pos = pos_, size = size_;
  pos_ = bitPosition;
  WriteRL(value);
  pos_ = pos;
  size_ = size;
}

// `bytes` must not point into this buffer, because growing can move the memory and the shift
// overwrites it. A partly filled last byte counts as whole: 12 bits with 2 bytes inserted become
// 32 bits. Bit positions noted earlier at or after the insertion point are off by the inserted
// length.
void TsgDWGBits::InsertBytes(std::uint64_t byteOffset, std::span<const std::uint8_t> bytes) {
  const std::uint64_t oldBytes = ByteSize();
  if (byteOffset > oldBytes) return;
  const std::size_t n = bytes.size();
  const std::size_t newBytes = static_cast<std::size_t>(oldBytes) + n;
  if (newBytes > buf_.size()) Grow(newBytes);
  std::uint8_t* d = buf_.data();
  std::memmove(d + byteOffset + n, d + byteOffset, static_cast<std::size_t>(oldBytes - byteOffset));
  if (n) std::memcpy(d + byteOffset, bytes.data(), n);
  if (newBytes > touched_) touched_ = newBytes;
  size_ = pos_ = static_cast<std::uint64_t>(newBytes) * 8;
}

void TsgDWGBits::InsertMS(std::uint64_t byteOffset, std::uint32_t value) {
  // Three words are enough, since 32 bits split into at most three 15-bit groups. For 0x12345 the
  // low group 0x2345 gets the continuation bit and is stored as 45 A3, followed by 02 00. A value
  // of 0 still yields one word.
  std::array<std::uint8_t, 6> ms{};
  std::size_t n = 0;
  do {
    std::uint32_t word = value & 0x7FFF;
    value >>= 15;
    if (value) word |= 0x8000;
    ms[n++] = static_cast<std::uint8_t>(word);
    ms[n++] = static_cast<std::uint8_t>(word >> 8);
  } while (value);
  InsertBytes(byteOffset, std::span<const std::uint8_t>(ms.data(), n));
}

// The position must be at the end of the data, as the padding goes in at the position while the
// sum covers the whole ByteSize. The returned count includes the padding bits.
int TsgDWGBits::WriteCRC(std::uint16_t seed, bool byteSwap) {
  int bits = 0;
  while (pos_ & 7) bits += WriteB(false);
  const std::uint16_t crc = DwgCrc16(Bytes(), seed);
  return bits + WriteRS(byteSwap ? static_cast<std::uint16_t>((crc >> 8) | (crc << 8)) : crc);
}

int TsgDWGBits::WriteBytes(std::span<const std::uint8_t> bytes, bool reversed) {
  // On a byte boundary the block is copied at once. Room comes before buf_.data() is read because
  // it may reallocate.
  if (!reversed && (pos_ & 7) == 0 && !bytes.empty()) {
    Room(8 * static_cast<std::uint64_t>(bytes.size()));
    std::memcpy(buf_.data() + (pos_ >> 3), bytes.data(), bytes.size());
    Moved(pos_ + 8 * static_cast<std::uint64_t>(bytes.size()));
    return static_cast<int>(8 * bytes.size());
  }
  if (reversed)
    for (std::size_t i = bytes.size(); i-- > 0;) WriteRC(bytes[i]);
  else
    for (const std::uint8_t b : bytes) WriteRC(b);
  return static_cast<int>(8 * bytes.size());
}

int TsgDWGBits::WriteFill(std::uint8_t value, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) WriteRC(value);
  return static_cast<int>(8 * count);
}

int TsgDWGBits::WriteBT(double value) {
  if (std::fabs(value) <= 1e-12) return WriteB(true);
  return WriteB(false) + WriteBD(value);
}

int TsgDWGBits::WriteBE(const TFPoint& e) {
  if (std::fabs(e.X) < 1e-9 && std::fabs(e.Y) < 1e-9 && std::fabs(e.Z - 1.0) < 1e-9) return WriteB(true);
  return WriteB(false) + Write3BD(e);
}

int TsgDWGBits::WriteDD(double value, double defaultValue) {
  // Differences below 1e-9 are dropped, so the reader gets the default instead of the exact value.
  if (std::fabs(value - defaultValue) < 1e-9) return PutBits(0, 2);
  const auto v = std::bit_cast<std::uint64_t>(value), d = std::bit_cast<std::uint64_t>(defaultValue);
  // The choice compares bit patterns, not magnitudes. Against a default of 1.0, the value 1.5
  // differs in the top 16 bits and takes 66 bits in all. 1.0001 differs only below them and takes
  // 50, and 1.0000001 shares the upper 32 bits and takes 34.
  if ((v >> 48) != (d >> 48)) return PutBits(3, 2) + WriteRD(value);
  if (((v >> 32) & 0xFFFF) == ((d >> 32) & 0xFFFF))
    return PutBits(1, 2) + WriteRL(static_cast<std::uint32_t>(v));
  return PutBits(2, 2) + WriteRS(static_cast<std::uint16_t>(v >> 32)) + WriteRL(static_cast<std::uint32_t>(v));
}

int TsgDWGBits::WriteOcsPoint(const TFPoint& p, const TFPoint& extrusion) {
  if (extrusion == cnstExtrusion) return Write3BD(p);
  return Write3BD(OcsToWcs(p, extrusion));
}

int TsgDWGBits::WriteXDirection(double angle, const TFPoint& extrusion) {
  if (std::fabs(angle) <= 1e-12) return Write3BD({1, 0, 0});
  const TFPoint direction{std::cos(angle), std::sin(angle), 0};
  if (extrusion == cnstExtrusion) return Write3BD(direction);
  return Write3BD(OcsToWcs(direction, extrusion));
}

int TsgDWGBits::WriteMC(std::int32_t value) {
  const bool negative = value < 0;
  // Negating in unsigned arithmetic keeps the lowest 32-bit value, whose magnitude does not fit a
  // signed number, from overflowing.
  const std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  std::array<std::uint8_t, 5> groups{};
  for (int i = 0; i < 5; ++i) groups[static_cast<std::size_t>(i)] = (magnitude >> (7 * i)) & 0x7F;
  int last = 4;
  while (last > 0 && groups[static_cast<std::size_t>(last)] == 0) --last;
  if (magnitude == 0) last = 4;
  // The sign takes the 0x40 bit of the last byte: a group that uses it needs one more byte.
  if ((groups[static_cast<std::size_t>(last)] & 0x40) && last < 4) ++last;
  int bits = 0;
  for (int i = 0; i < last; ++i) bits += WriteRC(static_cast<std::uint8_t>(groups[static_cast<std::size_t>(i)] | 0x80));
  std::uint8_t tail = groups[static_cast<std::size_t>(last)];
  if (negative) tail |= 0x40;
  return bits + WriteRC(tail);
}

// 300 gives AC 02: the low seven bits 0x2C with the continuation bit, then 2.
int TsgDWGBits::WriteUMC(std::uint64_t value) {
  int bits = 0;
  do {
    std::uint8_t b = value & 0x7F;
    value >>= 7;
    if (value) b |= 0x80;
    bits += WriteRC(b);
  } while (value);
  return bits;
}

// Same grouping as InsertMS, but written at the current position, which need not be on a byte
// boundary. 40000 gives the words 0x9C40 and 0x0001.
int TsgDWGBits::WriteMS(std::uint32_t value) {
  int bits = 0;
  do {
    std::uint16_t word = value & 0x7FFF;
    value >>= 15;
    if (value) word |= 0x8000;
    bits += WriteRS(word);
  } while (value);
  return bits;
}

namespace {

// Handle 0 needs 0 bytes and 0x1F4 needs 2. The n < 8 test also stops before a shift by 64 bits,
// which is undefined.
unsigned HandleByteCount(THandle h) {
  unsigned n = 0;
  while (n < 8 && (h >> (8 * n)) != 0) ++n;
  return n;
}

}  // namespace

int TsgDWGBits::WriteHandle(unsigned code, THandle handle) {
  const unsigned n = HandleByteCount(handle);
  const std::uint64_t head = ((code & 0xF) << 4) | n;
  // The handle's bytes from the highest are its value written big-endian.
  if (n <= 6) return PutBits((head << (8 * n)) | handle, 8 + 8 * n);
  int bits = WriteRC(static_cast<std::uint8_t>(head));
  for (unsigned i = n; i-- > 0;) bits += WriteRC(static_cast<std::uint8_t>(handle >> (8 * i)));
  return bits;
}

int TsgDWGBits::WriteHandleRecord(unsigned index, THandle handle) {
  if (handle == 0) return WriteRC(0);
  const unsigned n = HandleByteCount(handle);
  int bits = WriteRC(static_cast<std::uint8_t>(n)) + WriteRC(static_cast<std::uint8_t>(index));
  for (unsigned i = n; i-- > 0;) bits += WriteRC(static_cast<std::uint8_t>(handle >> (8 * i)));
  return bits;
}

int TsgDWGBits::WriteTV(std::string_view text, bool terminator) {
  // The cut leaves room for the terminator, so at most 32766 text bytes are kept when one is asked
  // for. It works on bytes and can split a multibyte character or an escape.
  if (text.size() > kLongestText - (terminator ? 1 : 0)) text = text.substr(0, kLongestText - (terminator ? 1 : 0));
  const bool zero = terminator && !text.empty();
  const std::size_t length = text.size() + (zero ? 1 : 0);
  int bits = WriteBS(static_cast<std::int32_t>(length));
  bits += WriteBytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (zero) bits += WriteRC(0);
  return bits;
}

int TsgDWGBits::WriteEedText(std::string_view text, int dwgCodePageIndex) {
  // The cut keeps the length from wrapping in its 16-bit field, where 65536 would become 0. The
  // length counts the text bytes only, not the code-page byte.
  if (text.size() > 0xFFFF) text = text.substr(0, 0xFFFF);
  int bits = WriteRS(static_cast<std::uint16_t>(text.size())) + WriteRC(static_cast<std::uint8_t>(dwgCodePageIndex));
  return bits + WriteBytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

int TsgDWGBits::WriteCMC(const TsgColorCAD& color) {
  // A true colour that carries its own index skips this switch. Values not listed here fall
  // through to the palette search below.
  if (color.Kind == TsgColorCAD::ckTrue && color.Index == TsgColorCAD::kNoIndex) {
    // Reserved values of the true-colour field stand for index colours.
    switch (static_cast<std::uint32_t>(color.Value)) {
      case 0x1FFFFFFF: return WriteBS(7);
      case 0x2FFFFFFF: return WriteBS(clByLayer);
      case 0x3FFFFFFF: return WriteBS(clByBlock);
      default: break;
    }
  }
  return WriteBS(NearestColorIndex(color));
}

}  // namespace kestrane
