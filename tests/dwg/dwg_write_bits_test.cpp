// DWG bit writer: the form each code takes, bits at any position, patches, inserts, the CRC and line-weight codes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dwg/bit_reader.h"
#include "dwg/write/cad_to_dwg.h"
#include "dwg/write/dwg_bits.h"
#include "dwg/write/dwg_crc.h"
#include "model/core/text_encoding.h"

namespace kestrane {
namespace {

// The written bits as "0" and "1", BitSize of them.
std::string BitText(const TsgDWGBits& b) {
  // Bit 0 is the top bit of byte 0, so bit 9 is read from byte 1 with a shift of 6. The loop stops
  // at BitSize, which leaves out the padding of the last byte: one flag set gives "1", not
  // "10000000".
  std::string s;
  const auto bytes = b.Bytes();
  for (std::uint64_t i = 0; i < b.BitSize(); ++i) s += ((bytes[i / 8] >> (7 - i % 8)) & 1) ? '1' : '0';
  return s;
}

// "00 11111111" as "0011111111".
std::string Squeezed(std::string_view text) {
  std::string s;
  for (const char c : text)
    if (c != ' ') s += c;
  return s;
}

// Bytes as upper-case pairs with one space between them, so 0x0A, 0xBC gives "0A BC" and no bytes
// give an empty text. Unlike BitText this shows the padding bits of a last byte that is only
// partly filled.
std::string Hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (const std::uint8_t b : bytes) {
    if (!s.empty()) s += ' ';
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

// Takes the bit pattern of a double, which lets a case differ from 1.0 (0x3FF0000000000000) in
// chosen bytes only.
double FromBits(std::uint64_t u) { return std::bit_cast<double>(u); }

// One value and its expected bits. The write function returns the number of bits it wrote, and
// that number is checked as well as the bits.
struct TBitCase {
  const char* name;
  std::function<int(TsgDWGBits&)> write;
  const char* bits;  // every bit written, spaces ignored
};

TEST(DwgBitsWrite, EachCodeTakesTheShortestFormTheWriterChooses) {
  // BS and BL start with two bits that choose the form: 10 is zero, 01 one unsigned byte, 00 the
  // full value with its low byte first. BS also has 11 for 256, which BL lacks, so BL 256 takes
  // all 34 bits. A negative value never fits the byte form. For DD the pattern 3F F0 12 34 00 00
  // 00 01 against 1.0 differs below its top two bytes, so 34 12 goes out first and then the low
  // four bytes, 01 00 00 00.
  const TBitCase cases[] = {
      {"BS 0", [](TsgDWGBits& b) { return b.WriteBS(0); }, "10"},
      {"BS 256", [](TsgDWGBits& b) { return b.WriteBS(256); }, "11"},
      {"BS 5", [](TsgDWGBits& b) { return b.WriteBS(5); }, "01 00000101"},
      {"BS -1", [](TsgDWGBits& b) { return b.WriteBS(-1); }, "00 11111111 11111111"},
      {"BS 257", [](TsgDWGBits& b) { return b.WriteBS(257); }, "00 00000001 00000001"},
      {"BL 0", [](TsgDWGBits& b) { return b.WriteBL(0); }, "10"},
      {"BL 255", [](TsgDWGBits& b) { return b.WriteBL(255); }, "01 11111111"},
      {"BL 256", [](TsgDWGBits& b) { return b.WriteBL(256); }, "00 00000000 00000001 00000000 00000000"},
      {"BL -1", [](TsgDWGBits& b) { return b.WriteBL(-1); }, "00 11111111 11111111 11111111 11111111"},
      {"BD 0", [](TsgDWGBits& b) { return b.WriteBD(0.0); }, "10"},
      {"BD -0", [](TsgDWGBits& b) { return b.WriteBD(-0.0); }, "10"},
      {"BD 1", [](TsgDWGBits& b) { return b.WriteBD(1.0); }, "01"},
      {"BD 0.5", [](TsgDWGBits& b) { return b.WriteBD(0.5); },
       "00 00000000 00000000 00000000 00000000 00000000 00000000 11100000 00111111"},
      {"BD next to 1", [](TsgDWGBits& b) { return b.WriteBD(FromBits(0x3FF0000000000001)); },
       "00 00000001 00000000 00000000 00000000 00000000 00000000 11110000 00111111"},
      {"DD equal within 1e-9", [](TsgDWGBits& b) { return b.WriteDD(1.0 + 1e-12, 1.0); }, "00"},
      {"DD high bytes differ", [](TsgDWGBits& b) { return b.WriteDD(2.0, 1.0); },
       "11 00000000 00000000 00000000 00000000 00000000 00000000 00000000 01000000"},
      {"DD low four bytes", [](TsgDWGBits& b) { return b.WriteDD(FromBits(0x3FF0000010000000), 1.0); },
       "01 00000000 00000000 00000000 00010000"},
      {"DD bytes 5 and 6 and the low four", [](TsgDWGBits& b) { return b.WriteDD(FromBits(0x3FF0123400000001), 1.0); },
       "10 00110100 00010010 00000001 00000000 00000000 00000000"},
      {"BT 0", [](TsgDWGBits& b) { return b.WriteBT(1e-13); }, "1"},
      {"BT 1", [](TsgDWGBits& b) { return b.WriteBT(1.0); }, "0 01"},
      {"BE up", [](TsgDWGBits& b) { return b.WriteBE({1e-10, 0, 1}); }, "1"},
      {"BE down", [](TsgDWGBits& b) { return b.WriteBE({0, 0, -1}); },
       "0 10 10 00 00000000 00000000 00000000 00000000 00000000 00000000 11110000 10111111"},
      {"BB", [](TsgDWGBits& b) { return b.WriteBB(2); }, "10"},
      {"B of a flag set", [](TsgDWGBits& b) { return b.WriteB(6u, 4u) + b.WriteB(6u, 1u); }, "10"},
      {"empty TV with terminator", [](TsgDWGBits& b) { return b.WriteTV("", true); }, "10"},
      {"TV with terminator", [](TsgDWGBits& b) { return b.WriteTV("AB", true); },
       "01 00000011 01000001 01000010 00000000"},
      {"TV without terminator", [](TsgDWGBits& b) { return b.WriteTV("A"); }, "01 00000001 01000001"},
      {"CMC by layer", [](TsgDWGBits& b) { return b.WriteCMC(ColorFromIndex(clByLayer)); }, "11"},
      {"CMC of an index", [](TsgDWGBits& b) { return b.WriteCMC(ColorFromIndex(5)); }, "01 00000101"},
      {"CMC of a true colour keeps the index beside it",
       [](TsgDWGBits& b) { return b.WriteCMC(ColorFromTrueColor(0xFF0000, 3)); }, "01 00000011"},
      {"CMC of a true colour alone takes the nearest index",
       [](TsgDWGBits& b) { return b.WriteCMC(ColorFromTrueColor(0xFE0101)); }, "01 00000001"},
      {"CMC of reserved true colours",
       [](TsgDWGBits& b) {
         // The colour is made as a true colour, then its Value is overwritten. The three values
         // come out as BS 7, BS 256 (the same code as by layer) and BS 0, which makes 10 + 2 + 2 =
         // 14 bits.
         TsgColorCAD c = ColorFromTrueColor(0);
         int n = 0;
         for (const std::uint32_t v : {0x1FFFFFFFu, 0x2FFFFFFFu, 0x3FFFFFFFu}) {
           // Value is a signed 32-bit field, hence the cast from the unsigned constants.
           c.Value = static_cast<std::int32_t>(v);
           n += b.WriteCMC(c);
         }
         return n;
       },
       "01 00000111 11 10"},
  };
  for (const TBitCase& c : cases) {
    // A new buffer for each case, so every expected text starts at bit 0.
    TsgDWGBits b;
    const int n = c.write(b);
    const std::string want = Squeezed(c.bits);
    EXPECT_EQ(BitText(b), want) << c.name;
    // The spaces are gone from the wanted text, so its length is the bit count: "01 00000101"
    // stands for 10.
    EXPECT_EQ(n, static_cast<int>(want.size())) << c.name;
  }
}

// Like TBitCase, but for codes that are easier to check as whole bytes; here the returned count is
// not looked at.
struct TByteCase {
  const char* name;
  std::function<void(TsgDWGBits&)> write;
  const char* bytes;
};

TEST(DwgBitsWrite, ByteCodesMatchTheFormatsExamples) {
  // MC and UMC store seven bits per byte, low group first, with 0x80 set while more follow. In the
  // last byte of an MC, 0x40 is the sign, which leaves six bits: 64 needs a second byte (C0 00),
  // and -64 differs only in that byte (C0 40). Zero is special in MC, taking five bytes. MS does
  // the same with 15 bits per 16-bit word, so 0x8000 becomes 00 80 01 00. A handle starts with its
  // code and byte count in one byte, then the value high byte first: code 2 with 0x1234 is 22 12
  // 34.
  const TByteCase cases[] = {
      {"MC 1", [](TsgDWGBits& b) { b.WriteMC(1); }, "01"},
      {"MC -1", [](TsgDWGBits& b) { b.WriteMC(-1); }, "41"},
      {"MC 64", [](TsgDWGBits& b) { b.WriteMC(64); }, "C0 00"},
      {"MC -64", [](TsgDWGBits& b) { b.WriteMC(-64); }, "C0 40"},
      {"MC 0", [](TsgDWGBits& b) { b.WriteMC(0); }, "80 80 80 80 00"},
      {"MC 200", [](TsgDWGBits& b) { b.WriteMC(200); }, "C8 01"},
      {"UMC 0", [](TsgDWGBits& b) { b.WriteUMC(0); }, "00"},
      {"UMC 128", [](TsgDWGBits& b) { b.WriteUMC(128); }, "80 01"},
      {"MS 0", [](TsgDWGBits& b) { b.WriteMS(0); }, "00 00"},
      {"MS 0x8000", [](TsgDWGBits& b) { b.WriteMS(0x8000); }, "00 80 01 00"},
      {"H 3 0", [](TsgDWGBits& b) { b.WriteHandle(3, 0); }, "30"},
      {"H 5 0x1F", [](TsgDWGBits& b) { b.WriteHandle(5, 0x1F); }, "51 1F"},
      {"H 2 0x1234", [](TsgDWGBits& b) { b.WriteHandle(2, 0x1234); }, "22 12 34"},
      {"handle record 0", [](TsgDWGBits& b) { b.WriteHandleRecord(7, 0); }, "00"},
      {"handle record", [](TsgDWGBits& b) { b.WriteHandleRecord(4, 0x1234); }, "02 04 12 34"},
      {"RS RL RD", [](TsgDWGBits& b) { b.WriteRS(0x1234), b.WriteRL(0x01020304), b.WriteRD(1.0); },
       "34 12 04 03 02 01 00 00 00 00 00 00 F0 3F"},
      {"bytes reversed", [](TsgDWGBits& b) { b.WriteBytes(std::array<std::uint8_t, 3>{1, 2, 3}, true); }, "03 02 01"},
      {"fill", [](TsgDWGBits& b) { b.WriteFill(0xAB, 3); }, "AB AB AB"},
      {"extended-data text", [](TsgDWGBits& b) { b.WriteEedText("AB", 29); }, "02 00 1D 41 42"},
      // A character outside the drawing's code page is kept as the model holds
      // it, an escape of seven bytes.
      {"TV of a character outside the code page", [](TsgDWGBits& b) { b.WriteTV(Utf8ToCodePage("\xD0\x96", 1252)); },
       "41 D7 15 4A CC 0D 0C 4D 80"},
      // The CRC-16/ARC check value of "123456789", low byte first.
      {"CRC on an aligned buffer", [](TsgDWGBits& b) {
         // The length of 9 keeps the literal's closing zero out of the CRC.
         b.WriteBytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("123456789"), 9));
         b.WriteCRC(0);
       },
       "31 32 33 34 35 36 37 38 39 3D BB"},
      {"CRC swapped", [](TsgDWGBits& b) {
         b.WriteBytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("123456789"), 9));
         // The second argument turns the order of the two CRC bytes, giving BB 3D where the case
         // above has 3D BB.
         b.WriteCRC(0, true);
       },
       "31 32 33 34 35 36 37 38 39 BB 3D"},
  };
  for (const TByteCase& c : cases) {
    TsgDWGBits b;
    c.write(b);
    // A code that ends inside a byte shows here with zero padding: the escaped text takes 10 + 56
    // = 66 bits and so nine bytes.
    EXPECT_EQ(Hex(b.Bytes()), c.bytes) << c.name;
  }
}

