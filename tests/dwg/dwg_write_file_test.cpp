// DWG 2000 file writer: sections, object framing, object map, header variables and preview, read back by our reader.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "dwg/bit_reader.h"
#include "dwg/class_table.h"
#include "dwg/dwg_corpus_files.h"
#include "dwg/dwg_reader.h"
#include "dwg/write/cad_to_dwg.h"
#include "dwg/write/dwg_crc.h"
#include "dwg/write/dwg_export_error.h"
#include "dxf/built_drawing.h"
#include "model/core/text_encoding.h"
#include "model/objects/table_style.h"

namespace kestrane {
namespace {

std::uint32_t LE(const std::string& s, std::size_t at, unsigned n) {
  std::uint32_t v = 0;
  for (unsigned i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + i])) << (8 * i);
  return v;
}

// A view without a copy, so the string must outlive it. The element type becomes unsigned because
// the CRC and the bit reader work on byte values from 0 to 255.
std::span<const std::uint8_t> Span(const std::string& s, std::size_t at, std::size_t n) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()) + at, n};
}

// One object as the stand-in framed it, the whole bytes from the MS size to the CRC.
struct TFramed {
  THandle Handle;
  std::int32_t Type;
  std::string Bytes;
};

// Stands in for the object encoders: frames `Count` small objects of two
// kinds, each with data, a text and two references.
class TStandInObjects : public TsgDWGObjectWriter {
 public:
  // Has to be set before the save. Handles are taken in one run, so with 3 objects after a highest
  // handle of 0x100 they are 0x101 to 0x103.
  int Count = 3;
  bool Fail = false;
  TsgDWGHeaderHandles Handles;
  std::vector<TFramed> Framed;

  // Gives the listed fields consecutive values from 0x10, so no two are equal and a header that
  // swapped two handles would fail the comparison by name. No objects with these handles are
  // written.
  TStandInObjects() {
    THandle h = 0x10;
    for (THandle* field : {&Handles.CurrentViewportEntityHeader, &Handles.CurrentLayer, &Handles.CurrentTextStyle,
                           &Handles.CurrentLineType, &Handles.CurrentDimStyle, &Handles.CurrentMLineStyle,
                           &Handles.DimTextStyle, &Handles.DimLdrBlk, &Handles.DimBlk, &Handles.DimBlk1,
                           &Handles.DimBlk2, &Handles.BlockControl, &Handles.LayerControl, &Handles.StyleControl,
                           &Handles.LineTypeControl, &Handles.ViewControl, &Handles.UcsControl, &Handles.VPortControl,
                           &Handles.AppIdControl, &Handles.DimStyleControl, &Handles.ViewportEntityHeaderControl,
                           &Handles.GroupDictionary, &Handles.MLineStyleDictionary, &Handles.NamedObjectsDictionary,
                           &Handles.LayoutsDictionary, &Handles.PaperSpaceBlockRecord, &Handles.ModelSpaceBlockRecord,
                           &Handles.LineTypeByLayer, &Handles.LineTypeByBlock, &Handles.LineTypeContinuous})
      *field = h++;
  }
  void CompleteRequired(TsgCADtoDWG&) override { ++Completed; }
  void WriteObjects(TsgCADtoDWG& w) override {
    // A writer can be saved more than once, so the frames of the previous save are dropped first.
    Framed.clear();
    std::vector<THandle> handles;
    // Handles are drawn in ascending order before any object is begun, which lets the loop below
    // use them backwards.
    for (int i = 0; i < Count; ++i) handles.push_back(w.NewHandle());
    // Written out of handle order: the map sorts them.
    for (int i = Count; i-- > 0;) {
      const THandle h = handles[static_cast<std::size_t>(i)];
      // Even indexes take a class number and odd ones the fixed type 0x33, so both kinds of type
      // value pass through the framing. The class numbers must already be assigned when this runs.
      const std::int32_t type = i % 2 ? 0x33 : w.ClassNumber("SCALE");
      TsgDWGBits& b = w.BeginObject(type, h);
      b.WriteBL(0);  // reactors
      b.WriteTV("object " + std::to_string(i));
      // The values differ from object to object: index 0 gives 0, 1, 2 up to 7, and index 3 gives
      // 0.75, 1.75 and so on. Swapped frames therefore do not compare equal.
      for (int k = 0; k < 8; ++k) b.WriteBD(i * 0.25 + k);
      // The second reference is the next handle up. For the highest object it equals the handle
      // seed and names nothing in the file; the tests read it back as a number and do not resolve
      // it.
      const TsgDWGHandleRef refs[] = {{4, Handles.NamedObjectsDictionary}, {5, h + 1}};
      w.EndObject(refs);
      // Read after EndObject, because the frame's size and CRC are complete only then. The bytes
      // are copied into a string of their own so that they can be compared after the save.
      const TsgDWGWrittenObject& o = w.WrittenObjects().back();
      Framed.push_back({h, type, std::string(reinterpret_cast<const char*>(b.Bytes().data()), b.ByteSize())});
      EXPECT_EQ(o.Handle, h);
      EXPECT_EQ(o.Size, b.ByteSize());
    }
    // Thrown after the loop, so the failure arrives when all the frames have been built. That is
    // the late point at which a writer sending bytes out early would already have changed its
    // output.
    if (Fail) throw EDWGExportError("Table (%d) cannot be found");
  }
  TsgDWGHeaderHandles HeaderHandles(TsgCADtoDWG&) override { return Handles; }
  int Completed = 0;
};

