// Binary DXF pair cursor.
#include "dxf/read/dxf_binary_reader.h"

#include <cstdio>
#include <cstring>

#include "model/core/model_error.h"

namespace kestrane {

namespace {

// Recognises binary DXF data and decodes it pair by pair: a group code of one or two bytes, then a
// value whose layout depends on that code. IsBinaryDXF checks the sentinel and finds the code
// width, which TdxfBinReader takes together with the data behind the sentinel. NextBinary checks
// the remaining length before it reads a value and stores it by layout; the typed getters then
// hand it out until the next pair is read.
constexpr std::string_view kBinaryName = "AutoCAD Binary DXF";
// File offset of the first byte after the sentinel.
constexpr size_t kSentinelSize = 22;

// Runs from the last byte to the first, so the bytes E8 03 give 0x03E8 = 1000 whatever the
// machine's byte order.
std::uint32_t Le(const char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

}  // namespace

bool IsBinaryDXF(std::string_view data, int& codeWidth) {
  // Shorter than the sentinel: an ASCII file that happens to start alike.
  if (data.size() < kBinaryDxfSentinel.size() || data.substr(0, kBinaryName.size()) != kBinaryName)
    return false;
  if (data.substr(0, kBinaryDxfSentinel.size()) != kBinaryDxfSentinel)
    throw EsgError("damaged binary DXF sentinel (were its line ends converted?)");
  const std::string_view rest = data.substr(kBinaryDxfSentinel.size());
  // The older form writes code 0 as one byte followed by the "S" of SECTION;
  // the newer one as two zero bytes.
  codeWidth = (rest.size() >= 2 && (rest[0] != 0 || rest[1] != 0)) ? 1 : 2;
  return true;
}

TdxfBinReader::TdxfBinReader(std::string_view data, int codeWidth)
    : TdxfReader(data), codeWidth_(codeWidth == 1 ? 1 : 2) {
  binary_ = true;
}

// `what` must take the code and then an offset. The sentinel is added back, so a pair at the start
// of the data is reported at 00000016, its place in the file.
void TdxfBinReader::Fail(const char* what, int code) const {
  char buf[96];
  std::snprintf(buf, sizeof buf, what, code,
                static_cast<unsigned>(static_cast<size_t>(pairStart_ - begin_) + kSentinelSize));
  throw EsgError(buf);
}

void TdxfBinReader::Need(size_t bytes, int code) const {
  if (static_cast<size_t>(end_ - cur_) < bytes) Fail("Data ends inside group %d at %.8x", code);
}

void TdxfBinReader::NextBinary() {
  pairStart_ = cur_;
  Code = 0;
  int_ = 0;
  float_ = 0;
  if (cur_ >= end_) {
    SetEnd();
    return;
  }
  Need(static_cast<size_t>(codeWidth_), 0);
  int code = static_cast<int>(Le(cur_, codeWidth_));
  cur_ += codeWidth_;
  // Code 1000 arrives here as FF E8 03.
  if (codeWidth_ == 1 && code == 255) {
    // One-byte codes cannot hold extended data codes: 255 escapes a 2-byte code.
    Need(2, code);
    code = static_cast<int>(Le(cur_, 2));
    cur_ += 2;
  }
  Code = code;
  layout_ = DxfBinLayoutOf(code);
  switch (layout_) {
    case TdxfBinLayout::blText: {
      const void* nul = std::memchr(cur_, 0, static_cast<size_t>(end_ - cur_));
      if (!nul) Fail("Data ends inside group %d at %.8x", code);
      const char* z = static_cast<const char*>(nul);
      // A view into the input, without a copy: the data must outlive it.
      value_ = std::string_view(cur_, static_cast<size_t>(z - cur_));
      kind_ = DxfValueKindOf(code);
      cur_ = z + 1;
      break;
    }
    case TdxfBinLayout::blDouble:
      Need(8, code);
      std::memcpy(&float_, cur_, 8);  // IEEE little-endian, as the machine's own
      cur_ += 8;
      break;
    case TdxfBinLayout::blInt16:
      Need(2, code);
      int_ = static_cast<std::int16_t>(Le(cur_, 2));
      cur_ += 2;
      break;
    case TdxfBinLayout::blInt32:
      Need(4, code);
      int_ = static_cast<std::int32_t>(Le(cur_, 4));
      cur_ += 4;
      break;
    case TdxfBinLayout::blInt64:
      Need(8, code);
      // The getter returns 32 bits, so the low half is kept while the cursor passes all eight
      // bytes.
      int_ = static_cast<std::int32_t>(Le(cur_, 4));
      cur_ += 8;
      break;
    case TdxfBinLayout::blByte:
      Need(1, code);
      int_ = static_cast<unsigned char>(*cur_);
      cur_ += 1;
      break;
    case TdxfBinLayout::blChunk: {
      Need(1, code);
      const size_t n = static_cast<unsigned char>(*cur_);
      // The cursor still stands on the length byte, hence 1 + n.
      Need(1 + n, code);
      static constexpr char kHex[] = "0123456789ABCDEF";
      // Two characters for each byte, 0x4F becoming "4F", so that callers read chunks as they do
      // in text files.
      chunk_.resize(2 * n);
      for (size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(cur_[1 + i]);
        chunk_[2 * i] = kHex[b >> 4];
        chunk_[2 * i + 1] = kHex[b & 15];
      }
      cur_ += 1 + n;
      break;
    }
    case TdxfBinLayout::blIllegal:
      Fail("Illegal group code %d at %.8x", code);
  }
}

std::string_view TdxfBinReader::BinaryString() {
  return layout_ == TdxfBinLayout::blChunk ? std::string_view(chunk_) : value_;
}

// A pair with another layout reads as 0 instead of failing; the float and handle getters do the
// same.
std::int32_t TdxfBinReader::OtherInteger() {
  switch (layout_) {
    case TdxfBinLayout::blInt16:
    case TdxfBinLayout::blInt32:
    case TdxfBinLayout::blInt64:
    case TdxfBinLayout::blByte: return int_;
    default: return 0;
  }
}

double TdxfBinReader::OtherFloat() { return layout_ == TdxfBinLayout::blDouble ? float_ : 0; }

THandle TdxfBinReader::OtherHandle() {
  THandle v = 0;
  return layout_ == TdxfBinLayout::blText && ParseDxfHandle(value_, v) ? v : 0;
}

}  // namespace kestrane
