// The paged containers of DWG 2004 and 2010 files and the data storage of 2013
// files, on byte arrays built here: the page decompressor, page and section
// maps, the image they give the reader, and the records of the storage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dwg/container/container_image.h"
#include "dwg/container/lz77_decompressor.h"
#include "dwg/container/segmented_file.h"
#include "dwg/dwg_error.h"
#include "dwg_paged_fixtures.h"
#include "dwg_storage_fixtures.h"

namespace kestrane {
namespace {

using testing::PagedFile;
using testing::PutRL;
using testing::PutRLL;
using testing::TPagedFile;
using testing::TPagedSection;
using testing::StorageBytes;
using testing::TStorage;

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The last copy is cut to fit, so the result has exactly n bytes even when n is no multiple of the
// unit: Repeat("abcdefg", 533) ends after one byte of its 77th copy. The unit must not be empty
// when n is above 0, or the loop would not end.
std::string Repeat(const std::string& unit, std::size_t n) {
  std::string s;
  while (s.size() < n) s += unit;
  return s.substr(0, n);
}

// The output of a stream, or the error it ends with.
std::string Decompress(const std::string& in, std::size_t outSize, TdwgOutputEnd end = TdwgOutputEnd::Exact) {
  // Only the first n bytes are returned, n being the count the decompressor reports. A count that
  // is too high would let the '.' filler show up in the compared text.
  std::vector<std::uint8_t> out(outSize, '.');
  try {
    // An error of another type than EsgError is not turned into text here and fails the calling
    // test.
    const std::size_t n = DecompressPage(Bytes(in), out, end);
    return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
  } catch (const EsgError& e) {
    return std::string("error: ") + e.what();
  }
}

// Hand-made streams with their expected output or full error text. The messages give the input and
// output positions, so these cases also pin down how far the decompressor got before it stopped.
TEST(DwgPageDecompressor, Codes) {
  const std::string ten = "0123456789";
  const std::string long533 = Repeat("abcdefg", 533);
  const std::string far = Repeat("wxyz!", 0x4001);  // 0x4001 - 18 = 64 * 255 + 47
  struct TCase {
    const char* what;
    std::string in;
    std::string out;
  };
  // A first byte of 0x01 to 0x0F starts a literal run of that value plus 3, so 0x07 takes the ten
  // digits. In 0x45 0x02 the high half gives length 4 - 1 = 3, the distance is (2 * 4 + 1) + 1 =
  // 10, and the low two bits ask for one literal, the Z. Streams with zero bytes need an explicit
  // string length, as a plain literal would end at the first zero.
  const TCase kCases[] = {
      {"literal run 0x00 0x00 0x00 0x05: 18 + 255 + 255 + 5 bytes", std::string("\0\0\0\x05", 4) + long533, long533},
      {"0x45 0x02: length 3 at distance 10 and one literal", "\x07" + ten + "\x45\x02Z", ten + "012Z"},
      {"0x12 0x05 0x00: length 4 at distance 0x4001 and one literal",
       std::string("\0", 1) + std::string(64, '\0') + "\x2F" + far + std::string("\x12\x05\x00Q", 4),
       far + "wxyzQ"},
      {"a match of length 8 at distance 2 repeats two bytes", std::string("\x01wxab\x94\x00", 7), "wxababababab"},
      {"0x20 with an extension: length 33 + 1 at distance 1", std::string("\x01wxyz\x20\x01\x00\x00", 9),
       "wxyz" + std::string(34, 'z')},
      {"a literal run in the opcode position", std::string("\x01" "abcd" "\x40\x00" "\x01" "efgh", 12), "abcdddd" "efgh"},
      {"the end mark ends the stream", std::string("\x01" "abcd" "\x11\x00\x00" "\x01" "efgh", 12), "abcd"},
      {"an end mark followed by 0x00 0x01", std::string("\x01" "abcd" "\x11\x00\x01", 8),
       "error: Unexpected error has occurred while DWG file decompressing"},
      {"a literal run past the input", "\x05" "abc",
       "error: DWG file header is corrupted: compressed page: literal run passes the end of the input at input byte 1, "
       "output byte 0"},
      {"a match before the output start", std::string("\x01" "abcd" "\x94\x01", 7),
       "error: DWG file header is corrupted: compressed page: match at distance 6 reaches before the start of the "
       "output at input byte 7, output byte 4"},
      {"a length extension past the input", std::string("\x01wxyz\x20\x00", 7),
       "error: DWG file header is corrupted: compressed page: length passes the end of the input at input byte 7, "
       "output byte 4"},
  };
  // Good streams get three spare output bytes, so the returned count must come from the end of the
  // stream and not from a full buffer. Error cases get 64 bytes, enough for the input to be at
  // fault and not the room for output.
  for (const TCase& c : kCases) EXPECT_EQ(Decompress(c.in, c.out.starts_with("error") ? 64 : c.out.size() + 3), c.out) << c.what;
}

// One stream is run against outputs of different sizes. It has a literal run of 8 bytes and a
// match of 8 at distance 2, so it yields 16 bytes in full.
TEST(DwgPageDecompressor, OutputEnd) {
  // Exact: a page that would pass its output is damaged; Cut: the output is
  // the first bytes of the stream, as 2004 sections shorter than their pages need.
  const std::string in = std::string("\x05" "abcdefgh" "\x94\x00", 11);
  // The literal run fills the 8 bytes exactly, so it is the match after it that fails. The 60
  // characters compared end just after the word "match", which leaves the rest of the message
  // open.
  EXPECT_EQ(Decompress(in, 8, TdwgOutputEnd::Exact).substr(0, 60),
            "error: DWG file header is corrupted: compressed page: match ");
  EXPECT_EQ(Decompress(in, 10, TdwgOutputEnd::Cut), "abcdefghgh");
  // Here the cut falls inside the literal run; with 10 bytes it falls inside the match, after two
  // of its 8 bytes.
  EXPECT_EQ(Decompress(in, 5, TdwgOutputEnd::Cut), "abcde");
  EXPECT_EQ(Decompress(in, 16, TdwgOutputEnd::Exact), "abcdefghghghghgh");
  // Empty input is no error: it gives zero bytes, even in Exact mode.
  EXPECT_EQ(Decompress("", 4), "");
}

// --- containers

TdwgContainerImage Unpack(const std::string& file) {
  const std::vector<std::uint8_t> data = Bytes(file);
  // The signature at the start of the file picks the reader. A file that is neither AC1018 nor
  // AC1027 is read as 2010, so a fixture with a wrong signature would still go that way.
  if (file.starts_with("AC1018")) return ReadR2004Container(data);
  return ReadR2010Container(data, file.starts_with("AC1027") ? acR2013 : acR2010);
}

std::string UnpackError(const std::string& file) {
  try {
    Unpack(file);
  } catch (const EsgError& e) {
    return e.what();
  }
  // This text equals none of the expected errors, so a file that unpacks against expectation fails
  // the comparison with a readable message.
  return "(unpacked)";
}

struct TRecord {
  int Number;
  std::uint32_t Seeker, Size;
};
// Reads entry i of the image's record table. An entry takes 9 bytes: the number in one byte, then
// seeker and size as 32-bit values, low byte first. The caller must keep i below RecordCount, as
// nothing is checked here.
TRecord Record(const TdwgContainerImage& image, int i) {
  const std::uint8_t* r = image.Image.data() + TdwgContainerImage::kRecordsAt + 9 * i;
  // The top byte is widened to unsigned before the shift, because a byte of 0x80 or more shifted
  // by 24 does not fit in a signed int.
  auto rl = [](const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24); };
  return {r[0], rl(r + 1), rl(r + 5)};
}
// The seeker counts from the start of the image, not from the end of the record table.
std::string SectionBytes(const TdwgContainerImage& image, int i) {
  const TRecord r = Record(image, i);
  return std::string(image.Image.begin() + r.Seeker, image.Image.begin() + r.Seeker + r.Size);
}

// The four sections every drawing needs, with data of their own.
std::vector<TPagedSection> Required() {
  // The tests change or remove these entries by position: 0 header, 1 classes, 2 object map, 3
  // objects. The records of the unpacked image come in the same order, so a reordering here would
  // break both uses.
  return {{"AcDb:Header", "header data"},
          {"AcDb:Classes", "classes data"},
          {"AcDb:Handles", "object map"},
          {"AcDb:AcDbObjects", "the objects"}};
}

TEST(DwgPagedContainer, R2004Sections) {
  TPagedFile f;
  f.Version = "AC1018";
  f.Sections = Required();
  f.Sections[1].Data = Repeat("class", 1000);  // its size, less 8, is taken
  // 0x7400 + 100 is 29796 bytes, 100 more than one page of 29696 holds, so the section needs a
  // second page and its data must be joined again.
  f.Sections[3].Data = Repeat("objects", 0x7400 + 100);
  f.Sections[3].FirstPageNumber = 5000;  // pages 5000 and 5001
  // Inserting at the front moves the other sections up by one, so it has to come after the edits
  // by index above. The objects are Sections[4] from here on, though their record stays number 3.
  f.Sections.insert(f.Sections.begin(), {"AcDb:Nothing", "", 0, 0});  // page count 0
  f.Sections.push_back({"AcDb:SummaryInfo", "summary!"});
  const TdwgContainerImage image = Unpack(PagedFile(f));
  EXPECT_EQ(std::string(image.Image.begin(), image.Image.begin() + 6), "AC1018");
  // The four required sections and the summary make five records; the section without pages adds
  // no record and, as checked at the end, no warning.
  ASSERT_EQ(image.RecordCount, 5);
  EXPECT_EQ(Record(image, 0).Seeker, 88u);
  EXPECT_EQ(SectionBytes(image, 0), "header data");
  EXPECT_EQ(SectionBytes(image, 1), Repeat("class", 992));
  EXPECT_EQ(SectionBytes(image, 2), "object map");
  EXPECT_EQ(Record(image, 3).Seeker, Record(image, 2).Seeker + Record(image, 2).Size);  // objects behind the map
  EXPECT_EQ(SectionBytes(image, 3), f.Sections[4].Data);
  EXPECT_EQ(SectionBytes(image, 4), "summary!");
  EXPECT_TRUE(image.Warnings.empty());
}

TEST(DwgPagedContainer, R2010Slots) {
  struct TCase {
    const char* version;
    std::vector<TPagedSection> extra;
    int records;
    std::vector<std::pair<int, std::string>> slots;  // slot, its first bytes
  };
  // The storage section gets slot 6 in the AC1027 file, while the AC1024 file stays at 6 records
  // with the same section present. A header name in other letter case does not replace the real
  // header in slot 0 but lands in slot 6.
  const TCase kCases[] = {
      {"AC1024", {{"AcDb:AcDsPrototype_1b", "storage"}}, 6, {{0, "header data"}}},
      {"AC1027", {{"AcDb:AcDsPrototype_1b", "storage"}}, 7, {{6, "storage"}}},
      {"AC1027", {{"ACDB:HEADER", "other header"}, {"AcDb:Template", "template"}}, 7,
       {{0, "header data"}, {5, "template"}, {6, "other header"}}},
      {"AC1024", {{"AcDb:Preview", "picture"}, {"AcDb:Empty", "", 0, 0}}, 6, {{3, "the objects"}}},
  };
  for (const TCase& c : kCases) {
    TPagedFile f;
    f.Version = c.version;
    f.Sections = Required();
    f.Sections.insert(f.Sections.end(), c.extra.begin(), c.extra.end());
    const TdwgContainerImage image = Unpack(PagedFile(f));
    // The image carries the AC1024 signature even when the file was AC1027.
    EXPECT_EQ(std::string(image.Image.begin(), image.Image.begin() + 6), "AC1024") << c.version;
    ASSERT_EQ(image.RecordCount, c.records) << c.version;
    for (const auto& [slot, bytes] : c.slots) {
      EXPECT_EQ(Record(image, slot).Number, slot);
      // A compressed section takes one page of the maximum size per page.
      EXPECT_EQ(Record(image, slot).Size, 0x7400u) << c.version << " " << slot;
      // Only the start is compared, since the record's size is a whole page and so longer than the
      // few bytes of data put in.
      EXPECT_EQ(SectionBytes(image, slot).substr(0, bytes.size()), bytes) << c.version << " " << slot;
    }
  }
}

// A required section that is missing or unreadable stops the unpacking with an error. The summary
// is optional: its failure becomes a warning, and its record keeps a seeker of 0.
TEST(DwgPagedContainer, MissingAndFailedSections) {
  struct TCase {
    const char* what;
    TPagedFile file;
    std::string error;  // empty: unpacked with `warning`
    std::string warning;
  };
  auto without = [](int i) {
    TPagedFile f;
    f.Sections = Required();
    f.Sections.erase(f.Sections.begin() + i);
    return f;
  };
  TPagedFile upper;
  upper.Sections = Required();
  upper.Sections[0].Name = "AcDb:HEADER";
  TPagedFile badHandles;  // its page claims more than the section holds
  badHandles.Version = "AC1018";
  badHandles.Sections = Required();
  // 0x8000 is 32768 bytes, but the section has one page of at most 0x7400 = 29696.
  badHandles.Sections[2].SizeField = 0x8000;
  TPagedFile badSummary;
  badSummary.Sections = Required();
  badSummary.Sections.push_back({"AcDb:SummaryInfo", "summary!"});
  badSummary.Sections.back().MaxSizeField = 4;  // a page of 8 bytes in slots of 4
  TPagedFile manyPages;
  manyPages.Sections = Required();
  // 0x80000000 is 2147483648 pages, one more than a signed 32-bit value can hold; the message must
  // show it as a positive number.
  manyPages.Sections[1].PageCountField = 0x80000000;
  TPagedFile bigArray;
  bigArray.Sections = Required();
  bigArray.PageArraySizeField = 0x7FFFFFFF;
  const TCase kCases[] = {
      {"no header", without(0), "DWG file header is corrupted: the file has no section AcDb:Header", ""},
      {"no objects", without(3), "DWG file header is corrupted: the file has no section AcDb:AcDbObjects", ""},
      {"a header only in other letters", upper, "DWG file header is corrupted: the file has no section AcDb:Header", ""},
      {"an object map larger than its pages", badHandles,
       "DWG file header is corrupted: section AcDb:Handles could not be read: its 32768 bytes do not fit in its 1 "
       "pages of at most 29696 bytes",
       ""},
      {"a summary whose page passes its slot", badSummary, "",
       "DWG section AcDb:SummaryInfo could not be read: DWG file header is corrupted: compressed page: literal run of "
       "8 bytes passes the end of the output of 4 bytes at input byte 1, output byte 0"},
      {"a description of 2^31 pages", manyPages,
       "DWG file header is corrupted: section AcDb:Classes lists 2147483648 pages, more than its map holds", ""},
      {"a page array of 2^31 pages", bigArray,
       "DWG file header is corrupted: its section page array of 2147483647 pages does not fit in the file", ""},
  };
  for (const TCase& c : kCases) {
    const std::string file = PagedFile(c.file);
    // Cases with an expected error end here; only the damaged summary goes on to the checks of the
    // warning.
    if (!c.error.empty()) {
      EXPECT_EQ(UnpackError(file), c.error) << c.what;
      continue;
    }
    const TdwgContainerImage image = Unpack(file);
    ASSERT_EQ(image.Warnings.size(), 1u) << c.what;
    EXPECT_EQ(image.Warnings[0], c.warning) << c.what;
    EXPECT_EQ(Record(image, 4).Seeker, 0u) << c.what;
  }
}

TEST(DwgPagedContainer, BrokenFileHeader) {
  TPagedFile f;
  f.Sections = Required();
  const std::string good = PagedFile(f);
  struct TCase {
    std::size_t at;  // a byte of the file changed
    const char* error;
  };
  // 0x80 + 0x48 is 0xC8, the position named in the second message. The third text stops before the
  // byte position, so that the layout of the fixture can change without breaking the case.
  const TCase kCases[] = {
      {0x80, "DWG file header is corrupted: the file header does not hold the ID \"AcFssFcAJMB\""},
      {0x80 + 0x48, "DWG file header is corrupted: the file header holds 129 at 0xC8 instead of 128"},
      {0x80 + 0x28, "DWG file header is corrupted: the page map ends with page 6 at byte "},
  };
  for (const TCase& c : kCases) {
    std::string bad = good;
    // Flipping the lowest bit is sure to change the byte, and changes the value read by one: 128
    // becomes 129.
    bad[c.at] = static_cast<char>(bad[c.at] ^ 1);
    EXPECT_EQ(UnpackError(bad).substr(0, std::string(c.error).size()), c.error) << c.at;
  }
  // With the last 10 bytes gone only the 30 characters of the common prefix are compared, so which
  // check notices the loss is left open.
  EXPECT_EQ(UnpackError(good.substr(0, good.size() - 10)).substr(0, 30), "DWG file header is corrupted: ");
}

// --- data storage

TEST(DwgDataStorage, Records) {
  const std::string acis = "ACIS BinaryFile and its data";
  TStorage t;
  // The handles are out of order on purpose, to show that loading sorts them. The third value of
  // the last two records is the number of blob pages.
  t.Records = {{0x2A, acis}, {0x10, "ACIS BinaryFile"}, {0x3B, std::string("\x89PNG rest", 9)}, {0x50, ""},
               {0x60, "", 1}, {0x70, "", 2}};
  t.DataIndexOfSegment0 = true;
  TsgDXFConverter conv;
  const std::string bytes = StorageBytes(t);
  TsgSegmentedFile storage(conv, Bytes(bytes));
  storage.LoadStorage();
  EXPECT_EQ(storage.RecordCount(), 6u);
  struct TCase {
    THandle handle;
    int kind;
    std::string data;
  };
  const TCase kCases[] = {
      {0x2A, dsContentAcis, acis},
      {0x10, dsContentOther, "ACIS BinaryFile"},  // 15 bytes: too short to be ACIS data
      {0x3B, dsContentPng, std::string("\x89PNG rest", 9)},
      {0x50, dsContentOther, ""},                               // size 0
      {0x60, dsContentAcis, "ACIS BinaryFile from a blob"},     // a blob of one page
      {0x70, dsContentOther, ""},                               // a blob of two pages keeps no data
  };
  // A record without data is still found, with empty Bytes; a null result is kept for handles the
  // storage does not have, such as 0x11.
  for (const TCase& c : kCases) {
    const TdwgDataRecord* r = storage.FindRecord(c.handle);
    ASSERT_NE(r, nullptr) << c.handle;
    EXPECT_EQ(r->ContentKind, c.kind) << c.handle;
    EXPECT_EQ(std::string(r->Bytes.begin(), r->Bytes.end()), c.data) << c.handle;
  }
  // 0x10 was given second but has the lowest handle, so it moves to index 0.
  EXPECT_EQ(storage.IndexOf(0x10), 0);  // sorted by handle
  EXPECT_EQ(storage.FindRecord(0x11), nullptr);
  EXPECT_TRUE(conv.Warnings.empty());
}

// Damage is graded: a storage without an index loads as empty, a broken index header or an empty
// file throws, and one bad record loses only its data.
TEST(DwgDataStorage, BrokenStorage) {
  TsgDXFConverter conv;
  TStorage noIndex;
  noIndex.Records = {{0x2A, "data"}};
  noIndex.WithIndex = false;
  TsgSegmentedFile empty(conv, Bytes(StorageBytes(noIndex)));
  empty.LoadStorage();
  EXPECT_EQ(empty.IndexOf(0x2A), -1);

  TStorage badFill;
  badFill.BadFill = true;
  TStorage tooLong;  // a size that passes the segment: no data, a warning
  tooLong.Records = {{0x2A, "four"}};
  std::string tooLongBytes = StorageBytes(tooLong);
  // The four bytes before the data hold the record's size. Writing 0x7000 = 28672 there makes it
  // pass its segment, while the data itself stays as it was.
  testing::SetRL(tooLongBytes, tooLongBytes.find("four") - 4, 0x7000);
  const std::pair<std::string, const char*> kErrors[] = {
      {"", "Data segment file in not initialized"},
      {StorageBytes(badFill), "Indexes header read error"},
  };
  for (const auto& [bytes, error] : kErrors) {
    TsgSegmentedFile s(conv, Bytes(bytes));
    try {
      s.LoadStorage();
      // Reached only when LoadStorage did not throw, which would otherwise pass unnoticed.
      ADD_FAILURE() << error;
    } catch (const TsgDataSegFileError& e) {
      EXPECT_STREQ(e.what(), error);
    }
  }
  TsgSegmentedFile s(conv, Bytes(tooLongBytes));
  s.LoadStorage();
  ASSERT_NE(s.FindRecord(0x2A), nullptr);
  EXPECT_TRUE(s.FindRecord(0x2A)->Bytes.empty());
  // The converter is shared by the storages of this test, so a count of one also shows that the
  // earlier loads added no warning.
  ASSERT_EQ(conv.Warnings.size(), 1u);
  EXPECT_EQ(conv.Warnings[0],
            "DWG data storage: the record of $2A has 28672 bytes, more than its segment holds; it keeps no data");
}

}  // namespace
}  // namespace kestrane