// A writer with the stand-in objects and a fixed clock, recording its progress.
class TTestWriter : public TsgCADtoDWG {
 public:
  explicit TTestWriter(TsgCADImage& image, int objects = 3) : TsgCADtoDWG(image) {
    // Ownership passes to the writer, so a plain pointer is taken before the move. It stays good
    // while this object writer remains installed.
    auto standIn = std::make_unique<TStandInObjects>();
    standIn->Count = objects;
    standIn_ = standIn.get();
    SetObjectWriter(std::move(standIn));
    // A constant time makes two saves comparable byte for byte. A test that needs other times
    // assigns Clock again before saving.
    Clock = [] { return TsgDWGDateTime{2024, 3, 1, 9, 30, 15, 1}; };
  }
  std::string Save() {
    std::ostringstream out;
    SaveToStream(out, "drawing.dwg");
    return out.str();
  }
  TStandInObjects& Objects() { return *standIn_; }
  // Grows over all saves of this writer and is not cleared, so it has to be compared before a
  // second save.
  std::vector<std::pair<int, int>> Progress;

 protected:
  void DoProgress(int stage, int percent) override { Progress.emplace_back(stage, percent); }

 private:
  TStandInObjects* standIn_;
};

// The section-locator records of the file header: number, address, size.
struct TRecord {
  int Number;
  // Byte offset from the start of the file, and length in bytes.
  std::uint32_t Address, Size;
};
// The count is at byte 21 and the records follow from byte 25, nine bytes each: one for the
// number, four for the address, four for the size. Six records end at 25 + 54 = 79, where the
// header's CRC lies.
std::vector<TRecord> FileRecords(const std::string& file) {
  std::vector<TRecord> records;
  for (std::uint32_t i = 0; i < LE(file, 21, 4); ++i)
    records.push_back({static_cast<std::uint8_t>(file[25 + 9 * i]), LE(file, 26 + 9 * i, 4), LE(file, 30 + 9 * i, 4)});
  return records;
}

// A section between 16-byte sentinels whose data ends in a CRC seeded 0xC0C1:
// the CRC matches the bytes before it.
void ExpectSectionCrc(const std::string& file, std::size_t address, std::size_t size, std::size_t after,
                      const char* what) {
  // Counts back from the section's end: the closing sentinel, then `after` bytes, then the two CRC
  // bytes. For a size of 100 with nothing after the CRC, it lies at offset 82 and covers the 66
  // bytes from offset 16.
  const std::size_t crcAt = address + size - 16 - after - 2;
  EXPECT_EQ(DwgCrc16(Span(file, address + 16, crcAt - address - 16), 0xC0C1), LE(file, crcAt, 2)) << what;
}

// A drawing with a few header values set away from their defaults.
void SetHeader(TsgDXFConverter& conv) {
  TsgHeadVarStruct& h = conv.HeadVarStruct;
  h.CodePage = 1251;
  h.AttributeMode = 2, h.PDMODE = 35, h.PDSIZE = 0.75;
  h.LTScale = 2.5, h.TextSize = 3.5, h.FILLETRAD = 1.25, h.CELTScale = 0.5;
  h.CEColor = ColorFromIndex(3);
  // Lies between two weight codes on purpose: it is expected back as 0.25.
  h.CELWeight = 0.26;
  h.InsUnits = 6, h.Measurement = 1;
  h.InsBase = {1, 2, 3};
  // The axes are unit vectors at right angles, a quarter turn about Z, so they can be compared
  // exactly after the round trip.
  h.UCSORG = {5, 6, 7}, h.UCSXDir = {0, 1, 0}, h.UCSYDir = {-1, 0, 0};
  TsgDimStyle& d = h.DimProps;
  // Texts in the header are held in the drawing's code page, so the two Cyrillic letters are
  // converted to 1251 here, matching CodePage above.
  d.DimPost = Utf8ToCodePage("<> \xD0\xBC\xD0\xBC", 1251);
  d.DimAPost = "[]";
  d.DimScale = 2, d.DimAsz = 0.3, d.DimExo = 0.7, d.DimExe = 0.9, d.DimCen = -0.2, d.DimAltF = 25.4, d.DimGap = 0.4;
  // Zeros that are not stored as they are: the test expects 2.5 and 1 in their place.
  d.DimTxt = 0, d.DimLFac = 0;
  d.DimTih = false, d.DimToh = false, d.DimSE1 = true, d.DimSE2 = true, d.DimSD1 = true, d.DimSD2 = false;
  d.DimTad = 1, d.DimAlt = true, d.DimSah = true, d.DimTix = 5, d.DimDec = 2;
  // One colour of each sort: a palette index, a true colour that has to be reduced to an index,
  // and a by-layer colour.
  d.DimClrD = ColorFromIndex(1), d.DimClrE = ColorFromTrueColor(0x00FF00), d.DimClrT = ColorFromIndex(clByLayer);
  d.DimLwD = 0.29, d.DimLwE = fLineWeightByBlock;
}