TEST(DwgBitsWrite, EscapedTextCountsItsSevenBytes) {
  // The escape is written as it is: BS 7 (01 00000111), then "\U+0416".
  TsgDWGBits b;
  // D0 96 is U+0416 in UTF-8, a Cyrillic letter that code page 1252 has no place for.
  b.WriteTV(Utf8ToCodePage("\xD0\x96", 1252));
  TdwgBitReader r(b.Bytes());
  TdwgBitPos p = 0;
  // The reader returns the escape undecoded. The doubled backslash is a single character in the
  // text, which makes seven with "U+0416".
  EXPECT_EQ(r.ReadTV(p), "\\U+0416");
}

TEST(DwgBitsWrite, CrcPadsToAWholeByteFirstAndSeedsContinue) {
  TsgDWGBits b;
  // One set bit becomes the byte 0x80 once padded. The CRC must run over that padded byte, so the
  // expected value below is worked out from 0x80.
  b.WriteB(true);
  b.WriteCRC(0xC0C1);
  // One padded byte and two of CRC. This is an assertion because the lines below index up to byte
  // 2.
  ASSERT_EQ(b.ByteSize(), 3u);
  const std::uint8_t first[] = {0x80};
  const std::uint16_t crc = DwgCrc16(first, 0xC0C1);
  EXPECT_EQ(b.Bytes()[0], 0x80);
  EXPECT_EQ(b.Bytes()[1] | (b.Bytes()[2] << 8), crc);
  // The check value, and a CRC fed in two pieces.
  const std::string digits = "123456789";
  const auto* d = reinterpret_cast<const std::uint8_t*>(digits.data());
  EXPECT_EQ(DwgCrc16({d, 9}, 0), 0xBB3D);
  // The result for the first four digits is the seed for the other five. This works because the
  // CRC has no final step that changes its value.
  EXPECT_EQ(DwgCrc16({d + 4, 5}, DwgCrc16({d, 4}, 0xC0C1)), DwgCrc16({d, 9}, 0xC0C1));
  // Eight bytes are taken per step: every length around those steps equals
  // the CRC worked out bit by bit.
  std::vector<std::uint8_t> bytes(40);
  // The product wraps at 256, and since 37 is odd the 40 bytes all differ, so bytes taken in a
  // wrong order would not go unnoticed.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  // Length 0 is included: nothing is fed and the result has to be the seed itself.
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    unsigned bitwise = 0xC0C1;
    for (std::size_t i = 0; i < n; ++i) {
      bitwise ^= bytes[i];
      // The CRC runs low bit first, so it shifts right and uses 0xA001, the bit-reversed form of
      // the polynomial 0x8005.
      for (int k = 0; k < 8; ++k) bitwise = (bitwise & 1) ? (bitwise >> 1) ^ 0xA001u : bitwise >> 1;
    }
    EXPECT_EQ(DwgCrc16({bytes.data(), n}, 0xC0C1), bitwise) << n << " bytes";
  }
}

