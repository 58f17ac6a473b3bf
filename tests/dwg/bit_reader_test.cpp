// The DWG bit codes read from byte literals: compressed numbers, doubles and their repair, handles, modular chars, texts, colours, skipping and reads past the end.
#include "dwg/bit_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "dwg/bit_writer.h"
#include "dwg/object_streams.h"

namespace kestrane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The span refers to `bytes` without owning them, so they must outlive every use of the reader.
TdwgBitReader Reader(const Bytes& bytes) { return TdwgBitReader(std::span<const std::uint8_t>(bytes)); }

// Each case: the bytes, the value and the bits the read takes.
struct TIntCase {
  const char* what;
  Bytes bytes;
  std::int64_t want;
  std::uint64_t bits;
};

TEST(DwgBitReader, CompressedIntegers) {
  // The two leading bits choose the form. In 60 40 they are 01, and the next eight, 10000001, give
  // 0x81 = 129, not a negative number. In the 00 form the low byte comes first and the 16 bits are
  // signed.
  const TIntCase kCases[] = {
      {"BS 11 is 256", {0xC0}, 256, 2},
      {"BS 10 is 0", {0x80}, 0, 2},
      {"BS 01 is an unsigned RC", {0x60, 0x40}, 0x81, 10},        // 01 10000001
      {"BS 00 FF FF is -1", {0x3F, 0xFF, 0xC0}, -1, 18},          // 00 11111111 11111111
      {"BS 00 00 80 is -32768", {0x00, 0x20, 0x00}, -32768, 18},  // 00 00000000 10000000
  };
  for (const TIntCase& c : kCases) {
    TdwgBitPos p = 0;
    EXPECT_EQ(Reader(c.bytes).ReadBS(p), c.want) << c.what;
    EXPECT_EQ(p, c.bits) << c.what;
  }
  const TIntCase kLongs[] = {
      {"BL 11 is 0", {0xC0}, 0, 2},
      {"BL 10 is 0", {0x80}, 0, 2},
      {"BL 01 is an unsigned RC", {0x72, 0x00}, 0xC8, 10},                  // 01 11001000
      {"BL 00 is an RL", {0x1E, 0x15, 0x8D, 0x04, 0x80}, 0x12345678, 34},  // 00 78 56 34 12
  };
  for (const TIntCase& c : kLongs) {
    TdwgBitPos p = 0;
    EXPECT_EQ(Reader(c.bytes).ReadBL(p), c.want) << c.what;
    EXPECT_EQ(p, c.bits) << c.what;
  }
  // 46 82 40 starts with 010, a length of two bytes, then 34 and 12, low byte first: 0x1234 after
  // 3 + 16 = 19 bits. In 41 40 the code 01 is followed by the byte 05, and 0x05 + 0x1F0 = 0x1F5.
  const TIntCase kOthers[] = {
      {"RS 00 80 is -32768", {0x00, 0x80}, -32768, 16},
      {"BLL of length 0 reads no byte", {0x1F, 0xFF}, 0, 3},  // 000
      {"BLL 010 34 12", {0x46, 0x82, 0x40}, 0x1234, 19},
      {"OT 01 adds 0x1F0", {0x41, 0x40}, 0x1F5, 10},
  };
  // Matched to kOthers by index, so a row added there needs its read at the same place here; that
  // is why ReadBLL stands twice.
  std::vector<std::function<std::int64_t(const TdwgBitReader&, TdwgBitPos&)>> reads = {
      [](const TdwgBitReader& r, TdwgBitPos& p) { return r.ReadRS(p); },
      [](const TdwgBitReader& r, TdwgBitPos& p) { return static_cast<std::int64_t>(r.ReadBLL(p)); },
      [](const TdwgBitReader& r, TdwgBitPos& p) { return static_cast<std::int64_t>(r.ReadBLL(p)); },
      [](const TdwgBitReader& r, TdwgBitPos& p) { return r.ReadOT(p); },
  };
  for (size_t i = 0; i < std::size(kOthers); ++i) {
    TdwgBitPos p = 0;
    EXPECT_EQ(reads[i](Reader(kOthers[i].bytes), p), kOthers[i].want) << kOthers[i].what;
    EXPECT_EQ(p, kOthers[i].bits) << kOthers[i].what;
  }
}

TEST(DwgBitReader, ValuesStartAnywhereInAByte) {
  const Bytes bytes = {0x15, 0x40};  // 000 10101 010: an RC from bit 3
  TdwgBitPos p = 3;
  EXPECT_EQ(Reader(bytes).ReadRC(p), 0xAA);
  EXPECT_EQ(p, 11u);
}