TEST(DwgFileWrite, OurReaderReadsBackTheHeaderClassesAndEveryObject) {
  BuiltDrawing drawing;
  drawing.AddLine({0, 0, 0}, {100, 50, 0});
  SetHeader(drawing.conv);
  // Enough objects to fill more than one block of the object map, which the block checks further
  // down depend on.
  TTestWriter writer(drawing.image, 1500);
  const THandle mark = drawing.conv.MaxHandle();
  const std::string file = writer.Save();
  // The save takes 1500 new handles, yet the drawing's own counter must be back where it was, or
  // exporting would change the drawing.
  EXPECT_EQ(drawing.conv.MaxHandle(), mark);
  EXPECT_EQ(writer.Objects().Completed, 1);

  TsgDXFConverter conv;
  TdwgReader reader(conv, file, acR2000);
  ASSERT_NO_THROW(reader.ReadSections());

  // Header variables as written: the drawing's values, with DIMTXT 0 as 2.5,
  // DIMLFAC 0 as 1, DIMTIX as a flag and the weights as their codes give them.
  const TsgHeadVarStruct& src = drawing.conv.HeadVarStruct;
  const TsgHeadVarStruct& got = conv.HeadVarStruct;
  EXPECT_EQ(got.CodePage, 1251);
  EXPECT_EQ(got.TileMode, 1);
  EXPECT_EQ(got.AttributeMode, src.AttributeMode);
  EXPECT_EQ(got.PDMODE, src.PDMODE);
  EXPECT_EQ(got.PDSIZE, src.PDSIZE);
  EXPECT_EQ(got.LTScale, src.LTScale);
  EXPECT_EQ(got.TextSize, src.TextSize);
  EXPECT_EQ(got.FILLETRAD, src.FILLETRAD);
  EXPECT_EQ(got.CELTScale, src.CELTScale);
  EXPECT_EQ(got.CEColor, src.CEColor);
  EXPECT_DOUBLE_EQ(got.CELWeight, 0.25);
  EXPECT_EQ(got.InsUnits, src.InsUnits);
  EXPECT_EQ(got.Measurement, 1);
  EXPECT_EQ(got.InsBase, src.InsBase);
  // Compared both with the layout's extents and with literal numbers, so an error shared by the
  // layout and the writer would still show. TopLeft holds the smaller Y here.
  const TFRect box = drawing.conv.Layouts(0)->Extents();
  EXPECT_EQ(got.EXTMIN, box.TopLeft);
  EXPECT_EQ(got.ExtMax, box.BottomRight);
  EXPECT_EQ(got.EXTMIN, (TFPoint{0, 0, 0}));
  EXPECT_EQ(got.ExtMax, (TFPoint{100, 50, 0}));
  EXPECT_EQ(got.UCSORG, src.UCSORG);
  EXPECT_EQ(got.UCSXDir, src.UCSXDir);
  EXPECT_EQ(got.UCSYDir, src.UCSYDir);
  // A copy of the source style, changed only where the written value is meant to differ. The
  // fields left alone must come back unaltered, DimLwD with its 0.29 among them.
  TsgDimStyle want = src.DimProps;
  want.DimTxt = 2.5, want.DimLFac = 1, want.DimTix = 1;
  want.DimClrE = ColorFromIndex(3);  // the nearest palette colour of pure green
  want.DimLwE = -2;
  const TsgDimStyle& d = got.DimProps;
  EXPECT_EQ(d.DimPost, want.DimPost);
  EXPECT_EQ(d.DimAPost, want.DimAPost);
  // The first tuple fixes the element type and the bare braces after it convert to that type.
  // Doubles and flags therefore need separate lists. The name is printed on failure to tell which
  // variable differed.
  for (const auto& [name, a, b] : {std::tuple{"DIMSCALE", d.DimScale, want.DimScale}, {"DIMASZ", d.DimAsz, want.DimAsz},
                                   {"DIMEXO", d.DimExo, want.DimExo}, {"DIMEXE", d.DimExe, want.DimExe},
                                   {"DIMCEN", d.DimCen, want.DimCen}, {"DIMALTF", d.DimAltF, want.DimAltF},
                                   {"DIMGAP", d.DimGap, want.DimGap}, {"DIMTXT", d.DimTxt, want.DimTxt},
                                   {"DIMLFAC", d.DimLFac, want.DimLFac}, {"DIMLWD", d.DimLwD, want.DimLwD},
                                   {"DIMLWE", d.DimLwE, want.DimLwE}})
    EXPECT_DOUBLE_EQ(a, b) << name;
  for (const auto& [name, a, b] :
       {std::tuple{"DIMTIH", d.DimTih, want.DimTih}, {"DIMTOH", d.DimToh, want.DimToh}, {"DIMSE1", d.DimSE1, want.DimSE1},
        {"DIMSE2", d.DimSE2, want.DimSE2}, {"DIMSD1", d.DimSD1, want.DimSD1}, {"DIMSD2", d.DimSD2, want.DimSD2},
        {"DIMALT", d.DimAlt, want.DimAlt}, {"DIMSAH", d.DimSah, want.DimSah}})
    EXPECT_EQ(a, b) << name;
  EXPECT_EQ(d.DimTad, want.DimTad);
  EXPECT_EQ(d.DimTix, want.DimTix);
  EXPECT_EQ(d.DimDec, want.DimDec);
  EXPECT_EQ(d.DimClrD, want.DimClrD);
  EXPECT_EQ(d.DimClrE, want.DimClrE);
  EXPECT_EQ(d.DimClrT, want.DimClrT);

  // The handles the header names.
  const TsgDWGHeaderHandles& h = writer.Objects().Handles;
  const TdwgHeaderHandles& r = reader.Handles();
  EXPECT_EQ(reader.HandSeed(), writer.HandleSeed());
  EXPECT_EQ(writer.HandleSeed(), writer.Objects().Framed.front().Handle + 1);
  for (const auto& [name, a, b] :
       {std::tuple{"CLAYER", r.CurrentLayer, h.CurrentLayer}, {"TEXTSTYLE", r.CurrentTextStyle, h.CurrentTextStyle},
        {"CELTYPE", r.CurrentLineType, h.CurrentLineType}, {"DIMSTYLE", r.CurrentDimStyle, h.CurrentDimStyle},
        {"CMLSTYLE", r.CurrentMLineStyle, h.CurrentMLineStyle}, {"DIMTXSTY", r.DimTextStyle, h.DimTextStyle},
        {"DIMLDRBLK", r.DimLdrBlk, h.DimLdrBlk}, {"DIMBLK", r.DimBlk, h.DimBlk}, {"DIMBLK1", r.DimBlk1, h.DimBlk1},
        {"DIMBLK2", r.DimBlk2, h.DimBlk2}, {"block control", r.BlockControl, h.BlockControl},
        {"layer control", r.LayerControl, h.LayerControl}, {"style control", r.StyleControl, h.StyleControl},
        {"linetype control", r.LineTypeControl, h.LineTypeControl}, {"appid control", r.AppIdControl, h.AppIdControl},
        {"dimstyle control", r.DimStyleControl, h.DimStyleControl},
        {"ACAD_MLINESTYLE", r.MLineStyleDictionary, h.MLineStyleDictionary},
        {"named objects", r.NamedObjectsDictionary, h.NamedObjectsDictionary},
        {"ACAD_LAYOUT", r.LayoutsDictionary, h.LayoutsDictionary},
        {"*PAPER_SPACE", r.PaperSpaceBlockRecord, h.PaperSpaceBlockRecord},
        {"*MODEL_SPACE", r.ModelSpaceBlockRecord, h.ModelSpaceBlockRecord},
        {"BYLAYER", r.LineTypeByLayer, h.LineTypeByLayer}, {"BYBLOCK", r.LineTypeByBlock, h.LineTypeByBlock},
        {"CONTINUOUS", r.LineTypeContinuous, h.LineTypeContinuous}})
    EXPECT_EQ(a, b) << name;

  // Classes 500 to 509, each mapped to the kind of its DXF name.
  const char* classes[] = {"IMAGE", "IMAGEDEF", "WIPEOUT", "WIPEOUTVARIABLES", "MPOLYGON", "SCALE",
                           "DICTIONARYVAR", "ACDBPLACEHOLDER", "LAYOUT", "RASTERVARIABLES"};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(writer.ClassNumber(classes[i]), 500 + i) << classes[i];
    EXPECT_EQ(reader.Classes().Kind(500 + i), DwgClassKind(classes[i])) << classes[i];
  }
  EXPECT_EQ(reader.Classes().Kind(500), dkImage);
  EXPECT_EQ(reader.Classes().Kind(504), dkMPolygon);
  // This lookup uses the name AcDbLayout, while the list above has LAYOUT at index 8, hence 508.
  EXPECT_EQ(reader.Classes().NumberOfName("AcDbLayout"), 508);
  // The drawing has no table style, so the class is not registered and the lookup returns -1.
  EXPECT_EQ(writer.ClassNumber("TABLESTYLE"), -1);

  // Every object through the map: its bytes, type, handle and CRC.
  const TdwgObjectMap& map = reader.ObjectMap();
  ASSERT_EQ(map.Count(), 1500u);
  // One reader over the whole file, with two kinds of position: ReadMS, ReadMC and ReadUMC take
  // byte offsets, the other reads take bit offsets. Moving from one to the other needs the factor
  // 8.
  TdwgBitReader bits(Span(file, 0, file.size()));
  for (const TFramed& o : writer.Objects().Framed) {
    const std::int64_t i = map.IndexOf(o.Handle);
    ASSERT_GE(i, 0) << o.Handle;
    const auto at = static_cast<std::size_t>(map[static_cast<std::size_t>(i)].Location);
    ASSERT_EQ(file.substr(at, o.Bytes.size()), o.Bytes) << o.Handle;
    std::uint64_t byte = at;
    const std::int32_t size = bits.ReadMS(byte);
    // ReadMS has moved `byte` past the size field, so byte - at is that field's length. The size
    // leaves out both the field and the CRC: a 90-byte frame with a two-byte field stores 86.
    ASSERT_EQ(static_cast<std::size_t>(size), o.Bytes.size() - 2 - (byte - at));
    TdwgBitPos p = byte * 8;
    EXPECT_EQ(bits.ReadBS(p), o.Type);
    const std::int32_t dataBits = bits.ReadRL(p);
    EXPECT_EQ(bits.ReadH(p, 0), o.Handle);
    // The size field counts the data up to the references, from the type on.
    TdwgBitPos refs = byte * 8 + static_cast<std::uint64_t>(dataBits);
    EXPECT_EQ(bits.ReadH(refs, 0), writer.Objects().Handles.NamedObjectsDictionary);
    EXPECT_EQ(bits.ReadH(refs, 0), o.Handle + 1);
    // Unlike the stored size, the CRC also covers the size field at the start of the frame.
    EXPECT_EQ(DwgCrc16(Span(file, at, o.Bytes.size() - 2), 0xC0C1), LE(file, at + o.Bytes.size() - 2, 2));
  }

  // The CRCs of the file header and of each section with one.
  const std::vector<TRecord> records = FileRecords(file);
  // Stops the test here on a mismatch, because the checks below index records 0 to 5.
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(file.substr(0, 6), "AC1015");
  // The 79 bytes before the CRC are the fixed part and the six records. This CRC starts from 0 and
  // is XORed afterwards, unlike the sections' CRCs, which start from 0xC0C1.
  EXPECT_EQ(DwgCrc16(Span(file, 0, 79), 0) ^ 0x8461, LE(file, 79, 2));
  ExpectSectionCrc(file, records[0].Address, records[0].Size, 0, "header variables");
  ExpectSectionCrc(file, records[1].Address, records[1].Size, 0, "classes");
  // The header's CRC ends at byte 81 and 16 more bytes follow before this section, giving 97.
  // Later tests rely on this address for their fixed offsets.
  EXPECT_EQ(records[5].Address, 97u);
  EXPECT_EQ(records[5].Size, 123u);
  EXPECT_EQ(records[3].Size, 53u);
  EXPECT_EQ(records[4].Address, file.size() - 4);
  EXPECT_EQ(records[4].Size, 4u);
  EXPECT_EQ(LE(file, records[4].Address, 4), 1u) << "metric";

  // Map blocks: size first and CRC last, both most significant byte first;
  // each block closed once it reached 2032 bytes, its first pair absolute;
  // an empty block of size 2 ends the map.
  std::vector<THandle> sorted;
  for (const TFramed& o : writer.Objects().Framed) sorted.push_back(o.Handle);
  // The frames were recorded from the highest handle down, while the map is in ascending order.
  std::sort(sorted.begin(), sorted.end());
  std::size_t at = records[2].Address, objectIndex = 0, blocks = 0;
  const std::size_t mapEnd = at + records[2].Size;
  while (at < mapEnd) {
    // The size includes its own two bytes but not the CRC. The CRC is therefore at `at + size`,
    // and the next block starts two bytes later.
    const std::size_t size = (static_cast<std::uint8_t>(file[at]) << 8) | static_cast<std::uint8_t>(file[at + 1]);
    const std::uint16_t crc = static_cast<std::uint16_t>((static_cast<std::uint8_t>(file[at + size]) << 8) |
                                                         static_cast<std::uint8_t>(file[at + size + 1]));
    EXPECT_EQ(DwgCrc16(Span(file, at, size), 0xC0C1), crc) << "block " << blocks;
    ++blocks;
    if (size == 2) {
      EXPECT_EQ(at + 4, mapEnd) << "the empty block ends the map";
      break;
    }
    std::uint64_t p = at + 2;
    EXPECT_EQ(bits.ReadUMC(p), sorted[objectIndex]) << "the first handle of a block is whole";
    // Must follow the handle read, which moves `p` on to the location. Locations use the signed
    // form since they can fall as handles rise, as they do here with objects written in reverse.
    EXPECT_EQ(bits.ReadMC(p), map[objectIndex].Location) << "the first location of a block is whole";
    std::size_t pairs = 1;
    // Starts at 1 because the block's first pair has already been read. The loop steps over the
    // remaining differences only to count them, stopping where the CRC begins.
    for (std::uint64_t q = p; q < at + size; ++pairs) bits.ReadUMC(q), bits.ReadMC(q);
    objectIndex += pairs;
    // A block still open holds at most 2031 bytes, and the limit allows one more pair of up to 15,
    // which makes 2046.
    EXPECT_LT(size, 2032u + 15u);
    if (objectIndex < sorted.size()) {
      EXPECT_GE(size, 2032u) << "only the last block with objects is shorter";
    }
    at += size + 2;
  }
  EXPECT_EQ(objectIndex, sorted.size());
  // At least two blocks with objects and the empty one, so that restarting with whole values in a
  // new block is really exercised.
  EXPECT_GE(blocks, 3u);

  // Section 3: the object count plus 4 and the object data's address.
  const std::size_t s3 = records[3].Address;
  EXPECT_EQ(LE(file, s3 + 4, 4), 1504u);
  // The lowest handle was written last, so the first map entry does not give the start of the
  // object data. The smallest location has to be searched for.
  std::int64_t objectsAt = map[0].Location;
  for (std::size_t i = 0; i < map.Count(); ++i) objectsAt = std::min(objectsAt, map[i].Location);
  EXPECT_EQ(LE(file, s3 + 16, 4), static_cast<std::uint32_t>(objectsAt));

  // The second file header: its own address, six records with record 4 at
  // address 0, and fourteen handle records starting with the seed.
  const std::size_t second = s3 + records[3].Size;
  const std::size_t secondSize = records[4].Address - second;
  // Eight bytes lie between this section's CRC and its closing sentinel, unlike in the two
  // sections checked above.
  ExpectSectionCrc(file, second, secondSize, 8, "second file header");
  TdwgBitPos p = (second + 16) * 8;
  // The 42 bytes are two sentinels of 16, the 8 bytes after the CRC and the CRC's own 2. What
  // remains is the data between the opening sentinel and the CRC.
  EXPECT_EQ(static_cast<std::uint32_t>(bits.ReadRL(p)), secondSize - 42 + 14)
      << "the bytes before the CRC and 14 more";
  EXPECT_EQ(static_cast<std::size_t>(bits.ReadBL(p)), second);
  std::string version;
  for (int i = 0; i < 11; ++i) version += static_cast<char>(bits.ReadRC(p));
  // The explicit length keeps the five zero bytes. Without it the string would end after AC1015
  // and never match.
  EXPECT_EQ(version, std::string("AC1015\0\0\0\0\0", 11));
  EXPECT_EQ(bits.ReadRC(p), 6);
  EXPECT_EQ(bits.ReadRC(p), 1);
  EXPECT_EQ(bits.ReadBS(p), 0x0617);
  // The file's number for code page 1251, which SetHeader chose.
  EXPECT_EQ(bits.ReadRS(p), 29);
  ASSERT_EQ(bits.ReadBS(p), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(bits.ReadRC(p), i);
    EXPECT_EQ(static_cast<std::uint32_t>(bits.ReadBL(p)), i == 4 ? 0u : records[static_cast<std::size_t>(i)].Address);
    EXPECT_EQ(static_cast<std::uint32_t>(bits.ReadBL(p)), records[static_cast<std::size_t>(i)].Size);
  }
  ASSERT_EQ(bits.ReadBS(p), 14);
  // A handle record is a byte count, the record's number, then the handle with its most
  // significant byte first. Bytes 05 and EC give (0x05 << 8) | 0xEC = 0x5EC.
  const unsigned n = bits.ReadRC(p);
  EXPECT_EQ(bits.ReadRC(p), 0);
  THandle seed = 0;
  for (unsigned i = 0; i < n; ++i) seed = (seed << 8) | bits.ReadRC(p);
  EXPECT_EQ(seed, writer.HandleSeed());

  // Progress stages and percentages.
  const std::vector<std::pair<int, int>> progress = {{0, 0}, {1, 10}, {1, 70}, {1, 80}, {1, 90}, {1, 95}, {2, 100}};
  EXPECT_EQ(writer.Progress, progress);
  // A second save writes the same bytes.
  EXPECT_EQ(writer.Save(), file);
}