TEST(DwgBitsWrite, WritesInsideTheDataReplaceOnlyTheirBits) {
  // An RC at bit index 3 keeps the top three bits of its first byte and the
  // low five bits of the next.
  TsgDWGBits b;
  b.WriteRS(0xFFFF);
  b.WriteRC(0xFF);
  // The eight zero bits cover bits 3 to 10: the first byte becomes 111 00000 (E0) and the second
  // 000 11111 (1F).
  b.Seek(3, TsgDWGBits::soBeginning);
  EXPECT_EQ(b.WriteRC(0x00), 8);
  EXPECT_EQ(Hex(b.Bytes()), "E0 1F FF");
  // The position moves on by eight from 3, while the size stays, because the write ended inside
  // the data.
  EXPECT_EQ(b.BitPosition(), 11u);
  EXPECT_EQ(b.BitSize(), 24u);

  // Patches put the position back and leave the size.
  b.Seek(0, TsgDWGBits::soEnd);
  // Bits 4 to 19 are cleared: 1F becomes 00, and FF loses its top four bits and becomes 0F.
  b.PatchRS(4, 0x0000);
  EXPECT_EQ(Hex(b.Bytes()), "E0 00 0F");
  EXPECT_EQ(b.BitPosition(), 24u);
  // An RL at bit 8 would reach bit 40, but there are only 24. Its two low bytes, 11 and 22, land
  // in the data, and the rest does not make it longer.
  b.PatchRL(8, 0x44332211);
  EXPECT_EQ(Hex(b.Bytes()), "E0 11 22");
  EXPECT_EQ(b.BitSize(), 24u);

  // Seeks outside the data leave the position.
  b.Seek(25, TsgDWGBits::soBeginning);
  EXPECT_EQ(b.BitPosition(), 24u);
  // 24 - 30 lies before the start, and the position expected is 0, unlike the seek past the end
  // above, which changes nothing.
  b.Seek(-30, TsgDWGBits::soCurrent);
  EXPECT_EQ(b.BitPosition(), 0u);
  b.Seek(1, TsgDWGBits::soEnd);
  EXPECT_EQ(b.BitPosition(), 0u);
  b.Seek(-8, TsgDWGBits::soEnd);
  EXPECT_EQ(b.BitPosition(), 16u);
}

