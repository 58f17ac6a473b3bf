// The binary DXF group-code stream: sentinel detection and the pair cursor
// over 1- or 2-byte group codes with typed little-endian values.
#pragma once

#include <string>

#include "dxf/read/dxf_pair_reader.h"

namespace kestrane {

// "AutoCAD Binary DXF" CR LF SUB NUL.
inline constexpr std::string_view kBinaryDxfSentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

// True when `data` begins with the binary sentinel; `codeWidth` is then 1 or 2.
// A file whose first bytes name the binary form but whose sentinel is damaged
// (line-end conversion turns its CR LF into LF) raises an error instead of
// being read as ASCII.
bool IsBinaryDXF(std::string_view data, int& codeWidth);

// Binary pairs over the data that follows the sentinel.
class TdxfBinReader : public TdxfReader {
 public:
  TdxfBinReader(std::string_view data, int codeWidth);

 protected:
  void NextBinary() override;
  std::string_view BinaryString() override;
  std::int32_t OtherInteger() override;
  double OtherFloat() override;
  THandle OtherHandle() override;

 private:
  [[noreturn]] void Fail(const char* what, int code) const;
  void Need(size_t bytes, int code) const;
  int codeWidth_;
  TdxfBinLayout layout_ = TdxfBinLayout::blText;
  std::string chunk_;  // a binary chunk as upper-case hexadecimal text
};

}  // namespace kestrane