TEST(DwgFileWrite, TimeStampsTakeTheDayOfTheDateAndKeepTwoMillisecondsApart) {
  // The creation time is 2 ms before the update time, and a millisecond part below 2 is raised to
  // 2 so that the subtraction stays within the second. At 9:30:15.000 the update is 34215002 and
  // the creation 34215000. The day is a Julian day number that does not change at noon: midnight
  // and 15:00 on 1 January 2000 both give 2451545.
  struct TCase {
    TsgDWGDateTime now;
    std::int32_t day, updated, created;
  } const cases[] = {
      {{2024, 3, 1, 9, 30, 15, 0}, 2460371, 34215002, 34215000},
      {{2024, 3, 1, 9, 30, 15, 1}, 2460371, 34215002, 34215000},
      {{2024, 3, 1, 9, 30, 15, 2}, 2460371, 34215002, 34215000},
      {{2024, 3, 1, 23, 59, 59, 999}, 2460371, 86399999, 86399997},
      {{2000, 1, 1, 0, 0, 0, 500}, 2451545, 500, 498},
      {{2000, 1, 1, 15, 0, 0, 500}, 2451545, 54000500, 54000498},
  };
  BuiltDrawing drawing;
  for (const TCase& c : cases) {
    TTestWriter writer(drawing.image);
    // Replaces the fixed clock before the save. The reference to `c` is good for the whole
    // iteration, and the writer does not outlive it.
    writer.Clock = [&c] { return c.now; };
    const std::string file = writer.Save();
    EXPECT_EQ(writer.UpdateTime().Day, c.day);
    EXPECT_EQ(writer.UpdateTime().Milliseconds, c.updated);
    EXPECT_EQ(writer.CreateTime().Day, c.day);
    EXPECT_EQ(writer.CreateTime().Milliseconds, c.created);
    // In the auxiliary header and section 3 as RL.
    EXPECT_EQ(LE(file, 97 + 63, 4), static_cast<std::uint32_t>(c.day));
    EXPECT_EQ(LE(file, 97 + 67, 4), static_cast<std::uint32_t>(c.created));
    EXPECT_EQ(LE(file, 97 + 75, 4), static_cast<std::uint32_t>(c.updated));
    const TRecord s3 = FileRecords(file)[3];
    EXPECT_EQ(LE(file, s3.Address + 12, 4), static_cast<std::uint32_t>(c.updated));
  }
}