TEST(DwgBitsWrite, InsertsShiftTheDataAndClearForgetsIt) {
  TsgDWGBits b;
  b.WriteRC(0xAA);
  b.WriteB(true);  // 9 bits: the insert counts whole bytes
  // The 9 bits count as two bytes, AA 80, and 0x8000 takes four bytes as an MS, so the data grows
  // to 6 bytes or 48 bits. The position moves to the new end.
  b.InsertMS(0, 0x8000);
  EXPECT_EQ(Hex(b.Bytes()), "00 80 01 00 AA 80");
  EXPECT_EQ(b.BitSize(), 48u);
  EXPECT_EQ(b.BitPosition(), 48u);
  b.InsertBytes(7, std::array<std::uint8_t, 1>{1});  // beyond the end: nothing
  EXPECT_EQ(b.ByteSize(), 6u);

  b.Clear();
  EXPECT_EQ(b.BitSize(), 0u);
  b.WriteB(false);
  b.WriteCRC(0);
  EXPECT_EQ(b.Bytes()[0], 0x00) << "bits of the cleared data stay zero";
}

TEST(DwgBitsWrite, PointsLeaveTheObjectCoordinateSystem) {
  TsgDWGBits b;
  b.WriteOcsPoint({1, 2, 3}, {0, 0, 1});
  // The point is 1 along (-1, 0, 0), 2 along (0, 1, 0) and 3 along the normal (0, 0, -1), which
  // gives (-1, 2, -3).
  b.WriteOcsPoint({1, 2, 3}, {0, 0, -1});  // X axis (-1, 0, 0), Y axis (0, 1, 0)
  // An angle this close to zero gives the world X axis itself, although the X axis of this normal
  // points to -X.
  b.WriteXDirection(1e-13, {0, 0, -1});
  b.WriteXDirection(M_PI / 2, {0, 0, 1});
  // Half a turn from an X axis of (-1, 0, 0) ends at (1, 0, 0).
  b.WriteXDirection(M_PI, {0, 0, -1});
  TdwgBitReader r(b.Bytes());
  TdwgBitPos p = 0;
  // The tolerance is needed because the cosine of M_PI / 2 is a tiny number in doubles and not
  // zero.
  auto near = [](const TFPoint& a, const TFPoint& w) {
    return std::fabs(a.X - w.X) < 1e-12 && std::fabs(a.Y - w.Y) < 1e-12 && std::fabs(a.Z - w.Z) < 1e-12;
  };
  EXPECT_TRUE(near(r.Read3BD(p), {1, 2, 3}));
  EXPECT_TRUE(near(r.Read3BD(p), {-1, 2, -3}));
  EXPECT_TRUE(near(r.Read3BD(p), {1, 0, 0}));
  EXPECT_TRUE(near(r.Read3BD(p), {0, 1, 0}));
  EXPECT_TRUE(near(r.Read3BD(p), {1, 0, 0}));
}