struct TRealCase {
  const char* what;
  Bytes bytes;
  double want;
};

TEST(DwgBitReader, DoublesAndTheirRepair) {
  // Bytes stand lowest first. Values that are not finite or are far out of range read as 0.0
  // instead of raising; 1e101 is still kept, and 2e101 of either sign is not.
  const TRealCase kRD[] = {
      {"NaN", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x7F}, 0.0},
      {"+infinity", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x7F}, 0.0},
      {"2e101", {0x5C, 0xF4, 0xF9, 0x6E, 0x18, 0xDC, 0xF6, 0x54}, 0.0},
      {"-2e101", {0x5C, 0xF4, 0xF9, 0x6E, 0x18, 0xDC, 0xF6, 0xD4}, 0.0},
      {"1e101 itself", {0x5C, 0xF4, 0xF9, 0x6E, 0x18, 0xDC, 0xE6, 0x54}, 1e101},
  };
  for (const TRealCase& c : kRD) {
    TdwgBitPos p = 0;
    EXPECT_EQ(Reader(c.bytes).ReadRD(p), c.want) << c.what;
  }
  // The repair reaches the full double inside a BD as well. For 2.5 the bytes 04 40 follow six
  // zero bytes, and the two code bits in front shift them into 01 10 00.
  const TRealCase kBD[] = {
      {"BD 01 is 1.0", {0x40}, 1.0},
      {"BD 10 is 0.0", {0x80}, 0.0},
      {"BD 11 is 0.0", {0xC0}, 0.0},
      {"BD 00 is an RD", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x10, 0x00}, 2.5},
      {"BD 00 of a NaN", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3E, 0x1F, 0xC0}, 0.0},
  };
  for (const TRealCase& c : kBD) {
    TdwgBitPos p = 0;
    EXPECT_EQ(Reader(c.bytes).ReadBD(p), c.want) << c.what;
  }
}

// The code 01 replaces the low four bytes of the default and 10 the low six, but 10 stores bytes 5
// and 6 first: 11 22 become 0x2211 above 0x66554433, under the 3F F0 kept from 1.0. Comparing raw
// bits shows each byte in its place.
TEST(DwgBitReader, DefaultDoublesReplaceBytesOfTheDefault) {
  struct TCase {
    const char* what;
    Bytes bytes;
    std::uint64_t want;  // bits of the result
  };
  // Default 1.0: bytes 00 00 00 00 00 00 F0 3F, lowest first.
  const TCase kCases[] = {
      {"00 keeps the default", {0x00}, 0x3FF0000000000000ull},
      {"01 11 22 33 44: new low four bytes", {0x44, 0x48, 0x8C, 0xD1, 0x00}, 0x3FF0000044332211ull},
      {"10 11 22 33 44 55 66: bytes 5 and 6, then the low four",
       {0x84, 0x48, 0x8C, 0xD1, 0x15, 0x59, 0x80}, 0x3FF0221166554433ull},
      {"11: a whole RD", {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xB0, 0x00},
       std::bit_cast<std::uint64_t>(-3.25)},
  };
  for (const TCase& c : kCases) {
    TdwgBitPos p = 0;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(Reader(c.bytes).ReadDD(p, 1.0)), c.want) << c.what;
  }
}

TEST(DwgBitReader, PointsThicknessAndExtrusion) {
  const Bytes bytes = {0x60, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x00};  // BD 01, BD 10, BD 00 2.5
  TdwgBitPos p = 0;
  EXPECT_EQ(Reader(bytes).Read3BD(p), (TFPoint{1.0, 0.0, 2.5}));
  p = 0;
  EXPECT_EQ(Reader(bytes).Read2BD(p), (TFPoint{1.0, 0.0, 0.0}));

  // From 2000 on a set first bit stands for the usual value; before it is a plain BD or 3BD.
  const Bytes set = {0x80};
  p = 0;
  EXPECT_EQ(Reader(set).ReadBT(p, acR2000), 0.0);
  EXPECT_EQ(p, 1u);
  p = 0;
  EXPECT_EQ(Reader(set).ReadBE(p, acR2000), cnstExtrusion);
  const Bytes ones = {0x54};  // 01 01 01
  p = 0;
  // Before 2000 no flag bit is read, so the bits 01 01 01 are three BD codes for 1.0.
  EXPECT_EQ(Reader(ones).ReadBE(p, acR14), (TFPoint{1, 1, 1}));
  p = 0;
  EXPECT_EQ(Reader(ones).ReadBT(p, acR14), 1.0);
}