TEST(DwgFileWrite, AHandleSeedBeyond31BitsIsMinusOneInTheAuxiliaryHeaderOnly) {
  BuiltDrawing drawing;
  // The three objects take 0x7FFFFFFF, 0x80000000 and 0x80000001, so the seed becomes 0x80000002,
  // just past the largest signed 32-bit value.
  drawing.conv.SetMaxHandle(0x7FFFFFFE);
  TTestWriter writer(drawing.image);
  const std::string file = writer.Save();
  EXPECT_EQ(writer.HandleSeed(), 0x80000002u);
  EXPECT_EQ(LE(file, 97 + 79, 4), 0xFFFFFFFFu);
  TsgDXFConverter conv;
  TdwgReader reader(conv, file, acR2000);
  reader.ReadSections();
  EXPECT_EQ(reader.HandSeed(), 0x80000002u);
  EXPECT_NE(reader.ObjectMap().IndexOf(0x80000001), -1);

  // The same field holds the true seed when it fits: objects 0x101 to 0x103 leave 0x104.
  drawing.conv.SetMaxHandle(0x100);
  TTestWriter small(drawing.image);
  EXPECT_EQ(LE(small.Save(), 97 + 79, 4), 0x104u);
}

TEST(DwgFileWrite, TableStylesAddFourClasses) {
  BuiltDrawing drawing;
  // Saved before the table style is added, to fix the numbering without it.
  TTestWriter plain(drawing.image);
  plain.Save();
  EXPECT_EQ(plain.ClassNumber("RASTERVARIABLES"), 509);
  drawing.conv.AddStandardTable(msTableStyles)->AddEntity(std::make_unique<TsgDXFAcadTableStyle>());
  TTestWriter tables(drawing.image);
  const std::string file = tables.Save();
  // The four classes go in after MPOLYGON and push the later ones up by four: SCALE moves from 505
  // to 509 and RASTERVARIABLES from 509 to 513.
  const std::pair<const char*, int> numbers[] = {{"MPOLYGON", 504},      {"TABLESTYLE", 505}, {"ACAD_TABLE", 506},
                                                 {"TABLEGEOMETRY", 507}, {"CELLSTYLEMAP", 508}, {"SCALE", 509},
                                                 {"RASTERVARIABLES", 513}};
  for (const auto& [name, number] : numbers) EXPECT_EQ(tables.ClassNumber(name), number) << name;
  TsgDXFConverter conv;
  TdwgReader reader(conv, file, acR2000);
  reader.ReadSections();
  EXPECT_EQ(reader.Classes().Kind(505), dkTableStyle);
  EXPECT_EQ(reader.Classes().Kind(506), dkAcadTable);
  EXPECT_EQ(reader.Classes().Kind(513), dkRasterVariables);
}