// Every code written at every bit offset reads back as written.
TEST(DwgBitsWrite, OurReaderReadsBackWhatIsWritten) {
  // A fixed seed gives the same sequence on every run, so the index printed by a failure can be
  // found again.
  std::mt19937_64 rng(11);
  TsgDWGBits b;
  // One written value. The code says which of the fields count: i serves the integers, handles and
  // flags, d and def the doubles, and text the strings.
  struct TValue {
    int code;
    std::int64_t i;
    double d, def;
    std::string text;
  };
  std::vector<TValue> values;
  const double doubles[] = {0.0, 1.0, -1.0, 0.5, 1e-300, 123456.789, -2.5e10, 1.0 + 1e-10};
  for (int k = 0; k < 4000; ++k) {
    TValue v{static_cast<int>(rng() % 8), 0, 0, 0, {}};
    const std::int64_t pick = static_cast<std::int64_t>(rng() % 5);
    // Zero, 256 and numbers below 300 are picked often so that the short forms of BS and BL come
    // up; two picks of five take any 32-bit value.
    v.i = pick == 0 ? 0 : pick == 1 ? 256 : pick == 2 ? static_cast<std::int64_t>(rng() % 300)
                                                      : static_cast<std::int32_t>(rng());
    v.d = doubles[rng() % 8] * (pick + 1);
    // Half of the defaults lie within a ten-millionth of the value, which makes DD use its shorter
    // forms as well as the full one.
    v.def = rng() % 2 ? v.d * (1 + 1e-7) : doubles[rng() % 8];
    v.text = std::string(rng() % 5, static_cast<char>('a' + rng() % 26));
    values.push_back(v);
    switch (v.code) {
      case 0: b.WriteBS(static_cast<std::int32_t>(v.i)); break;
      case 1: b.WriteBL(v.i); break;
      case 2: b.WriteBD(v.d); break;
      case 3: b.WriteDD(v.d, v.def); break;
      // A negative i becomes a large unsigned number and the product wraps. The check below
      // repeats the same expression, so both sides agree.
      case 4: b.WriteHandle(static_cast<unsigned>(v.i & 0xF), static_cast<std::uint64_t>(v.i) * 977); break;
      case 5: b.WriteTV(v.text, v.i % 2 == 0); break;
      case 6: b.WriteRC(static_cast<std::uint8_t>(v.i)); break;
      default: b.WriteB(v.i % 2 != 0); break;
    }
  }
  TdwgBitReader r(b.Bytes());
  TdwgBitPos p = 0;
  for (std::size_t k = 0; k < values.size(); ++k) {
    const TValue& v = values[k];
    switch (v.code) {
      // Only the low 16 bits are written and they read back signed: 65535 returns as -1. These
      // checks assert, because one wrong length puts the position out of step for all that
      // follows.
      case 0: ASSERT_EQ(r.ReadBS(p), static_cast<std::int16_t>(v.i)) << k; break;
      case 1: ASSERT_EQ(r.ReadBL(p), static_cast<std::int32_t>(v.i)) << k; break;
      case 2: ASSERT_EQ(r.ReadBD(p), v.d) << k; break;
      // A value within 1e-9 of its default is stored as two bits and read back as the default, so
      // equality cannot be asked for.
      case 3: ASSERT_NEAR(r.ReadDD(p, v.def), v.d, 1e-9) << k; break;
      case 4: {
        // No four-bit code can be 99, so a reader that leaves the code unset is noticed.
        unsigned code = 99;
        const THandle h = r.ReadH(p, 0, &code);
        ASSERT_EQ(code, static_cast<unsigned>(v.i & 0xF)) << k;
        // Codes 6, 8, A and C mean a handle relative to the base passed in, so the reader returns
        // the resolved handle and not the stored number.
        if (code != 6 && code != 8 && code != 0xA && code != 0xC) {
          ASSERT_EQ(h, static_cast<std::uint64_t>(v.i) * 977) << k;
        }
        break;
      }
      case 5: ASSERT_EQ(r.ReadTV(p), v.text) << k; break;
      case 6: ASSERT_EQ(r.ReadRC(p), static_cast<std::uint8_t>(v.i)) << k; break;
      default: ASSERT_EQ(r.ReadB(p), v.i % 2 != 0 ? 1u : 0u) << k; break;
    }
  }
  // The reader has to stop at the last bit written, with nothing left over.
  EXPECT_EQ(p, b.BitSize());

  // The byte codes, aligned as the object map has them.
  TsgDWGBits m;
  // The values sit at the edges of the byte groups: 63 fills one byte and 64 needs two, 8191 fills
  // two and 8192 needs three.
  std::vector<std::int32_t> signedValues = {0, 1, -1, 63, 64, -64, 8191, 8192, -1048576, 0x7FFFFFFF, -0x7FFFFFFF};
  std::vector<std::uint64_t> unsignedValues = {0, 127, 128, 0xFFFFFFFFull, 0x123456789ABCull, ~0ull};
  for (const auto v : signedValues) m.WriteMC(v);
  for (const auto v : unsignedValues) m.WriteUMC(v);
  // 0x7FFF is the largest value of one word and 0x3FFFFFFF the largest of two.
  for (const auto v : {0u, 0x7FFFu, 0x8000u, 0x3FFFFFFFu}) m.WriteMS(v);
  TdwgBitReader mr(m.Bytes());
  std::uint64_t at = 0;
  for (const auto v : signedValues) EXPECT_EQ(mr.ReadMC(at), v);
  for (const auto v : unsignedValues) EXPECT_EQ(mr.ReadUMC(at), v);
  for (const auto v : {0, 0x7FFF, 0x8000, 0x3FFFFFFF}) EXPECT_EQ(mr.ReadMS(at), v);
}

