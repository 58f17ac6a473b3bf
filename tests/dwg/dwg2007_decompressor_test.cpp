// The LZ77 scheme of DWG 2007 pages: literal orders, length bytes, the match opcodes, and streams that would leave their bounds.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "dwg/container/dwg2007_decompressor.h"
#include "dwg2007_fixtures.h"

namespace kestrane {
namespace {

// Bytes 1, 2, ..., n.
TBytes Count(size_t n, std::uint8_t from = 1) {
  TBytes b(n);
  std::iota(b.begin(), b.end(), from);
  return b;
}

TBytes Cat(std::initializer_list<TBytes> parts) {
  TBytes all;
  for (const TBytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct TRun {
  TBytes Out;
  bool Stopped;
};

TRun Decode(const TBytes& in, size_t outSize) {
  TsgDWG2007Decompressor d;
  TBytes out(outSize, 0xEE);  // bytes not written stay 0xEE
  const size_t n = d.Decompress(in, out);
  out.resize(n);
  return {out, d.Stopped()};
}

// A run of 32 stored bytes: its quarters in reverse order.
TBytes Quarters(const TBytes& s) {
  TBytes out(32);
  for (size_t i = 0; i < 32; ++i) out[i] = s[24 - 8 * (i / 8) + i % 8];
  return out;
}

TEST(Dwg2007Decompressor, LiteralRunsAndMatches) {
  const TBytes s32 = Count(32);
  const TBytes s37 = Count(37);
  const TBytes s28 = Count(28);
  const TBytes s34 = Count(34);
  const TBytes s261 = Count(261, 0);
  struct TCase {
    const char* name;
    TBytes in;
    TBytes want;
  };
  const TCase kCases[] = {
      // A 0x2X first byte and three more: the third's low bits give the first literals.
      {"five literals", {0x20, 0, 0, 0x05, 'a', 'b', 'c', 'd', 'e'}, {'e', 'a', 'b', 'c', 'd'}},
      {"two literals", {0x20, 0, 0, 0x02, 'a', 'b'}, {'b', 'a'}},
      {"first byte 0x20, third byte 0x0B", {0x20, 0x77, 0x66, 0x0B, 'a', 'b', 'c'}, {'c', 'b', 'a'}},
      // Length byte 24: 32 literals, one group.
      {"32 literals", Cat({{24}, s32}), Quarters(s32)},
      // Length byte 29: 37 literals, a group and a tail of five.
      {"37 literals", Cat({{29}, s37}), Cat({Quarters(TBytes(s37.begin(), s37.begin() + 32)), {37, 33, 34, 35, 36}})},
      // 28 literals: the tail order of 28.
      {"length byte 15 then 0x05", Cat({{0x0F, 0x05}, s28}),
       {25, 26, 27, 28, 17, 18, 19, 20, 21, 22, 23, 24, 9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8}},
      // 34 literals, then 0x31 0x10: three bytes from 34 back; no literals follow.
      {"match 0x31 0x10", Cat({{26}, StoreLiterals(s34), {0x31, 0x10}}), Cat({s34, {1, 2, 3}})},
      // 261 literals, then 0x12 0x04 0x09: five bytes from 261 back, then one literal.
      {"match 0x12 0x04 0x09", Cat({{0x0F, 238}, StoreLiterals(s261), {0x12, 0x04, 0x09, 'z'}}),
       Cat({s261, {0, 1, 2, 3, 4}, {'z'}})},
      // A match longer than its distance repeats the last bytes.
      {"overlapping match", {0x20, 0, 0, 0x02, 'a', 'b', 0x51, 0x00}, {'b', 'a', 'b', 'a', 'b', 'a', 'b'}},
      // After a match without literals, 0xF0 to 0xFF are the 0x00 to 0x0F form:
      // 0xF2 0x01 0x00 is a match of 2 + 19 at distance 2.
      {"0xF2 after a match", {0x20, 0, 0, 0x02, 'a', 'b', 0x31, 0x00, 0xF2, 0x01, 0x00},
       Cat({{'b', 'a', 'b', 'a', 'b'}, TBytes{'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a',
                                              'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a'}})},
      // The long 0x28 form: distance c | d << 8 plus one, length 8 f + (op & 7) + 256 + ((g & 0xF8) << 8).
      {"0x29 match", {0x20, 0, 0, 0x01, 'q', 0x29, 0x00, 0x00, 0x00, 0x00}, Cat({{'q'}, TBytes(257, 'q')})},
      // The short 0x20 form: length (f & 0xF8) | (op & 7).
      {"0x22 match", {0x20, 0, 0, 0x01, 'q', 0x22, 0x01, 0x00, 0x08}, Cat({{'q'}, TBytes(10, 'q')})},
  };
  for (const TCase& c : kCases) {
    const TRun r = Decode(c.in, c.want.size());
    EXPECT_EQ(r.Out, c.want) << c.name;
    EXPECT_FALSE(r.Stopped) << c.name;
  }
}

TEST(Dwg2007Decompressor, LongLiteralLengths) {
  // 15, 255, then 16-bit values for as long as they are 0xFFFF.
  for (const size_t n : {size_t{23}, size_t{277}, size_t{278}, size_t{278 + 1000}}) {
    const TBytes plain(n, 'x');
    const TRun r = Decode(Cat({LengthBytes(n), plain}), n);
    EXPECT_EQ(r.Out, plain) << n;
  }
  const size_t n = 23 + 255 + 0xFFFF + 2;
  TBytes in(6 + n, 'y');
  const std::uint8_t length[] = {0x0F, 0xFF, 0xFF, 0xFF, 0x02, 0x00};
  std::copy(std::begin(length), std::end(length), in.begin());
  EXPECT_EQ(Decode(in, n).Out, TBytes(n, 'y'));
}

// Streams that would read past the input, before the output or past its end
// stop there; nothing else is written.
TEST(Dwg2007Decompressor, StopsAtItsBounds) {
  struct TCase {
    const char* name;
    TBytes in;
    size_t outSize;
    TBytes want;
  };
  const TCase kCases[] = {
      {"literals past the input", {0x00, 1, 2, 3}, 8, {}},
      {"literals past the output", Cat({{0x00}, Count(8)}), 7, {}},
      {"match before the output start", {0x20, 0, 0, 0x01, 'a', 0x31, 0x10}, 8, {'a'}},
      {"distance 0", {0x20, 0, 0, 0x01, 'a', 0x22, 0x00, 0x00, 0x08}, 16, {'a'}},
      // An overlapping match fills the output and stops there.
      {"overlapping match at the output end", {0x20, 0, 0, 0x02, 'a', 'b', 0x51, 0x00}, 5, {'b', 'a', 'b', 'a', 'b'}},
      {"block match past the output", Cat({{26}, StoreLiterals(Count(34)), {0x31, 0x10}}), 36, Count(34)},
      {"opcode cut by the input end", {0x20, 0, 0, 0x01, 'a', 0x12, 0x04}, 8, {'a'}},
      {"long length cut", {0x0F, 0xFF, 0xFF}, 300, {}},
      {"first byte 0x20 without its three", {0x20, 0}, 8, {}},
      {"literals promised by a match, no input", {0x20, 0, 0, 0x01, 'a', 0x30, 0x01}, 8, {'a', 'a', 'a', 'a'}},
  };
  for (const TCase& c : kCases) {
    const TRun r = Decode(c.in, c.outSize);
    EXPECT_EQ(r.Out, c.want) << c.name;
    EXPECT_TRUE(r.Stopped) << c.name;
  }
}

}  // namespace
}  // namespace kestrane