TEST(DwgFileWrite, TextsKeepTheirCharactersWhenTheCodePageHasNoDwgNumber) {
  // Code page 866 has no DWG number: the file is written in 1252 and the
  // Cyrillic letters become escapes that read back as the same characters.
  BuiltDrawing drawing;
  drawing.conv.HeadVarStruct.CodePage = 866;
  drawing.conv.HeadVarStruct.DimProps.DimPost = Utf8ToCodePage("<> \xD0\xBC\xD0\xBC", 866);
  TTestWriter writer(drawing.image);
  const std::string file = writer.Save();
  EXPECT_EQ(LE(file, 19, 2), 30u);
  TsgDXFConverter conv;
  TdwgReader reader(conv, file, acR2000);
  reader.ReadSections();
  EXPECT_EQ(conv.HeadVarStruct.CodePage, 1252);
  EXPECT_EQ(conv.HeadVarStruct.DimProps.DimPost, "<> \\U+043C\\U+043C");
  // The conversion to UTF-8 also resolves the escapes, which is how the letters survive although
  // 1252 has no code for them.
  EXPECT_EQ(CodePageToUtf8(conv.HeadVarStruct.DimProps.DimPost, 1252), "<> \xD0\xBC\xD0\xBC");
}

// The preview section: sentinels, the overall size, the two entries and a
// bitmap information header of 180 x 85 at 8 bits with 256 colours.
struct TPreview {
  std::string Bitmap;
  // Stays false until ReadPreview has finished without failures, so callers can stop before
  // comparing pixels.
  bool Valid = false;
};
TPreview ReadPreview(const std::string& file) {
  TPreview out;
  const std::size_t at = LE(file, 13, 4);
  static const std::string kStart("\x1F\x25\x6D\x07\xD4\x36\x28\x28\x9D\x57\xCA\x3F\x9D\x44\x10\x2B", 16);
  static const std::string kEnd("\xE0\xDA\x92\xF8\x2B\xC9\xD7\xD7\x62\xA8\x35\xC0\x62\xBB\xEF\xD4", 16);
  EXPECT_EQ(file.substr(at, 16), kStart);
  // Counts the bytes after this field up to the closing sentinel, so the data starts at at + 20,
  // behind 16 sentinel bytes and the 4 of the size.
  const std::uint32_t overall = LE(file, at + 16, 4);
  EXPECT_EQ(file.substr(at + 20 + overall, 16), kEnd);
  EXPECT_EQ(file[at + 20], 2);
  EXPECT_EQ(file[at + 21], 1);
  // One count byte and two nine-byte entries follow the size: 20 + 1 + 18 = 39. The first entry's
  // 80 bytes start there and the bitmap comes straight after them.
  EXPECT_EQ(LE(file, at + 22, 4), at + 39);
  EXPECT_EQ(LE(file, at + 26, 4), 80u);
  EXPECT_EQ(file[at + 30], 2);
  const std::uint32_t bitmapAt = LE(file, at + 31, 4), bitmapSize = LE(file, at + 35, 4);
  EXPECT_EQ(bitmapAt, at + 39 + 80);
  EXPECT_EQ(bitmapAt + bitmapSize, at + 20 + overall);
  EXPECT_EQ(LE(file, bitmapAt, 4), 40u);
  EXPECT_EQ(LE(file, bitmapAt + 4, 4), 180u);
  EXPECT_EQ(LE(file, bitmapAt + 8, 4), 85u);
  EXPECT_EQ(LE(file, bitmapAt + 12, 2), 1u);
  EXPECT_EQ(LE(file, bitmapAt + 14, 2), 8u);
  EXPECT_EQ(LE(file, bitmapAt + 32, 4), 256u);
  // The header, 256 palette entries of four bytes and one byte per pixel, 16364 in all. Rows of
  // 180 bytes are already a multiple of four and need no padding.
  EXPECT_EQ(bitmapSize, 40u + 1024u + 180u * 85u);
  out.Bitmap = file.substr(bitmapAt, bitmapSize);
  // Also false if the calling test had failed before this call, since the failure state belongs to
  // the whole test.
  out.Valid = !::testing::Test::HasFailure();
  return out;
}