TEST(DwgBitsWrite, CodePageNumbers) {
  struct TCase {
    int windows, dwg;
  } const cases[] = {{1251, 29}, {1252, 30}, {932, 38}, {0, 30}, {866, 30}, {12345, 30}};
  for (const TCase& c : cases) EXPECT_EQ(DwgCodePageIndex(c.windows), c.dwg) << c.windows;
}

TEST(DwgBitsWrite, LineWeightCodes) {
  // As an index the nearest listed weight is taken: 0.26 gives 7 like 0.25, and 3.0 gives the top
  // index 23. The negative weights -1, -2 and -3 become 29, 30 and 31, and -7 falls back to 29.
  // Otherwise the code is in hundredths and rounded: 0.29 * 100 is slightly below 29 in doubles,
  // so cutting it off would give 28. Negative weights then pass through unchanged.
  struct TCase {
    bool asIndex;
    double weight;
    int code;
  } const cases[] = {
      {true, 0.25, 7},  {true, 0.26, 7},  {true, 3.0, 23}, {true, 2.11, 23}, {true, 0.0, 0},
      {true, 0.004, 0}, {true, 0.05, 1},  {true, -1, 29},  {true, -2, 30},   {true, -3, 31},
      {true, -7, 29},   {false, 0.25, 25}, {false, 0.29, 29}, {false, 0.254, 25}, {false, 0, 0}, {false, -2, -2}, {false, -3, -3},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TsgCADtoDWG::LineWeightCode(c.asIndex, c.weight), c.code) << c.asIndex << " " << c.weight;
}

}  // namespace
}  // namespace kestrane