TEST(DwgBitReader, HandleReferences) {
  struct TCase {
    const char* what;
    Bytes bytes;
    THandle want;
    unsigned code;
  };
  // The high half of the first byte is the code, the low half the number of value bytes. A1 05
  // gives 0x2A + 5 = 0x2F and C1 05 gives 0x2A - 5 = 0x25; codes 3, 4 and 5 take the value as it
  // stands and ignore the reference.
  const TCase kCases[] = {
      {"code 6 is the reference plus one", {0x60}, 0x2B, 6},
      {"code 8 is the reference minus one", {0x80}, 0x29, 8},
      {"code 0xA adds its value", {0xA1, 0x05}, 0x2F, 0xA},
      {"code 0xC subtracts its value", {0xC1, 0x05}, 0x25, 0xC},
      {"code 5 without bytes is 0", {0x50}, 0, 5},
      {"code 4, bytes most significant first", {0x42, 0x01, 0x02}, 0x102, 4},
      {"eight bytes", {0x38, 1, 2, 3, 4, 5, 6, 7, 8}, 0x0102030405060708, 3},
      {"nine bytes: the first falls off", {0x39, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8}, 0x0102030405060708, 3},
  };
  for (const TCase& c : kCases) {
    TdwgBitPos p = 0;
    unsigned code = 99;
    EXPECT_EQ(Reader(c.bytes).ReadH(p, 0x2A, &code), c.want) << c.what;
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(p, 8 * c.bytes.size()) << c.what;
  }
}

TEST(DwgBitReader, ModularCharsAndShorts) {
  // The top bit of a word says that another follows. 0x8234 gives its low 15 bits, 0x0234, and the
  // word 1 adds 1 << 15 = 0x8000, which makes 0x8234 again.
  const Bytes ms = {0x34, 0x82, 0x01, 0x00};  // words 0x8234 and 0x0001
  // ReadMS, ReadMC and ReadUMC count whole bytes here, not bits: four bytes move the position by
  // 4.
  std::uint64_t at = 0;
  EXPECT_EQ(Reader(ms).ReadMS(at), 0x8234);
  EXPECT_EQ(at, 4u);

  struct TCase {
    const char* what;
    Bytes bytes;
    std::int64_t want;
  };
  // In the last byte 0x40 is the sign and leaves six value bits: 82 41 gives 2 and 1 << 7, so 130,
  // made negative. 3F has that bit clear and is 63.
  const TCase kMC[] = {
      {"82 41 is -(2 + 1 << 7)", {0x82, 0x41}, -130},
      {"a single byte", {0x3F}, 63},
      {"five bytes fill 32 bits", {0xFF, 0xFF, 0xFF, 0xFF, 0x07}, 0x7FFFFFFF},
  };
  for (const TCase& c : kMC) {
    at = 0;
    EXPECT_EQ(Reader(c.bytes).ReadMC(at), c.want) << c.what;
    EXPECT_EQ(at, c.bytes.size()) << c.what;
  }
  // Six bytes are more than a 32-bit value can need, so the read raises; ReadUMC below drops the
  // excess instead.
  const Bytes tooLong = {0x80, 0x80, 0x80, 0x80, 0x80, 0x01};
  at = 0;
  EXPECT_THROW(Reader(tooLong).ReadMC(at), EReadError);

  // Unsigned: groups past bit 63 are dropped, the run is still passed whole.
  const Bytes umc = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01};
  at = 0;
  EXPECT_EQ(Reader(umc).ReadUMC(at), ~std::uint64_t{0});
  EXPECT_EQ(at, umc.size());
  const Bytes small = {0x81, 0x01};
  at = 0;
  EXPECT_EQ(Reader(small).ReadUMC(at), 0x81u);
}