TEST(DwgFileWrite, ThePreviewShowsTheDrawing) {
  BuiltDrawing empty;
  const TPreview blank = ReadPreview(TTestWriter(empty.image).Save());
  ASSERT_TRUE(blank.Valid);
  const std::string pixels = blank.Bitmap.substr(40 + 1024);
  // An empty drawing gives one uniform index. The second test drawing takes that index as its
  // background instead of assuming a number.
  EXPECT_EQ(pixels, std::string(pixels.size(), blank.Bitmap[40 + 1024]));

  BuiltDrawing drawing;
  drawing.AddLine({0, 0, 0}, {10, 10, 0});
  const TPreview preview = ReadPreview(TTestWriter(drawing.image).Save());
  ASSERT_TRUE(preview.Valid);
  // A diagonal from the lower left to the upper right (rows run upwards).
  const std::string ink = preview.Bitmap.substr(40 + 1024);
  const char background = blank.Bitmap[40 + 1024];
  auto row = [&ink](int y) { return ink.substr(static_cast<std::size_t>(y) * 180, 180); };
  // Rows 5 and 79 are equally far from the bottom and the top of the 85 rows. Each search gives
  // the first column with ink.
  const std::size_t low = row(5).find_first_not_of(background), high = row(79).find_first_not_of(background);
  ASSERT_NE(low, std::string::npos);
  // Needed before the comparison: npos is the largest value, so an empty upper row would otherwise
  // pass as lying to the right.
  ASSERT_NE(high, std::string::npos);
  EXPECT_LT(low, high);
}

