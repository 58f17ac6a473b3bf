// DWG files of R13 to 2000 built in memory: version texts, file header, section locators, object map, header variables and classes.
#include <gtest/gtest.h>

#include <string>

#include "dwg/dwg_error.h"
#include "dwg/dwg_fixtures.h"
#include "dwg/dwg_image.h"
#include "dwg/dwg_reader.h"
#include "model/tables/table_records.h"

namespace kestrane {
namespace {

using testing::DwgFile;
using testing::TClassFixture;
using testing::THeaderFixture;

// Changes only the version and leaves the other values at their defaults, so the same expected
// numbers serve both the R14 and the 2000 layout. DwgFile derives the version text and the layout
// of the header section from this one field.
THeaderFixture Fixture(TsgCADFileVersion version) {
  THeaderFixture f;
  f.Version = version;
  return f;
}

// The message a load ends with.
std::string LoadError(TsgDWGImage& image, const std::string& data) {
  // The image belongs to the caller, so a test can still look at what a failed load left in it.
  // Only exceptions derived from std::exception become text; anything else escapes and fails the
  // test.
  try {
    image.LoadFromStream(data);
  } catch (const std::exception& e) {
    return e.what();
  }
  // A fixed text for success lets one table list loads that work beside loads that fail.
  return "(loaded)";
}

// For tests that need only the message; the image is dropped with everything read into it.
std::string LoadError(const std::string& data) {
  TsgDWGImage image;
  return LoadError(image, data);
}

// A file whose fixed header is that of a 2004 file: the version text, then
// zeros up to the security flags at 0x18.
std::string File2004(char securityFlags) {
  // The length of 0x30 is the "(48 bytes)" of the expected message: the next header read starts at
  // byte 128, past the end. With flag 1 the password error has to come before that read.
  std::string data = "AC1018";
  data.resize(0x30, '\0');
  data[0x18] = securityFlags;
  return data;
}

TEST(DwgFileRead, VersionTexts) {
  struct TCase {
    std::string data;
    std::string error;
  };
  // Most cases put another version text over the first six bytes and keep the rest, so the length
  // stays that of the R14 file. The 557 bytes in two messages are this length and change whenever
  // the fixtures write more or less.
  const std::string r14 = DwgFile(Fixture(acR14));
  // The reported ID is at most six bytes long: "AC2.40 and more" gives "AC2.40", while the shorter
  // "AC1" is reported whole. Bytes that do not print appear as \x and two hex digits.
  const TCase kCases[] = {
      {"AC1013" + r14.substr(6), "(loaded)"},
      {r14, "(loaded)"},
      {"AC1016" + r14.substr(6), "Unsupported new DWG version ID: \"AC1016\""},
      {"AC1099" + r14.substr(6), "Unsupported new DWG version ID: \"AC1099\""},
      {"AC1000" + r14.substr(6), "Unsupported old DWG version ID: \"AC1000\""},
      {"MC0.0", "Unsupported old DWG version ID: \"MC0.0\""},
      {"AC1", "Unsupported old DWG version ID: \"AC1\""},
      {"AC2.40 and more", "Unsupported old DWG version ID: \"AC2.40\""},
      {std::string("Z\x01Q\xFFx#", 6) + r14.substr(6), "Unsupported old DWG version ID: \"Z\\x01Q\\xFFx#\""},
      // Versions before R13 go to the reader of their own layout, which finds
      // no such file behind the version text.
      {"AC1009" + r14.substr(6), "DWG entities region from 0x400 to 0x4F0000 does not fit in the file of 557 bytes"},
      {"AC2.10" + r14.substr(6), "DWG entities region from 0x400 to 0x4F0000 does not fit in the file of 557 bytes"},
      {File2004('\0'), "DWG file header is corrupted: read of 108 bytes at byte 128 passes the end of the file (48 bytes)"},
      {File2004('\1'), "Encrypted by password"},
      {"", "DWG file is empty"},
  };
  for (const TCase& c : kCases) EXPECT_EQ(LoadError(c.data), c.error) << c.data.substr(0, 6);

  // One image takes two loads in a row. AC1013 is read as R14 but keeps its own text, and the
  // failing second load must replace that text and clear HeaderRead, or the image would still
  // report the first file.
  TsgDWGImage image;
  LoadError(image, "AC1013" + r14.substr(6));
  EXPECT_EQ(image.Converter().HeadVarStruct.ACADVer, acR14);
  EXPECT_EQ(image.VersionText(), "AC1013");
  EXPECT_TRUE(image.HeaderRead());
  LoadError(image, std::string("AC\x7F\x80", 4));
  EXPECT_EQ(image.VersionText(), "AC\\x7F\\x80");  // printable in reports
  EXPECT_FALSE(image.HeaderRead());
}

TEST(DwgFileRead, CodePageOfTheFileHeader) {
  // Pairs of the number stored in the file and the Windows code page expected from it; 0 is what a
  // number without a code page gives.
  const std::pair<int, int> kCases[] = {{30, 1252}, {29, 1251}, {44, 1258}, {31, 0}, {60, 0}, {100, 0}, {-1, 0}};
  for (const auto& [dwg, windows] : kCases) {
    TsgDWGImage image;
    LoadError(image, DwgFile(THeaderFixture{}, {}, dwg));
    EXPECT_EQ(image.Converter().HeadVarStruct.CodePage, windows) << dwg;
  }
}

TEST(DwgFileRead, ObjectMapBlocks) {
  // Offsets: handles up from 0 and locations up from 0 in every block, the
  // second pair of the first block moving back; the empty block ends the map
  // even though another block follows it.
  const std::string map = testing::ObjectMapSection({{{5, 1000}, {2, -300}}, {{3, 50}}}) +
                          testing::ObjectMapSection({{{9, 9}}});
  // The 40 bytes in front show that the map is read from the offset passed in and not from the
  // start of the file.
  const std::string file = std::string(40, '\0') + map;
  TsgDXFConverter conv;
  TdwgReader reader(conv, file, acR2000);
  // Called directly, without ReadSections, so the file needs neither a fixed header nor locators.
  reader.ReadObjectMap(40, static_cast<std::int64_t>(map.size()));
  const TdwgObjectMap& m = reader.ObjectMap();
  // The first block gives handle 5 at 1000, then 5 + 2 = 7 at 1000 - 300 = 700. The second starts
  // again from 0 and gives 3 at 50; with totals carried over it would be 10 at 750. Handle 9 lies
  // behind the empty block and must not be found.
  ASSERT_EQ(m.Count(), 3u);
  EXPECT_EQ(m[0].Handle, 3u);  // sorted by handle
  EXPECT_EQ(m[0].Location, 50);
  EXPECT_EQ(m[1].Handle, 5u);
  EXPECT_EQ(m[1].Location, 1000);
  EXPECT_EQ(m[2].Handle, 7u);
  EXPECT_EQ(m[2].Location, 700);
  EXPECT_EQ(m.IndexOf(7), 2);
  EXPECT_EQ(m.IndexOf(9), -1);
}

TEST(DwgFileRead, BrokenFileStructureIsCorrupted) {
  const std::string good = DwgFile(THeaderFixture{});
  std::string manyLocators = good;
  manyLocators[0x15] = '\x40';  // 64 records of 9 bytes: more than the file
  // The locator count takes four bytes from 0x15, lowest first, so 0x80 in the byte at 0x18 sets
  // its sign bit.
  std::string negativeCount = good;
  negativeCount[0x18] = '\x80';
  std::string outside = good;
  // 25 bytes of fixed header, 9 of the first record, then 5 for the number and address of the
  // second. The low byte of the size becomes 127, while only 46 bytes follow the start of the
  // classes section.
  outside[25 + 9 + 5] = '\x7F';  // size of the classes section (second record)
  std::string badHeaderSentinel = good;
  // The header section starts after the fixed header, four records of 9 bytes and 18 closing
  // bytes, at 79. Flipping a bit changes the byte whatever its value is.
  badHeaderSentinel[25 + 4 * 9 + 18] ^= 1;  // first byte of the header section
  const std::string noClasses = testing::DwgFile(
      "AC1015", 30, {{0, testing::HeaderSection({})}, {2, testing::ObjectMapSection({})}});
  const std::string noMap = testing::DwgFile(
      "AC1015", 30, {{0, testing::HeaderSection({})}, {1, testing::ClassesSection({})}});
  std::string classesTooBig = testing::ClassesSection({{500, "HATCH"}});
  // Byte 16 follows the sentinel and is the low byte of the data size, so the section claims 127
  // bytes of records. Its locator still gives the true length, which leaves the fault to be found
  // inside the section.
  classesTooBig[16] = '\x7F';
  const std::string bigClasses = testing::DwgFile(
      "AC1015", 30, {{0, testing::HeaderSection({})}, {1, classesTooBig}, {2, testing::ObjectMapSection({})}});

  struct TCase {
    const char* what;
    std::string data;
    const char* detail;
  };
  // The last case relies on the order of the sections: the file ends with 4 bytes of object map
  // and 4 of measurement, so cutting 6 leaves the map only its block size.
  const TCase kCases[] = {
      {"shorter than the fixed header", good.substr(0, 20), "file header"},
      {"locators past the end", manyLocators, "64 section locators"},
      {"negative locator count", negativeCount, "section locators"},
      {"a section past the end", outside, "classes section of 127 bytes"},
      {"a header without its sentinel", badHeaderSentinel, "header section does not start with its sentinel"},
      {"no classes section", noClasses, "no classes section"},
      {"no object map", noMap, "no object map"},
      {"classes larger than their section", bigClasses, "cannot hold"},
      {"cut in the object map", good.substr(0, good.size() - 6), "object map"},
  };
  for (const TCase& c : kCases) {
    const std::string error = LoadError(c.data);
    // A result of 0 from rfind with start 0 means that the message begins with this prefix.
    EXPECT_EQ(error.rfind("DWG file header is corrupted: ", 0), 0u) << c.what << ": " << error;
    EXPECT_NE(error.find(c.detail), std::string::npos) << c.what << ": " << error;
  }
}

TEST(DwgFileRead, HeaderVariablesOf2000) {
  // Both values are tried, since a single one could equal the default and pass without being read.
  for (const bool tileMode : {false, true}) {
    THeaderFixture f;
    f.TileMode = tileMode;
    TsgDWGImage image;
    EXPECT_EQ(LoadError(image, DwgFile(f)), "(loaded)");
    EXPECT_EQ(image.Converter().HeadVarStruct.TileMode, tileMode ? 1 : 0);
  }
  THeaderFixture f;
  // Neither value is kept as stored: the attribute mode 5 is expected back as 2, and the line type
  // scale 0 as 1.0.
  f.AttMode = 5;
  f.LtScale = 0;
  TsgDWGImage image;
  LoadError(image, DwgFile(f));
  const TsgDXFConverter& conv = image.Converter();
  const TsgHeadVarStruct& h = conv.HeadVarStruct;
  const TsgDimStyle& d = h.DimProps;
  EXPECT_EQ(h.ACADVer, acR2000);
  EXPECT_EQ(h.AttributeMode, 2);
  EXPECT_EQ(h.LTScale, 1.0);
  EXPECT_EQ(h.PDMODE, 3);
  EXPECT_EQ(h.TextSize, 0.25);
  EXPECT_EQ(h.FILLETRAD, 0.75);
  EXPECT_EQ(h.PDSIZE, 0.125);
  EXPECT_EQ(h.CELTScale, 0.5);
  EXPECT_EQ(h.CEColor, ColorFromIndex(5));
  EXPECT_GE(conv.MaxHandle(), 0x1F4u);  // the seed; standard items made at the end take the next ones
  // The fixture writes paper space first with its extents times 100, so taking the wrong block
  // would give 100, 200, 300.
  EXPECT_EQ(h.EXTMIN, (TFPoint{1, 2, 3}));  // model space, not paper space
  EXPECT_EQ(h.ExtMax, (TFPoint{10, 20, 30}));
  EXPECT_EQ(h.UCSXDir, (TFPoint{1, 0, 0}));
  EXPECT_EQ(d.DimPost, "<> mm");
  EXPECT_EQ(d.DimAPost, "[]");
  EXPECT_EQ(d.DimAltF, 25.4);
  EXPECT_EQ(d.DimTxt, 3.5);
  EXPECT_EQ(d.DimTad, 1);
  EXPECT_TRUE(d.DimTih);
  EXPECT_FALSE(d.DimToh);
  EXPECT_TRUE(d.DimSE1);
  EXPECT_TRUE(d.DimAlt);
  EXPECT_TRUE(d.DimSah);
  EXPECT_TRUE(d.DimSD1);
  EXPECT_FALSE(d.DimSD2);
  EXPECT_EQ(d.DimDec, 2);
  EXPECT_EQ(d.DimClrE, ColorFromIndex(clByLayer));
  EXPECT_EQ(d.DimClrT, ColorFromIndex(3));
  // Line weights are stored in hundredths of a millimetre, with negative numbers for special
  // cases: -2 is by block and 25 is 0.25.
  EXPECT_EQ(d.DimLwD, fLineWeightByBlock);
  EXPECT_EQ(d.DimLwE, 0.25);
  // The stored number is 0x108: index 8 stands for 0.30 mm, and the bit 0x100 must be masked off
  // before the lookup.
  EXPECT_DOUBLE_EQ(h.CELWeight, 0.30);
  EXPECT_EQ(h.InsUnits, 6);
  EXPECT_EQ(h.Measurement, 1);  // from the measurement section
}

TEST(DwgFileRead, HeaderVariablesOfR14KeepArrowsByName) {
  TsgDXFConverter conv;
  const std::string file = DwgFile(Fixture(acR14));
  // The reader is used without an image because the handles are checked on it; the variables
  // arrive in conv, and both are filled only by ReadSections.
  TdwgReader reader(conv, file, acR14);
  reader.ReadSections();
  const TsgDimStyle& d = conv.HeadVarStruct.DimProps;
  // The stored name is "_DOT", so neither the leading underscore nor the case may matter.
  EXPECT_EQ(d.DimBlk, datDot);
  EXPECT_EQ(d.DimBlk1, datNotSet);  // empty name
  EXPECT_EQ(d.DimBlk2, datOblique);
  EXPECT_EQ(d.DimTad, 1);
  EXPECT_EQ(d.DimTxt, 3.5);
  EXPECT_EQ(d.DimPost, "<> mm");
  EXPECT_EQ(conv.HeadVarStruct.CELWeight, fLineWeightByLayer);  // no CELWEIGHT before 2000
  // The handles the objects are found by.
  EXPECT_EQ(reader.Handles().CurrentLayer, 0x10u);
  // The fixture numbers its handles in a row, so a shifted read shows: the five current items run
  // from 0x10 to 0x14, and the thirteen controls and dictionaries from 0x01 to 0x0D.
  EXPECT_EQ(reader.Handles().CurrentMLineStyle, 0x14u);
  EXPECT_EQ(reader.Handles().BlockControl, 0x01u);
  EXPECT_EQ(reader.Handles().NamedObjectsDictionary, 0x0Du);
  EXPECT_EQ(reader.Handles().ModelSpaceBlockRecord, 0x1Fu);
  EXPECT_EQ(reader.Handles().LineTypeContinuous, 0x16u);
  EXPECT_EQ(reader.HandSeed(), 0x1F4u);
}

TEST(DwgFileRead, HeaderCutShortRaisesAndKeepsTheDefaults) {
  const std::string header = testing::HeaderSection({});
  // The cuts leave the sentinel and size alone, half the section, or all but the last variables.
  // The locator is built from the cut length, so the section fits the file while its own size
  // field still promises the full data.
  for (const size_t keep : {size_t{20}, header.size() / 2, header.size() - 40}) {
    const std::string file = testing::DwgFile(
        "AC1015", 30, {{0, header.substr(0, keep)}, {1, testing::ClassesSection({})}, {2, testing::ObjectMapSection({})}});
    TsgDWGImage image;
    const std::string error = LoadError(image, file);
    EXPECT_NE(error.find("pass the end of the header section"), std::string::npos) << keep << ": " << error;
    EXPECT_FALSE(image.HeaderRead());
    const TsgHeadVarStruct defaults;
    // The longest cut comes well after the text size, so the default here shows that variables
    // read before the failure are not handed over.
    EXPECT_EQ(image.Converter().HeadVarStruct.TextSize, defaults.TextSize);
  }
}

TEST(DwgFileRead, ClassesMapNumbersToKinds) {
  TsgDXFConverter conv;
  const std::string file = DwgFile(THeaderFixture{}, {
                                                         {500, "lwpolyline", "AcDbPolyline"},
                                                         {501, "HATCH", "AcDbHatch"},
                                                         {502, "SOMETHING", "AcDbSomething", 0x1F3},
                                                         {503, "SOMEENTITY", "AcDbSomeEntity", 0x1F2},
                                                         {499, "LAYOUT", "AcDbLayout"},
                                                         {520, "DICTIONARYVAR", "AcDbDictionaryVar"},
                                                     });
  TdwgReader reader(conv, file, acR2000);
  reader.ReadSections();
  // The table starts at class number 500 and covers the gaps: 520 as the highest number gives 21
  // places. 499 lies below it and is dropped, name included. Of the unknown classes, the one with
  // item class 0x1F2 becomes a proxy entity and the one with 0x1F3 gets no kind.
  const TdwgClassTable& t = reader.Classes();
  EXPECT_EQ(t.Kind(500), dkLWPolyline);
  EXPECT_EQ(t.Kind(501), dkHatch);
  EXPECT_EQ(t.Kind(502), dkNone);
  EXPECT_EQ(t.Kind(503), dkProxyEntity);
  EXPECT_EQ(t.Kind(499), dkNone);
  EXPECT_EQ(t.Kind(520), dkDictionaryVar);
  EXPECT_EQ(t.Kind(521), dkNone);
  EXPECT_EQ(t.Size(), 21u);
  EXPECT_EQ(t.NumberOfName("ACDBHATCH"), 501);  // any case
  EXPECT_EQ(t.NumberOfName("AcDbSomeEntity"), -1);  // proxies keep no name
  EXPECT_EQ(t.NumberOfName("AcDbLayout"), -1);
}

// Damage anywhere in a file ends its load with one of the reader's errors,
// never a crash, a hang or a runaway allocation: every cut, and every byte
// replaced by a few values that matter to the codes (0, 0x7F, 0x80, 0xFF).
TEST(DwgFileRead, DamagedFilesFailCleanly) {
  std::vector<TClassFixture> classes = {{500, "LWPOLYLINE", "AcDbPolyline"}, {501, "HATCH", "AcDbHatch"}};
  for (const TsgCADFileVersion version : {acR14, acR2000}) {
    const std::string good = DwgFile(Fixture(version), classes);
    // Only EsgError is caught, so any other exception fails the test. A load that succeeds is fine
    // too, as not every changed byte matters.
    auto load = [](const std::string& data) {
      TsgDWGImage image;
      try {
        image.LoadFromStream(data);
      } catch (const EsgError&) {
      }
    };
    for (size_t n = 0; n < good.size(); ++n) load(good.substr(0, n));
    for (size_t i = 0; i < good.size(); ++i) {
      for (const char b : {'\x00', '\x7F', '\x80', '\xFF'}) {
        // A fresh copy for each value keeps the damage to one byte at a time.
        std::string bad = good;
        bad[i] = b;
        load(bad);
      }
    }
  }
}

}  // namespace
}  // namespace kestrane