TEST(DwgBitReader, Texts) {
  struct TCase {
    const char* what;
    Bytes bytes;
    std::string want;
  };
  // A length of zero or below gives an empty text instead of an error. The stored length can
  // include a closing NUL, as 3 does for `ab`.
  const TCase kTV[] = {
      {"one trailing NUL is dropped", {0x40, 0xD8, 0x58, 0x80, 0x00}, "ab"},  // 01 3, 'a' 'b' 00
      {"length 0", {0x80}, ""},
      {"negative length", {0x3F, 0xFF, 0xC0}, ""},
  };
  for (const TCase& c : kTV) {
    TdwgBitPos p = 0;
    EXPECT_EQ(Reader(c.bytes).ReadTV(p), c.want) << c.what;
  }
  // TU: 01 2, then U+00E9 and U+0416; in code page 1252 the second has no byte.
  const Bytes tu = {0x40, 0xBA, 0x40, 0x05, 0x81, 0x00};
  TdwgBitPos p = 0;
  // A character the code page lacks is kept as a \U+ escape, so it is not lost. The 42 bits are 10
  // for the length and 2 * 16 for the units.
  EXPECT_EQ(Reader(tu).ReadTU(p, 1252), "\xE9\\U+0416");
  EXPECT_EQ(p, 42u);
  p = 0;
  EXPECT_EQ(Reader(tu).ReadTUBounded(p, 8, 1252), "");  // no more than a byte left
}

// Texts of an object: TV in its data before 2007, TU in its string stream
// from 2007, whose size sits before the flag bit that ends the data.
TEST(DwgBitReader, ObjectTextsByVersion) {
  testing::TBitWriter w;
  w.TV("a\tb\nc");
  const TdwgBitReader r14 = Reader(w.Data());
  TdwgStreams s14(r14, acR14, 1252, 0);
  // Control characters turn into a caret and the letter 0x40 above them: tab is 9, so ^I, and line
  // feed is 10, so ^J.
  EXPECT_EQ(s14.ReadTextEscaped(), "a^Ib^Jc");
  EXPECT_EQ(s14.Main, w.BitCount());

  testing::TBitWriter o;  // data: 5 bits, then the string stream, its size and the flag
  o.Bits(0b10110, 5);
  const std::uint64_t strStart = o.BitCount();
  o.BS(2), o.RS(u'\x416'), o.RS(u'x');  // TU "Жx"
  const std::uint64_t strBits = o.BitCount() - strStart;
  o.RS(static_cast<std::int32_t>(strBits));
  o.B(true);
  const TdwgBitReader r = Reader(o.Data());
  TdwgStreams s(r, acR2007, 1251, 0);
  // The layout is found from the end: the flag bit, the 16-bit size before it, then as many bits
  // back as the size says, which lands on the start of the string stream at bit 5.
  s.Locate(0, o.BitCount());
  EXPECT_EQ(s.Str, strStart);
  EXPECT_EQ(s.Hdl, o.BitCount());
  EXPECT_EQ(s.ReadText(), "\xC6x");  // code page 1251
  EXPECT_EQ(s.Main, 0u);          // the main data does not move
}

TEST(DwgBitReader, Colours) {
  auto noText = [] { return std::string("?"); };
  testing::TBitWriter w;
  w.BS(0), w.BL(0xC2123456), w.RC(0);  // 2004 RGB 12 34 56
  w.BS(0), w.BL(0xC1000000), w.RC(0);  // by block
  w.BS(0), w.BL(0xC3000005), w.RC(3);  // index 5, with a colour name and a book name
  w.BS(0x8000 - 0x10000), w.BL(0x00ABCDEF);  // flags word: a true colour follows
  w.BS(7);
  const TdwgBitReader r = Reader(w.Data());
  // One position runs through all five colours, so a colour that reads too much or too little
  // spoils the next; the last check wants every bit used.
  TdwgBitPos p = 0;
  const TsgColorCAD rgb = r.ReadCMC(p, acR2004, noText);
  EXPECT_EQ(rgb.Kind, TsgColorCAD::ckTrue);
  EXPECT_EQ(rgb.Value, 0x563412);  // red in the low byte
  EXPECT_EQ(r.ReadCMC(p, acR2004, noText), ColorFromIndex(clByBlock));
  TdwgColorNames names;
  EXPECT_EQ(r.ReadCMC(p, acR2004, noText, &names), ColorFromIndex(5));
  EXPECT_EQ(names.Name, "?");
  EXPECT_EQ(names.BookName, "?");
  EXPECT_EQ(r.ReadCMC(p, acR2004, noText), ColorFromTrueColor(0xABCDEF));
  EXPECT_EQ(r.ReadCMC(p, acR2000, noText), ColorFromIndex(7));
  EXPECT_EQ(p, w.BitCount());
}

