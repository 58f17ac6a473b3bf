// The DWG 2007 container on small files built by the test: records of the image, the head's length and its error correction, the walk of the sections map, lost pages and the sizes the file claims.
#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <string>

#include "dwg/container/container_image.h"
#include "dwg/dwg_error.h"
#include "dwg2007_fixtures.h"

namespace kestrane {
namespace {

TBytes Pattern(size_t n, std::uint8_t seed) {
  TBytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 5));
  return b;
}

// The six sections, each with its own bytes; the objects in three pages.
T2007FileBuilder SixSections() {
  T2007FileBuilder f;
  f.Sections = {
      {"AcDb:Header", {{Pattern(64, 1)}}},
      {"AcDb:Classes", {{Pattern(40, 2), false}}},
      {"AcDb:Handles", {{Pattern(37, 3)}}},
      {"AcDb:AcDbObjects", {{Pattern(96, 4)}, {Pattern(70, 5), false}, {Pattern(44, 6)}}},
      {"AcDb:SummaryInfo", {{Pattern(12, 7)}}, 1},  // not Reed-Solomon coded
      {"AcDb:Template", {{Pattern(6, 8), false}}},
  };
  return f;
}

struct TRecord {
  int Number;
  std::uint32_t Seeker, Size;
};

TRecord RecordOf(const TdwgContainerImage& image, int i) {
  const std::uint8_t* r = image.Image.data() + TdwgContainerImage::kRecordsAt + 9 * i;
  auto rl = [](const std::uint8_t* p) { return std::uint32_t(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24); };
  return {r[0], rl(r + 1), rl(r + 5)};
}

TBytes SectionOf(const TdwgContainerImage& image, int i) {
  const TRecord r = RecordOf(image, i);
  return TBytes(image.Image.begin() + r.Seeker, image.Image.begin() + r.Seeker + r.Size);
}

TBytes Joined(const T2007Section& s) {
  TBytes all;
  for (const T2007Page& p : s.Pages) all.insert(all.end(), p.Data.begin(), p.Data.end());
  return all;
}

