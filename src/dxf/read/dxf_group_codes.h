// DXF group codes: the kind of value each code carries in ASCII files and its layout in binary files.
#pragma once

#include <cstdint>

namespace kestrane {

// How an ASCII DXF value line is parsed.
enum class TdxfValueKind : std::uint8_t { vkText, vkInteger, vkFloat, vkHandle };

// How a binary DXF value is stored.
enum class TdxfBinLayout : std::uint8_t {
  blIllegal, blText, blDouble, blInt16, blInt32, blInt64, blByte, blChunk
};

struct TdxfCodeRange {
  int First, Last;
};

namespace dxf_codes {

inline constexpr TdxfCodeRange kInteger[] = {{60, 79},   {90, 99},   {170, 179}, {270, 290},
                                             {370, 389}, {400, 409}, {420, 429}, {440, 459},
                                             {1060, 1071}};
inline constexpr TdxfCodeRange kFloat[] = {{10, 59}, {110, 149}, {210, 239}, {460, 469}, {1010, 1059}};
inline constexpr TdxfCodeRange kHandle[] = {{5, 5}, {105, 105}, {320, 369}, {390, 399}, {1005, 1005}};

inline constexpr TdxfCodeRange kBinText[] = {{0, 9},     {100, 109}, {300, 309},  {320, 369},
                                             {390, 390}, {410, 419}, {430, 439}, {470, 479},
                                             {1000, 1003}, {1005, 1009}};
inline constexpr TdxfCodeRange kBinDouble[] = {{10, 59}, {110, 149}, {210, 249}, {460, 469}, {1010, 1059}};
inline constexpr TdxfCodeRange kBinInt16[] = {{60, 79}, {170, 179}, {270, 289}, {370, 389}, {1060, 1070}};
inline constexpr TdxfCodeRange kBinInt32[] = {{90, 99}, {420, 429}, {440, 459}, {1071, 1071}};
// 64-bit integers (for one, the header's $REQUIREDVERSIONS).
inline constexpr TdxfCodeRange kBinInt64[] = {{160, 169}};
inline constexpr TdxfCodeRange kBinByte[] = {{255, 257}, {290, 299}, {512, 512}};
inline constexpr TdxfCodeRange kBinChunk[] = {{310, 319}, {1004, 1004}};

template <size_t N>
constexpr bool InRanges(int code, const TdxfCodeRange (&ranges)[N]) {
  for (const TdxfCodeRange& r : ranges)
    if (code >= r.First && code <= r.Last) return true;
  return false;
}

}  // namespace dxf_codes

// Codes outside -5..1071 are text in ASCII files.
inline constexpr int kDxfMinKindCode = -5;
inline constexpr int kDxfMaxKindCode = 1071;

constexpr TdxfValueKind DxfValueKindFromRanges(int code) {
  using namespace dxf_codes;
  if (InRanges(code, kInteger)) return TdxfValueKind::vkInteger;
  if (InRanges(code, kFloat)) return TdxfValueKind::vkFloat;
  if (InRanges(code, kHandle)) return TdxfValueKind::vkHandle;
  return TdxfValueKind::vkText;
}

namespace dxf_codes {
// The ranges above as one lookup per pair: every value of the stream asks.
struct TdxfValueKindTable {
  TdxfValueKind Kinds[kDxfMaxKindCode - kDxfMinKindCode + 1];
  constexpr TdxfValueKindTable() : Kinds{} {
    for (int c = kDxfMinKindCode; c <= kDxfMaxKindCode; ++c)
      Kinds[c - kDxfMinKindCode] = DxfValueKindFromRanges(c);
  }
};
inline constexpr TdxfValueKindTable kValueKinds{};
}  // namespace dxf_codes

constexpr TdxfValueKind DxfValueKindOf(int code) {
  if (code < kDxfMinKindCode || code > kDxfMaxKindCode) return TdxfValueKind::vkText;
  return dxf_codes::kValueKinds.Kinds[code - kDxfMinKindCode];
}

constexpr TdxfBinLayout DxfBinLayoutOf(int code) {
  using namespace dxf_codes;
  if (InRanges(code, kBinText)) return TdxfBinLayout::blText;
  if (InRanges(code, kBinDouble)) return TdxfBinLayout::blDouble;
  if (InRanges(code, kBinInt16)) return TdxfBinLayout::blInt16;
  if (InRanges(code, kBinInt32)) return TdxfBinLayout::blInt32;
  if (InRanges(code, kBinInt64)) return TdxfBinLayout::blInt64;
  if (InRanges(code, kBinByte)) return TdxfBinLayout::blByte;
  if (InRanges(code, kBinChunk)) return TdxfBinLayout::blChunk;
  return TdxfBinLayout::blIllegal;
}

}  // namespace kestrane