TEST(DwgBitReader, SkipFieldsPassesWhatTheReadsWouldRead) {
  testing::TBitWriter w;
  w.B(true), w.BB(2), w.BS(300), w.BS(7), w.BS(0), w.BL(70000), w.BL(9), w.BD(2.5), w.BD(1.0);
  w.RD(1), w.RD(2), w.RD(1), w.RD(2), w.RD(3);  // 2RD, 3RD
  w.BD(0.5), w.BD(0), w.Point3BD(1, 2.5, 0), w.RS(5), w.RC(6), w.RL(7);
  w.BS(0), w.BL(0xC2010203), w.RC(0);  // 2004 colour
  w.Bits(2, 3), w.RC(1), w.RC(2);      // BLL of two bytes
  w.B(true);                           // a marker after the fields
  const TdwgBitReader r = Reader(w.Data());
  TdwgBitPos p = 0;
  // The list must follow the written fields one for one. The compressed fields have no fixed size,
  // so skipping must look at their codes; 300, for one, needs the full 16-bit form. If a field is
  // passed wrongly, the marker or the final position disagrees.
  r.SkipFields(p, {skB, skBB, skBS, skBS, skBS, skBL, skBL, skBD, skBD, sk2RD, sk3RD, sk2BD, sk3BD, skRS, skRC,
                   skRL, skCMC2004, skBLL});
  EXPECT_EQ(r.ReadB(p), 1u);
  EXPECT_EQ(p, w.BitCount());
}

// Every code stops at the end of its section instead of reading on.
TEST(DwgBitReader, ReadsPastTheEndRaise) {
  struct TCase {
    const char* what;
    Bytes bytes;
    std::function<void(const TdwgBitReader&, TdwgBitPos&)> read;
  };
  const TCase kCases[] = {
      {"RD of 4 bytes", {0, 0, 0, 0}, [](const TdwgBitReader& r, TdwgBitPos& p) { r.ReadRD(p); }},
      {"BD 00 without its RD", {0, 0, 0}, [](const TdwgBitReader& r, TdwgBitPos& p) { r.ReadBD(p); }},
      {"3BD of one value", {0x40, 0}, [](const TdwgBitReader& r, TdwgBitPos& p) { r.Read3BD(p); }},
      {"BL 00 without its RL", {0, 0}, [](const TdwgBitReader& r, TdwgBitPos& p) { r.ReadBL(p); }},
      {"DD 11 without its RD", {0xC0, 0}, [](const TdwgBitReader& r, TdwgBitPos& p) { r.ReadDD(p, 1.0); }},
      {"H with 2 of 1 bytes", {0x42, 0x01}, [](const TdwgBitReader& r, TdwgBitPos& p) { r.ReadH(p, 0); }},
      {"TV of 5 with 1 byte", {0x41, 0x58, 0x40}, [](const TdwgBitReader& r, TdwgBitPos& p) { r.ReadTV(p); }},
      {"TU of 2 with 1 unit", {0x40, 0x80, 0x00}, [](const TdwgBitReader& r, TdwgBitPos& p) { r.ReadTU(p, 0); }},
      {"BLL of 7 without bytes", {0xE0}, [](const TdwgBitReader& r, TdwgBitPos& p) { r.ReadBLL(p); }},
      {"MS announcing a word", {0x34, 0x82}, [](const TdwgBitReader& r, TdwgBitPos& p) { p = 0, r.ReadMS(p); }},
      {"UMC announcing a byte", {0x81}, [](const TdwgBitReader& r, TdwgBitPos& p) { p = 0, r.ReadUMC(p); }},
      {"skipped 3RD", {0}, [](const TdwgBitReader& r, TdwgBitPos& p) { r.SkipFields(p, {skB, sk3RD}); }},
  };
  for (const TCase& c : kCases) {
    // The limit counts bits, and its name goes into the error text, which the check below looks
    // for.
    TdwgBitReader r = Reader(c.bytes);
    r.SetLimit(8 * c.bytes.size(), "test section");
    TdwgBitPos p = 0;
    try {
      c.read(r, p);
      ADD_FAILURE() << c.what << " read past the end";
    } catch (const EReadError& e) {
      EXPECT_NE(std::string(e.what()).find("end of the test section"), std::string::npos) << c.what << ": " << e.what();
    }
  }
  // A limit inside the image holds as well; the last bit before it is still there.
  const Bytes bytes(8, 0xFF);
  TdwgBitReader r = Reader(bytes);
  // Bits 0 to 12 remain readable although the bytes go on to bit 63; a 16-bit RS from bit 0 would
  // need bit 15, so it raises.
  r.SetLimit(13, "test section");
  TdwgBitPos p = 12;
  EXPECT_EQ(r.ReadB(p), 1u);
  EXPECT_THROW(r.ReadB(p), EReadError);
  p = 0;
  EXPECT_THROW(r.ReadRS(p), EReadError);
}

}  // namespace
}  // namespace kestrane