TEST(DwgFileWrite, RefusalsAndFailuresLeaveTheOutputAsItWas) {
  BuiltDrawing drawing;
  TTestWriter writer(drawing.image);
  for (const TsgCADFileVersion v : {acR12, acR14, acR2004, acR2013}) {
    try {
      // The call has to throw. Reaching the next line is itself the failure, and its message names
      // the version.
      writer.SetVersion(v);
      ADD_FAILURE() << VersionName(v);
    } catch (const EDWGUnsupportedExportVersion& e) {
      EXPECT_STREQ(e.what(), "Unsuported version");
    }
  }
  EXPECT_NO_THROW(writer.SetVersion(acR2000));
  try {
    writer.BeginObject(0x33, 0);
    ADD_FAILURE();
  } catch (const EDWGExportError& e) {
    EXPECT_STREQ(e.what(), "Handle is invalid");
  }

  // Without object encoders the writer refuses before writing anything.
  TsgCADtoDWG bare(drawing.image);
  std::ostringstream out;
  EXPECT_THROW(bare.SaveToStream(out, "x.dwg"), ENotAvailable);
  EXPECT_TRUE(out.str().empty());

  // A failure while the objects are written leaves the stream and the file untouched.
  writer.Objects().Fail = true;
  const THandle mark = drawing.conv.MaxHandle();
  std::ostringstream failed;
  EXPECT_THROW(writer.SaveToStream(failed, "x.dwg"), EDWGExportError);
  EXPECT_TRUE(failed.str().empty());
  // The handle counter must be restored on the failing path too, not just after a completed save.
  EXPECT_EQ(drawing.conv.MaxHandle(), mark);

  // The process id keeps test runs going on at the same time out of each other's folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("kestrane_dwg_write_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path target = folder / "out.dwg";
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // the writer opens the target.
  std::ofstream(target) << "old contents";
  EXPECT_THROW(writer.SaveToFile(target), EDWGExportError);
  EXPECT_EQ(ReadFile(target), "old contents");
  // The same writer is used again, which shows that a failed save leaves nothing behind that
  // spoils the next one.
  writer.Objects().Fail = false;
  writer.SaveToFile(target);
  const std::string saved = ReadFile(target);
  EXPECT_EQ(saved.substr(0, 6), "AC1015");
  EXPECT_EQ(saved, writer.Save());
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1u) << "no temporary file is left";
  std::filesystem::remove_all(folder);
}

// Loaded drawings: the header variables our reader takes back are those of the drawing.
TEST(DwgFileWrite, CorpusDrawingsKeepTheirHeaderVariables) {
  const std::filesystem::path folder = Corpus() / "dxf" / "AC1015";
  std::vector<std::filesystem::path> files = FilesIn(folder);
  if (files.empty()) GTEST_SKIP() << "no corpus at " << folder;
  // The cut applies only above 12 files: 40 become 12, or 4 in a sanitizer build, while a set of
  // 10 runs whole in both.
  if (files.size() > 12) files.resize(SanitizerBuild() ? 4 : 12);
  for (const auto& path : files) {
    TsgCADdxfImage image;
    try {
      image.LoadFromFile(path);
    } catch (const std::exception&) {
      continue;  // the DXF reader's own tests cover drawings it refuses
    }
    TTestWriter writer(image);
    std::string file;
    ASSERT_NO_THROW(file = writer.Save()) << path;
    TsgDXFConverter conv;
    TdwgReader reader(conv, file, acR2000);
    ASSERT_NO_THROW(reader.ReadSections()) << path;
    const TsgHeadVarStruct& src = image.Converter().HeadVarStruct;
    const TsgHeadVarStruct& got = conv.HeadVarStruct;
    // A line type scale of zero is written as 1; other values come back exactly.
    EXPECT_EQ(got.LTScale, src.LTScale == 0 ? 1.0 : src.LTScale) << path;
    EXPECT_EQ(got.TextSize, src.TextSize) << path;
    EXPECT_EQ(got.CELTScale, src.CELTScale) << path;
    EXPECT_EQ(got.PDMODE, src.PDMODE) << path;
    EXPECT_EQ(got.InsUnits, src.InsUnits) << path;
    EXPECT_EQ(got.InsBase, src.InsBase) << path;
    EXPECT_EQ(got.UCSXDir, src.UCSXDir) << path;
    EXPECT_EQ(got.DimProps.DimPost, src.DimProps.DimPost) << path;
    EXPECT_EQ(got.DimProps.DimScale, src.DimProps.DimScale) << path;
    EXPECT_EQ(got.DimProps.DimSah, src.DimProps.DimSah) << path;
    // Colours reach the file as palette indexes, so a true colour from the drawing is expected
    // back as its nearest palette entry.
    EXPECT_EQ(got.DimProps.DimClrT, ColorFromIndex(NearestColorIndex(src.DimProps.DimClrT))) << path;
    EXPECT_EQ(got.CEColor, ColorFromIndex(NearestColorIndex(src.CEColor))) << path;
    EXPECT_EQ(reader.ObjectMap().Count(), 3u) << path;
  }
}

}  // namespace
}  // namespace kestrane
