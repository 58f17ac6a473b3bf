// The DWG writer: the ten parts of an AutoCAD 2000 file in file order, object framing, the object map and the checksums.
#include "dwg/write/cad_to_dwg.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "dwg/code_pages.h"
#include "dwg/write/dwg_crc.h"
#include "dwg/write/dwg_export_error.h"
#include "dwg/write/dwg_preview.h"
#include "model/core/cad_image.h"
#include "model/core/converter.h"
#include "model/core/group.h"
#include "model/core/text_encoding.h"

namespace kestrane {

namespace {

using TSentinel = std::array<std::uint8_t, 16>;

// Builds a whole AutoCAD 2000 file in memory, one byte vector per part, and streams the parts out
// at the end. WriteToStream sets the order: classes are numbered first, objects are framed by
// BeginObject and EndObject and logged in written_, and the remaining parts follow. An address is
// the sum of the sizes of the parts before it, so a part may be asked for its address only when
// those are complete. The file header therefore gets its size early and its contents last. The
// builders share scratch_, which each clears before use.
constexpr TSentinel kFileHeaderEnd = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                                      0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};
constexpr TSentinel kClassesStart = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                     0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
constexpr TSentinel kClassesEnd = {0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A,
                                   0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75};
constexpr TSentinel kSecondHeaderStart = {0xD4, 0x7B, 0x21, 0xCE, 0x28, 0x93, 0x9F, 0xBF,
                                          0x53, 0x24, 0x40, 0x09, 0x12, 0x3C, 0xAA, 0x01};
constexpr TSentinel kSecondHeaderEnd = {0x2B, 0x84, 0xDE, 0x31, 0xD7, 0x6C, 0x60, 0x40,
                                        0xAC, 0xDB, 0xBF, 0xF6, 0xED, 0xC3, 0x55, 0xFE};

// Starts the checksum of objects, classes, map blocks and the second header; the checksum of the
// file header starts from 0 instead.
constexpr std::uint16_t kCrcSeed = 0xC0C1;
// 25 bytes of fixed fields, six records of 9 bytes, a 2-byte CRC and the 16-byte end sentinel: 25
// + 54 + 2 + 16 = 97. Another record would change this size.
constexpr std::size_t kFileHeaderSize = 97;
constexpr std::size_t kAuxHeaderSize = 123;
// A block of the object map is closed once it holds this many bytes.
constexpr std::uint64_t kMapBlockLimit = 2032;
// The CRC of the file header is stored XOR this value, which the format ties to six records.
constexpr std::uint16_t kSixRecordsMask = 0x8461;
constexpr int kMaintenanceRelease = 6;
constexpr char kApplicationName[] = "Kestrane DWG writer";

// Hundredths of a millimetre; the position in the array is the code written. The values must stay
// ascending, because LineWeightCode keeps the last one that does not exceed the weight.
constexpr std::array<int, 24> kStandardWeights = {0,  5,  9,  13, 15, 18, 20,  25,  30,  35,  40,  50,
                                                  53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

// The classes every written file declares, numbered from 500 in this order;
// the table classes only when the drawing has table styles.
struct TClassRow {
  // The key that ClassNumber searches by.
  const char* DxfName;
  const char* CppName;
  const char* AppName;
  std::int32_t ProxyFlags;
  std::int32_t ItemClassId;  // 498 entities, 499 objects
  // Skipped rows use up no number, so later classes shift: SCALE is 509 with table styles and 505
  // without. Class numbers must come from ClassNumber, never from a constant.
  bool TablesOnly;
};
constexpr char kObjectDbx[] = "ObjectDBX Classes";
constexpr char kWipeOutApp[] = "WipeOut|AutoCAD Express Tool|kestrane@localhost";
constexpr char kMPolygonApp[] =
    "AcMPolygonObj15|Version(1.0.0.0) Product Desc:     Object enabler for the AcDbMPolygon entity|"
    "Company:          Autodesk,Inc.|WEB Address:      kestrane.invalid";
constexpr TClassRow kClasses[] = {
    {"IMAGE", "AcDbRasterImage", "ISM", 127, 498, false},
    {"IMAGEDEF", "AcDbRasterImageDef", "ISM", 0, 499, false},
    {"WIPEOUT", "AcDbWipeout", kWipeOutApp, 127, 498, false},
    {"WIPEOUTVARIABLES", "AcDbWipeoutVariables", kWipeOutApp, 0, 499, false},
    {"MPOLYGON", "AcDbMPolygon", kMPolygonApp, 3071, 498, false},
    {"TABLESTYLE", "AcDbTableStyle", kObjectDbx, 4095, 499, true},
    {"ACAD_TABLE", "AcDbTable", kObjectDbx, 1025, 498, true},
    {"TABLEGEOMETRY", "AcDbTableGeometry", kObjectDbx, 1152, 499, true},
    {"CELLSTYLEMAP", "AcDbCellStyleMap", kObjectDbx, 1152, 499, true},
    {"SCALE", "AcDbScale", kObjectDbx, 1153, 499, false},
    {"DICTIONARYVAR", "AcDbDictionaryVar", kObjectDbx, 0, 499, false},
    {"ACDBPLACEHOLDER", "AcDbPlaceHolder", kObjectDbx, 0, 499, false},
    {"LAYOUT", "AcDbLayout", kObjectDbx, 0, 499, false},
    {"RASTERVARIABLES", "AcDbRasterVariables", "ISM", 0, 499, false},
};

void Append(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Low byte first: 0x061D in two bytes becomes 1D 06. The bytes are overwritten, not appended, so
// the vector must already reach at + n.
void PutLE(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t value, unsigned n) {
  for (unsigned i = 0; i < n; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The Julian day number of a Gregorian date.
std::int32_t JulianDayNumber(int year, int month, int day) {
  // Years are counted from March, which puts the leap day at the end of the year. For 1 January
  // 2000, a is 1, y is 6799 and m is 10, and the sum comes to 2451545.
  const int a = (14 - month) / 12;
  const int y = year + 4800 - a;
  const int m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

TsgDWGDateTime LocalNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // The remainder is negative for a clock set before 1970, so -250 is turned into 750 below.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
          static_cast<int>(ms < 0 ? ms + 1000 : ms)};
}

}  // namespace

// 06:30:00.500 gives 23400500 milliseconds; a whole day is 86400000, well within an int.
TsgDWGTimeStamp DwgTimeStamp(const TsgDWGDateTime& t) {
  // The day number of the date itself with the time since midnight, as DWG
  // readers take TDCREATE and TDUPDATE; the astronomical day, which begins at
  // noon, would put every morning on the day before.
  return {JulianDayNumber(t.Year, t.Month, t.Day),
          ((t.Hour * 60 + t.Minute) * 60 + t.Second) * 1000 + t.Millisecond};
}

TsgCADtoDWG::TsgCADtoDWG(TsgCADImage& image) : TsgCADDirectExport(image) {}

TsgCADtoDWG::~TsgCADtoDWG() = default;

// The check comes before the base class is called, so a refused version leaves the current one in
// place.
void TsgCADtoDWG::SetVersion(TsgCADFileVersion version) {
  if (version != acR2000) throw EDWGUnsupportedExportVersion("Unsuported version");
  TsgCADDirectExport::SetVersion(version);
}

// The file is written under a temporary name and renamed over the target only when complete, so a
// failed export leaves an existing file as it was.
void TsgCADtoDWG::SaveToFile(const std::filesystem::path& fileName) {
  namespace fs = std::filesystem;
  // The process id separates processes and the counter separates saves within one, so two saves to
  // the same target do not share a temporary file.
  static std::atomic<unsigned> counter{0};
  // The temporary file lies in the target's own directory, since a rename cannot cross file
  // systems.
  const fs::path temporary = fileName.parent_path() / ("." + fileName.filename().string() + "." +
                                                       std::to_string(::getpid()) + "-" +
                                                       std::to_string(counter++) + ".tmp");
  std::error_code ec;
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  if (!out) throw EsgError("Cannot create file \"" + fileName.string() + "\"");
  try {
    SaveToStream(out, fileName);
    // Closing flushes the last buffered bytes, so a full disk may show only here; the state is
    // tested after it and before the rename.
    out.close();
    if (out.fail()) throw EsgError("Cannot write file \"" + fileName.string() + "\"");
    fs::rename(temporary, fileName, ec);
    if (ec) throw EsgError("Cannot replace file \"" + fileName.string() + "\": " + ec.message());
  } catch (...) {
    out.close();
    // The overload with an error code does not throw, so a failed removal cannot replace the
    // exception being passed on.
    fs::remove(temporary, ec);
    throw;
  }
}

// Gives either hundredths of a millimetre or, with asIndex, a position in kStandardWeights.
// Without asIndex, negative special values pass through as whole numbers, so -1 stays -1.
int TsgCADtoDWG::LineWeightCode(bool asIndex, double weight) {
  // Rounded, not truncated: 0.29 mm is 28.999... hundredths as a double.
  if (!asIndex) return weight >= 0 ? static_cast<int>(std::lround(weight * 100.0)) : static_cast<int>(weight);
  if (weight > 0) {
    // Weights between two standard ones go down to the thinner: 0.29 mm is 29 hundredths, which
    // selects 25, code 7. Anything above 2.11 mm is held at 211, code 23.
    const long hundredths = std::min(std::lround(weight * 100.0), 211L);
    int code = 0;
    for (int i = 0; i < static_cast<int>(kStandardWeights.size()); ++i)
      if (kStandardWeights[static_cast<std::size_t>(i)] <= hundredths) code = i;
    return code;
  }
  // 0 is the thinnest weight, index 0; the special values have codes of their own.
  if (weight == 0) return 0;
  // -1 and every other negative value not listed here share code 29.
  switch (std::lround(weight)) {
    case -2: return 30;
    case -3: return 31;
    default: return 29;
  }
}

// The length of the type as WriteBS stores it: a 2-bit prefix alone for 0 and 256, with one byte
// for other values below 256, with two bytes otherwise. EndObject finds the size field by it, so
// the two must agree.
int TsgCADtoDWG::TypeCodeBits(int type) {
  const std::uint16_t u = static_cast<std::uint16_t>(type);
  if (u == 0 || u == 256) return 2;
  return u < 256 ? 10 : 18;
}

// Gives -1 for a class not declared in this file, which includes the table classes when there are
// no table styles. The list is empty until BuildClasses has run.
int TsgCADtoDWG::ClassNumber(std::string_view dxfName) const {
  for (const auto& [name, number] : classes_)
    if (name == dxfName) return number;
  return -1;
}

// The result views either modelText or scratch, so both must outlive it, and reusing scratch for
// another text invalidates it. Plain ASCII needs no conversion and is returned without a copy.
std::string_view TsgCADtoDWG::FileText(std::string_view modelText, std::string& scratch) const {
  if (!convertTexts_ || IsPlainAscii(modelText)) return modelText;
  scratch = ConvertCodePage(modelText, modelCodePage_, fileCodePage_);
  return scratch;
}

void TsgCADtoDWG::RaiseIf(bool condition, const std::string& message) {
  if (condition) throw EDWGExportError(message);
}

TsgCADtoDWG::TSection& TsgCADtoDWG::Section(int index) {
  RaiseIf(index < 0 || index >= SectionCount(), "The section number is invalid");
  return sections_[static_cast<std::size_t>(index)];
}

std::uint64_t TsgCADtoDWG::AddressOf(int index) const {
  std::uint64_t address = 0;
  for (int i = 0; i < index; ++i) address += sections_[static_cast<std::size_t>(i)].size();
  return address;
}

// Clears what an earlier export left behind, so that one exporter can write several times; old
// sections would otherwise shift every address.
void TsgCADtoDWG::PrepareExport() {
  TsgCADDirectExport::PrepareExport();
  for (TSection& s : sections_) s.clear();
  classes_.clear();
  written_.clear();
  objectOpen_ = false;
  handleSeed_ = 0;
  if (objects_) objects_->Reset();
}

// Starts the single shared object buffer, so objects cannot be nested. The 32-bit zero after the
// type holds the place of the data size, which is unknown until EndObject.
TsgDWGBits& TsgCADtoDWG::BeginObject(std::int32_t type, THandle handle) {
  RaiseIf(handle == 0, "Handle is invalid");
  object_.Clear();
  object_.WriteBS(type);
  object_.WriteRL(0);
  object_.WriteHandle(0, handle);
  objectType_ = type;
  objectHandle_ = handle;
  objectOpen_ = true;
  return object_;
}

// Completes the frame in a fixed order: data size, references, byte size in front, CRC. Each step
// measures or covers what the earlier ones left in the buffer.
void TsgCADtoDWG::EndObject(std::span<const TsgDWGHandleRef> references) {
  if (!objectOpen_) throw std::logic_error("EndObject without BeginObject");
  objectOpen_ = false;
  // The size in bits covers the data up to the references, so it is taken before they are written.
  // For a class numbered 500 the field lies at bit 18, behind the type.
  object_.PatchRL(static_cast<std::uint64_t>(TypeCodeBits(objectType_)),
                  static_cast<std::uint32_t>(object_.BitPosition()));
  for (const TsgDWGHandleRef& r : references) object_.WriteHandle(r.Code, r.Handle);
  // The byte size is measured before it is inserted, so it counts neither itself nor the CRC. The
  // insertion moves all later bits, which is why the patch at a fixed position comes first.
  object_.InsertMS(0, static_cast<std::uint32_t>(object_.ByteSize()));
  object_.WriteCRC(kCrcSeed);
  TSection& data = sections_[siObjects];
  // The offset is within the objects part and is taken before the append; BuildObjectMap adds the
  // address of the part once that is known.
  written_.push_back({objectHandle_, objectType_, data.size(), object_.ByteSize()});
  object_.AppendTo(data);
}

// A Clock that is set replaces the system time. At exactly midnight the update becomes 2 ms and
// the creation 0, so the subtraction never reaches into the previous day.
void TsgCADtoDWG::TakeTimeStamps() {
  TsgDWGDateTime now = Clock ? Clock() : LocalNow();
  // Creation lies two milliseconds before the update, within the same second.
  if (now.Millisecond < 2) now.Millisecond = 2;
  updated_ = DwgTimeStamp(now);
  created_ = updated_;
  created_.Milliseconds -= 2;
}

void TsgCADtoDWG::WriteToStream(std::ostream& stream) {
  if (!objects_) throw ENotAvailable("DWG writing is not available yet");
  TsgDXFConverter& conv = Converter();
  modelCodePage_ = conv.HeadVarStruct.CodePage;
  dwgCodePage_ = DwgCodePageIndex(modelCodePage_);
  fileCodePage_ = kestrane::DwgCodePage(dwgCodePage_);
  // Texts are converted only when the code page stored in the file differs in effect from the
  // drawing's; FileText relies on this flag while objects are written.
  convertTexts_ = fileCodePage_ != 0 && EffectiveCodePage(modelCodePage_) != EffectiveCodePage(fileCodePage_);

  DoProgress(0, 0);
  objects_->CompleteRequired(*this);
  TakeTimeStamps();
  // Must precede WriteObjects, because ClassNumber can answer only from the finished list.
  BuildClasses();
  DoProgress(1, 10);
  objects_->WriteObjects(*this);
  if (objectOpen_) throw std::logic_error("an object was begun and not ended");
  for (std::string& warning : objects_->Warnings()) AddWarning(std::move(warning));
  // Drawn after the last object is written, so that it follows the handles given out during
  // writing; both the auxiliary and the second header store it.
  handleSeed_ = NewHandle();

  DoProgress(1, 70);
  TSection& fileHeader = Section(siFileHeader);
  // Zeros hold the place of everything but the sentinel, so that AddressOf already counts the full
  // 97 bytes.
  fileHeader.assign(kFileHeaderSize - kFileHeaderEnd.size(), 0);
  Append(fileHeader, kFileHeaderEnd);

  DoProgress(1, 80);
  const TsgDWGHeaderHandles handles = objects_->HeaderHandles(*this);
  BuildAuxHeader();
  // The preview needs its own file address, which is the sum of the two parts before it, so the
  // auxiliary header is built first.
  BuildPreview(kFileHeaderSize + sections_[siAuxHeader].size());
  // Must be complete before the object map, since its size is part of the address of every object.
  BuildHeaderVariables(handles);
  BuildObjectMap();
  BuildSection3();
  BuildSection4();

  DoProgress(1, 90);
  auto size = [this](int i) { return static_cast<std::int64_t>(sections_[static_cast<std::size_t>(i)].size()); };
  auto address = [this](int i) { return static_cast<std::int64_t>(AddressOf(i)); };
  // Each row is a record number, an address and a size. The classes record leaves out the 512 zero
  // bytes that BuildClasses adds after the end sentinel.
  std::array<std::array<std::int64_t, 3>, 6> records = {{
      {0, address(siHeader), size(siHeader)},
      {1, address(siClasses), size(siClasses) - 512},
      {2, address(siObjectMap), size(siObjectMap)},
      {3, address(siSection3), size(siSection3)},
      {4, 0, size(siSection4)},
      {5, static_cast<std::int64_t>(kFileHeaderSize), size(siAuxHeader)},
  }};
  // The second file header keeps record 4 at address 0; the file header has the real one.
  BuildSecondHeader(handles, records);
  records[4][1] = address(siSection4);
  BuildFileHeader(records);

  DoProgress(1, 95);
  // A write error is not raised here but stays in the stream's state, where SaveToFile finds it
  // after closing.
  for (const TSection& s : sections_)
    stream.write(reinterpret_cast<const char*>(s.data()), static_cast<std::streamsize>(s.size()));
  DoProgress(2, 100);
}

void TsgCADtoDWG::BuildClasses() {
  bool tables = false;
  if (TsgDXFGroup* styles = Converter().Sections(msTableStyles)) tables = styles->Count() > 0;
  TsgDWGBits& b = scratch_;
  b.Clear();
  b.WriteRL(0);
  int number = 500;
  for (const TClassRow& c : kClasses) {
    if (c.TablesOnly && !tables) continue;
    b.WriteBS(number);
    b.WriteBS(c.ProxyFlags);
    b.WriteTV(c.AppName);
    b.WriteTV(c.CppName);
    b.WriteTV(c.DxfName);
    b.WriteB(false);  // was a zombie
    b.WriteBS(c.ItemClassId);
    classes_.emplace_back(c.DxfName, number++);
  }
  // The size leaves out its own four bytes and, being patched before the CRC is written, the CRC
  // as well.
  b.PatchRL(0, static_cast<std::uint32_t>(b.ByteSize() - 4));
  b.WriteCRC(kCrcSeed);
  TSection& s = Section(siClasses);
  Append(s, kClassesStart);
  Append(s, b.Bytes());
  Append(s, kClassesEnd);
  s.insert(s.end(), 512, 0);
}

void TsgCADtoDWG::BuildAuxHeader() {
  TsgDWGBits& b = scratch_;
  b.Clear();
  b.WriteRC(0xFF), b.WriteRC(0x77), b.WriteRC(0x01);
  b.WriteRS(23);  // the DWG version code of AutoCAD 2000
  b.WriteRS(kMaintenanceRelease);
  b.WriteRL(1), b.WriteRL(0xFFFFFFFF);
  b.WriteRS(1), b.WriteRS(0);
  b.WriteRL(0);
  b.WriteRS(23), b.WriteRS(kMaintenanceRelease), b.WriteRS(23), b.WriteRS(kMaintenanceRelease);
  b.WriteRS(5), b.WriteRS(0x0893), b.WriteRS(5), b.WriteRS(0x0893);
  b.WriteRS(0), b.WriteRS(1);
  for (int i = 0; i < 5; ++i) b.WriteRL(0);
  b.WriteRL(static_cast<std::uint32_t>(created_.Day)), b.WriteRL(static_cast<std::uint32_t>(created_.Milliseconds));
  b.WriteRL(static_cast<std::uint32_t>(updated_.Day)), b.WriteRL(static_cast<std::uint32_t>(updated_.Milliseconds));
  // A seed that does not fit 31 bits is written as 0xFFFFFFFF; the second header records the seed
  // itself.
  b.WriteRL(handleSeed_ <= 0x7FFFFFFF ? static_cast<std::uint32_t>(handleSeed_) : 0xFFFFFFFF);
  b.WriteRL(0);
  b.WriteRS(0), b.WriteRS(1);
  b.WriteRL(0), b.WriteRL(0), b.WriteRL(0), b.WriteRL(1);
  for (int i = 0; i < 4; ++i) b.WriteRL(0);
  TSection& s = Section(siAuxHeader);
  Append(s, b.Bytes());
}

void TsgCADtoDWG::BuildPreview(std::uint64_t address) {
  const std::vector<std::uint8_t> bitmap = DwgPreviewBitmap(Image());
  TSection& s = Section(siPreview);
  s = DwgPreviewSection(bitmap, address);
}

// Sorted by handle, in blocks of at most about 2 KB; the first pair of a
// block holds the full handle and file address, the others the steps from
// the pair before. An empty block (size 2) ends the map.
void TsgCADtoDWG::BuildObjectMap() {
  // Handle steps are written as unsigned numbers, so the list must ascend. The sort changes
  // written_ itself, which no longer holds the order of writing afterwards.
  std::stable_sort(written_.begin(), written_.end(),
                   [](const TsgDWGWrittenObject& a, const TsgDWGWrittenObject& b) { return a.Handle < b.Handle; });
  const std::uint64_t objectsAddress = AddressOf(siObjects);
  TSection& s = Section(siObjectMap);
  TsgDWGBits& b = scratch_;
  auto start = [&b] {
    b.Clear();
    b.WriteRS(0);
  };
  auto close = [&b, &s] {
    // Counts the two size bytes but not the CRC. It is stored high byte first, unlike the other
    // sizes here, and the patches take bit positions, hence 0 and 8.
    const auto size = static_cast<std::uint16_t>(b.ByteSize());
    b.PatchRC(0, static_cast<std::uint8_t>(size >> 8));
    b.PatchRC(8, static_cast<std::uint8_t>(size));
    b.WriteCRC(kCrcSeed, true);
    Append(s, b.Bytes());
  };
  start();
  THandle previousHandle = 0;
  std::int64_t previousLocation = 0;
  for (const TsgDWGWrittenObject& o : written_) {
    // Tested before a pair is added, so a block may pass the limit by one pair. The previous
    // values return to 0 so that each block can be read without the one before.
    if (b.ByteSize() >= kMapBlockLimit) {
      close();
      start();
      previousHandle = 0;
      previousLocation = 0;
    }
    const auto location = static_cast<std::int64_t>(objectsAddress + o.Offset);
    // Handles 16 and 18 at addresses 5000 and 5100 are written as 16, 5000 and then 2, 100.
    b.WriteUMC(o.Handle - previousHandle);
    // The address step is signed, because an object with a higher handle may have been written
    // earlier in the file.
    b.WriteMC(static_cast<std::int32_t>(location - previousLocation));
    previousHandle = o.Handle;
    previousLocation = location;
  }
  close();
  start();
  close();
}

void TsgCADtoDWG::BuildSection3() {
  TsgDWGBits& b = scratch_;
  b.Clear();
  b.WriteRL(0);
  b.WriteRL(static_cast<std::uint32_t>(written_.size() + 4));
  b.WriteRL(static_cast<std::uint32_t>(updated_.Day));
  b.WriteRL(static_cast<std::uint32_t>(updated_.Milliseconds));
  b.WriteRL(static_cast<std::uint32_t>(AddressOf(siObjects)));
  b.WriteRC(4);
  std::array<std::uint8_t, 32> name{};
  // Copies the name without its terminator; the rest of the 32 bytes stays zero.
  std::copy_n(kApplicationName, sizeof kApplicationName - 1, name.begin());
  b.WriteBytes(name);
  Append(Section(siSection3), b.Bytes());
}

void TsgCADtoDWG::BuildSection4() {
  // The measurement: 0 imperial, 1 metric.
  const std::uint32_t metric = Converter().HeadVarStruct.Measurement != 0 ? 1 : 0;
  TSection& s = Section(siSection4);
  s.assign(4, 0);
  PutLE(s, 0, metric, 4);
}

void TsgCADtoDWG::BuildSecondHeader(const TsgDWGHeaderHandles& h,
                                    std::span<const std::array<std::int64_t, 3>> records) {
  TsgDWGBits& b = scratch_;
  b.Clear();
  b.WriteRL(0);
  b.WriteBL(static_cast<std::int64_t>(AddressOf(siSecondHeader)));
  static constexpr std::uint8_t kVersion[] = {'A', 'C', '1', '0', '1', '5', 0, 0, 0, 0, 0};
  b.WriteBytes(kVersion);
  b.WriteRC(kMaintenanceRelease);
  b.WriteRC(1);
  b.WriteBS(0x0617);
  b.WriteRS(static_cast<std::uint16_t>(dwgCodePage_));
  b.WriteBS(static_cast<std::int32_t>(records.size()));
  for (const auto& r : records) {
    b.WriteRC(static_cast<std::uint8_t>(r[0]));
    b.WriteBL(r[1]);
    b.WriteBL(r[2]);
  }
  // The position in this array is the record number written with the handle, so the order is part
  // of the format and the count of 14 must match it.
  const THandle handleRecords[] = {handleSeed_,         h.BlockControl,     h.LayerControl,
                                   h.StyleControl,      h.LineTypeControl,  h.ViewControl,
                                   h.UcsControl,        h.VPortControl,     h.AppIdControl,
                                   h.DimStyleControl,   h.ViewportEntityHeaderControl,
                                   h.NamedObjectsDictionary, h.MLineStyleDictionary, h.GroupDictionary};
  b.WriteBS(14);
  for (unsigned i = 0; i < 14; ++i) b.WriteHandleRecord(i, handleRecords[i]);
  b.PatchRL(0, static_cast<std::uint32_t>(b.ByteSize() + 14));
  b.WriteCRC(kCrcSeed);
  b.WriteFill(0, 8);
  TSection& s = Section(siSecondHeader);
  Append(s, kSecondHeaderStart);
  Append(s, b.Bytes());
  Append(s, kSecondHeaderEnd);
}

void TsgCADtoDWG::BuildFileHeader(std::span<const std::array<std::int64_t, 3>> records) {
  TSection& s = Section(siFileHeader);
  static constexpr std::uint8_t kStart[] = {'A', 'C', '1', '0', '1', '5', 0, 0, 0, 0, 0, kMaintenanceRelease, 1};
  std::copy(std::begin(kStart), std::end(kStart), s.begin());
  PutLE(s, 13, AddressOf(siPreview), 4);
  PutLE(s, 17, 0x061D, 2);
  PutLE(s, 19, static_cast<std::uint64_t>(dwgCodePage_), 2);
  PutLE(s, 21, records.size(), 4);
  // Records are 9 bytes each, one for the number and four each for address and size, so six of
  // them end at byte 79.
  std::size_t at = 25;
  for (const auto& r : records) {
    s[at] = static_cast<std::uint8_t>(r[0]);
    PutLE(s, at + 1, static_cast<std::uint64_t>(r[1]), 4);
    PutLE(s, at + 5, static_cast<std::uint64_t>(r[2]), 4);
    at += 9;
  }
  // Covers the bytes before the CRC itself and not the sentinel, so it must be computed after
  // every field and record is in place.
  const std::uint16_t crc = DwgCrc16(std::span<const std::uint8_t>(s.data(), at), 0) ^ kSixRecordsMask;
  PutLE(s, at, crc, 2);
}

}  // namespace kestrane