std::string ErrorOf(const TBytes& file) {
  try {
    ReadR2007Container(file);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(read)";
}

TEST(DwgR2007Container, SectionsBecomeTheRecordsOfAnR2000Image) {
  T2007FileBuilder f = SixSections();
  // Before them: an empty description, and a preview whose page entries are stepped over.
  f.ExtraDescriptions = {{u"", 0}, {u"AcDb:Preview", 2}};
  const TdwgContainerImage image = ReadR2007Container(f.Build());
  EXPECT_EQ(std::string(image.Image.begin(), image.Image.begin() + 6), "AC1021");
  EXPECT_EQ(image.RecordCount, 6);
  EXPECT_TRUE(image.Warnings.empty());
  std::uint32_t at = TdwgContainerImage::kHeadSize;
  for (int i = 0; i < 6; ++i) {
    const TRecord r = RecordOf(image, i);
    EXPECT_EQ(r.Number, i);
    EXPECT_EQ(r.Seeker, at) << i;
    const T2007Section& s = f.Sections[static_cast<size_t>(i)];
    EXPECT_EQ(SectionOf(image, i), Joined(s)) << s.Name;
    at += r.Size;
  }
  EXPECT_EQ(image.Image.size(), at);
}

// The header data's compressed length may be 272 bytes, no more.
TEST(DwgR2007Container, HeaderDataLength) {
  T2007FileBuilder f = SixSections();
  f.LongHeaderStream = true;
  EXPECT_EQ(ErrorOf(f.Build()), "(read)");
  f.HeadLength = 273;
  const TBytes file = f.Build();
  EXPECT_EQ(ErrorOf(file), "Error in DWG 2007 header");
  EXPECT_THROW(ReadR2007Container(file), EdwgError);
}

// Each of the head's three codewords corrects up to 8 wrong bytes.
TEST(DwgR2007Container, HeadWithWrongBytes) {
  const TBytes good = SixSections().Build();
  const TBytes want = ReadR2007Container(good).Image;
  for (const int wrong : {8, 9}) {
    TBytes file = good;
    for (size_t j = 0; j < 3; ++j)
      for (int i = 0; i < wrong; ++i) file[0x80 + j + 3 * (static_cast<size_t>(i) * 28 + j)] ^= 0xA5;
    if (wrong == 8)
      EXPECT_EQ(ReadR2007Container(file).Image, want);
    else
      EXPECT_EQ(ErrorOf(file), "RS decoder error. DWG file is corrupted!");
  }
}

// A page that cannot be read leaves zeros of its size in its place, the
// pages after it where they belong, and a warning.
TEST(DwgR2007Container, LostPageKeepsItsPlace) {
  struct TCase {
    std::int64_t mapId;
    bool lost;
  };
  const TCase kCases[] = {
      {-21, false},  // a negative id stands for the page of the positive one
      {40, true},    // not in the pages map
      {std::numeric_limits<std::int64_t>::min(), true},
  };
  for (const TCase& c : kCases) {
    T2007FileBuilder f = SixSections();
    std::vector<T2007Page>& pages = f.Sections[3].Pages;
    for (size_t i = 0; i < pages.size(); ++i) pages[i].Id = 20 + static_cast<std::int64_t>(i);
    pages[1].MapId = c.mapId;
    const TdwgContainerImage image = ReadR2007Container(f.Build());
    TBytes want = Joined(f.Sections[3]);
    if (c.lost) std::fill(want.begin() + 96, want.begin() + 96 + 70, 0);
    EXPECT_EQ(SectionOf(image, 3), want) << c.mapId;
    ASSERT_EQ(image.Warnings.size(), c.lost ? 1u : 0u) << c.mapId;
    if (c.lost) {
      EXPECT_NE(image.Warnings[0].find("page 1 (id " + std::to_string(c.mapId) + ") of section AcDb:AcDbObjects"),
                std::string::npos)
          << image.Warnings[0];
      EXPECT_NE(image.Warnings[0].find("its 70 bytes are left zero"), std::string::npos) << image.Warnings[0];
    }
    // The sections after it are whole.
    EXPECT_EQ(SectionOf(image, 4), Joined(f.Sections[4]));
  }
}

// A page whose compressed data give fewer bytes than its size is kept, with a warning.
TEST(DwgR2007Container, ShortPageIsWarned) {
  T2007FileBuilder f = SixSections();
  T2007Page& page = f.Sections[0].Pages[0];
  page.Stream = LiteralStream(TBytes(page.Data.begin(), page.Data.begin() + 32));
  const TdwgContainerImage image = ReadR2007Container(f.Build());
  TBytes want = page.Data;
  std::fill(want.begin() + 32, want.end(), 0);
  EXPECT_EQ(SectionOf(image, 0), want);
  ASSERT_EQ(image.Warnings.size(), 1u);
  EXPECT_EQ(image.Warnings[0],
            "page 0 (id 1) of section AcDb:Header: its compressed data breaks off after 32 of its 64 bytes");
}

// Which descriptions fill which records, and the four sections a drawing needs.
TEST(DwgR2007Container, SectionNames) {
  struct TCase {
    const char* name;
    size_t replaced;        // section of SixSections renamed
    const char* newName;
    const char* error;      // empty when the file is read
  };
  const TCase kCases[] = {
      {"no header", 0, "AcDb:Preview", "DWG file header is corrupted: the file has no section AcDb:Header"},
      {"no classes", 1, "AcDb:Other", "DWG file header is corrupted: the file has no section AcDb:Classes"},
      {"no handles", 2, "AcDb:Handle", "DWG file header is corrupted: the file has no section AcDb:Handles"},
      {"no objects", 3, "AcDbObjects", "DWG file header is corrupted: the file has no section AcDb:AcDbObjects"},
      {"no summary", 4, "AcDb:Summary", ""},
      {"header in other letter case", 0, "ACDB:HEADER", ""},
  };
  for (const TCase& c : kCases) {
    T2007FileBuilder f = SixSections();
    f.Sections[c.replaced].Name = c.newName;
    const std::string error = ErrorOf(f.Build());
    if (*c.error) {
      EXPECT_EQ(error, c.error) << c.name;
      continue;
    }
    const TdwgContainerImage image = ReadR2007Container(f.Build());
    const bool kept = std::string(c.newName).size() == std::string("AcDb:Header").size();
    EXPECT_EQ(RecordOf(image, static_cast<int>(c.replaced)).Size, kept ? Joined(f.Sections[c.replaced]).size() : 0u)
        << c.name;
  }
  // A later section of the same name replaces the earlier one.
  T2007FileBuilder f = SixSections();
  f.Sections.push_back({"AcDb:Template", {{Pattern(8, 9), false}}});
  EXPECT_EQ(SectionOf(ReadR2007Container(f.Build()), 5), Pattern(8, 9));
}

// Sizes from the file are checked before anything is allocated or read.
TEST(DwgR2007Container, SizesFromTheFileAreChecked) {
  constexpr std::uint64_t kHuge = std::uint64_t{1} << 40;
  struct TCase {
    const char* name;
    size_t field;  // offset in the header data
    std::uint64_t value;
  };
  const TCase kCases[] = {
      {"pages max id", 104, kHuge},
      {"pages map correction factor", 24, kHuge},
      {"pages map correction factor 0", 24, 0},
      {"pages map offset", 56, kHuge},
      {"pages map compressed size", 80, kHuge},
      {"pages map uncompressed size", 88, kHuge},
      {"sections map id", 192, 1000},
      {"sections map compressed size", 176, std::numeric_limits<std::uint64_t>::max()},
      {"sections map uncompressed size", 200, kHuge},
      {"sections map correction factor", 216, std::numeric_limits<std::uint64_t>::max()},
  };
  for (const TCase& c : kCases) {
    T2007FileBuilder f = SixSections();
    f.HeaderFields[c.field] = c.value;
    const std::string error = ErrorOf(f.Build());
    EXPECT_EQ(error.rfind("DWG file header is corrupted: ", 0), 0u) << c.name << ": " << error;
  }
  // A page whose uncompressed size no compressed data of its length can give.
  T2007FileBuilder f = SixSections();
  f.Sections[3].Pages[0].MapSize = kHuge;
  EXPECT_EQ(ErrorOf(f.Build()).rfind("DWG file header is corrupted: page 0 of section AcDb:AcDbObjects", 0), 0u);
  // The same in a section the drawing can do without only drops that section.
  f = SixSections();
  f.Sections[4].Pages[0].MapSize = kHuge;
  const TdwgContainerImage image = ReadR2007Container(f.Build());
  EXPECT_EQ(RecordOf(image, 4).Size, 0u);
  ASSERT_EQ(image.Warnings.size(), 1u);
  // A file cut short inside its head.
  EXPECT_EQ(ErrorOf(TBytes(0x400, 0)).rfind("DWG file header is corrupted: ", 0), 0u);
}

}  // namespace
}  // namespace kestrane
