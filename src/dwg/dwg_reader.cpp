// The reader of DWG files from R13 on: fixed file header, section locators, object map and measurement.
#include "dwg/dwg_reader.h"

#include "dwg/code_pages.h"
#include "dwg/container/container_image.h"
#include "dwg/container/segmented_file.h"
#include "dwg/dwg_error.h"
#include "dwg/objects/data_storage.h"
#include "dwg/objects/object_database.h"

namespace kestrane {

namespace {

// The fixed file header of R13 to 2000 files: version text, maintenance
// release and padding, preview address, two unknown bytes, DWGCODEPAGE and the
// number of section-locator records, which follow it (9 bytes each).
constexpr std::uint64_t kFixedHeaderSize = 25;
constexpr std::uint64_t kPreviewAddressAt = 0x0D;
constexpr std::uint64_t kCodePageAt = 0x13;
constexpr std::uint64_t kLocatorCountAt = 0x15;
constexpr std::uint64_t kSecurityFlagsAt = 0x18;  // 2004 and later
constexpr std::uint64_t kLocatorSize = 9;
// Fields of the 2004 and later file header outside the container: RC
// maintenance release at 0x0B, RC, RL preview address, RC application version
// and maintenance release, RS code page, three RC, RL security flags, RL, RL
// summary and RL VBA addresses, RL.
constexpr std::uint64_t kMaintenanceAt = 0x0B;
constexpr std::int64_t kFileHeaderFieldsEnd = 0x2C;

}  // namespace

TdwgReader::TdwgReader(TsgDXFConverter& conv, std::string_view file, TsgCADFileVersion version)
    : conv_(conv),
      file_(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()),
      image_(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()),
      bits_(image_),
      version_(version) {}

TdwgReader::~TdwgReader() = default;

TdwgDataBase& TdwgReader::BuildDrawing(std::function<void(int, size_t, size_t)> progress) {
  objects_ = std::make_unique<TdwgDataBase>(conv_, image_, version_, objectMap_, classes_, handles_);
  objects_->OnProgress = std::move(progress);
  objects_->SetDataStorage(dataStorage_.get());
  objects_->BuildDrawing();
  return *objects_;
}

void TdwgReader::Corrupted(std::string_view detail) {
  throw EReadError("DWG file header is corrupted: " + std::string(detail));
}

void TdwgReader::CheckSection(std::int64_t seeker, std::int64_t size, std::string_view what) {
  const auto imageSize = static_cast<std::int64_t>(image_.size());
  if (seeker < 0 || size < 0 || seeker > imageSize || size > imageSize - seeker)
    Corrupted(std::string(what) + " of " + std::to_string(size) + " bytes at byte " + std::to_string(seeker) +
              " passes the end of the file (" + std::to_string(imageSize) + " bytes)");
  bits_.SetLimit(static_cast<std::uint64_t>(seeker + size) * 8, what);
}

void TdwgReader::ReadSections() {
  image_ = file_;
  bits_ = TdwgBitReader(image_);
  CheckSection(0, kFixedHeaderSize, "file header");
  TdwgBitPos p = kPreviewAddressAt * 8;
  previewAddress_ = static_cast<std::uint32_t>(bits_.ReadRL(p));
  p = kCodePageAt * 8;
  conv_.HeadVarStruct.CodePage = DwgCodePage(bits_.ReadRS(p));
  p = kLocatorCountAt * 8;
  std::int64_t count = bits_.ReadRL(p);
  if (version_ >= acR2004) {
    p = kSecurityFlagsAt * 8;
    if (bits_.ReadRC(p) != 0) throw EdwgError("Encrypted by password");
    ReadFileHeaderFields();
    ReadContainer();
  } else {
    if (count < 0 || static_cast<std::uint64_t>(count) > (image_.size() - kFixedHeaderSize) / kLocatorSize)
      Corrupted("its " + std::to_string(count) + " section locators of 9 bytes pass the end of the file (" +
                std::to_string(image_.size()) + " bytes)");
    ReadLocators(count);
  }

  bool header = false, classes = false, map = false;
  for (const TdwgSectionLocator& l : locators_) {
    // A container leaves the locator of a section it lacks all zero.
    if (version_ >= acR2004 && l.Seeker == 0) continue;
    switch (l.Number) {
      case dsHeader:
        ReadHeaderVariables(l.Seeker, l.Size);
        header = true;
        break;
      case dsClasses:
        ReadClasses(l.Seeker, l.Size);
        classes = true;
        break;
      case dsObjectMap:
        ReadObjectMap(l.Seeker, l.Size);
        map = true;
        break;
      case dsMeasurement:
        if (version_ < acR2004) ReadMeasurement(l.Seeker, l.Size);
        break;
      case dsTemplate:
        if (version_ >= acR2007) ReadTemplate(l.Seeker, l.Size);
        break;
      case dsDataStorage:
        if (version_ >= acR2013) ReadDataStorage(l.Seeker, l.Size);
        break;
      default: break;  // sections the drawing does not need
    }
  }
  if (!header) Corrupted("the file has no header section");
  if (!classes) Corrupted("the file has no classes section");
  if (!map) Corrupted("the file has no object map");
}

void TdwgReader::ReadLocators(std::int64_t count) {
  CheckSection(0, static_cast<std::int64_t>(kFixedHeaderSize + kLocatorSize * static_cast<std::uint64_t>(count)),
               "section locators");
  TdwgBitPos p = kFixedHeaderSize * 8;
  locators_.clear();
  for (std::int64_t i = 0; i < count; ++i) {
    TdwgSectionLocator l;
    l.Number = bits_.ReadRC(p);
    l.Seeker = bits_.ReadRL(p);
    l.Size = bits_.ReadRL(p);
    locators_.push_back(l);
  }
}

// Read from the file itself: the container's image has no such fields.
void TdwgReader::ReadFileHeaderFields() {
  CheckSection(0, kFileHeaderFieldsEnd, "file header");
  TdwgBitPos p = kMaintenanceAt * 8;
  maintenance_ = bits_.ReadRC(p);
  p = kPreviewAddressAt * 8;
  previewAddress_ = static_cast<std::uint32_t>(bits_.ReadRL(p));
}

// The paged containers unpack the file into an image shaped like an R2000
// file; the sections are read from there.
void TdwgReader::ReadContainer() {
  const std::span<const std::uint8_t> file = image_;
  TdwgContainerImage unpacked = version_ == acR2004   ? ReadR2004Container(file)
                                : version_ == acR2007 ? ReadR2007Container(file)
                                                      : ReadR2010Container(file, version_);
  for (std::string& w : unpacked.Warnings) conv_.Warnings.push_back(std::move(w));
  unpacked_ = std::move(unpacked.Image);
  image_ = unpacked_;
  bits_ = TdwgBitReader(image_);
  const auto count = static_cast<std::int64_t>(unpacked.RecordCount);
  if (count < 0 || image_.size() < kFixedHeaderSize ||
      static_cast<std::uint64_t>(count) > (image_.size() - kFixedHeaderSize) / kLocatorSize)
    Corrupted("the container gives " + std::to_string(count) + " section locators");
  ReadLocators(count);
}

// Blocks of at most about 2 KB: a big-endian size that counts its own two
// bytes, handle and location pairs as offsets from the previous pair of the
// block, and a CRC. A block of size 2 or less ends the map.
void TdwgReader::ReadObjectMap(std::int64_t seeker, std::int64_t size) {
  CheckSection(seeker, size, "object map");
  objectMap_.Clear();
  std::uint64_t cur = static_cast<std::uint64_t>(seeker);
  const std::uint64_t end = static_cast<std::uint64_t>(seeker + size);
  // From 2004 on the objects follow the map directly.
  const std::int64_t firstLocation = version_ >= acR2004 ? seeker + size : 0;
  while (end - cur >= 2) {
    const std::uint64_t blockStart = cur;
    const std::uint64_t blockSize = (static_cast<std::uint64_t>(image_[cur]) << 8) | image_[cur + 1];
    if (blockSize <= 2) break;
    cur += 2;
    const std::uint64_t blockEnd = blockStart + blockSize;
    THandle handle = 0;
    std::int64_t location = firstLocation;
    while (cur < blockEnd) {
      handle += bits_.ReadUMC(cur);
      location += bits_.ReadMC(cur);
      objectMap_.Add(handle, location);
    }
    cur = blockEnd + 2;  // CRC, not checked
    if (cur > end) break;
  }
  objectMap_.Sort();
}

// One RL: 0 for imperial units, anything else metric.
void TdwgReader::ReadMeasurement(std::int64_t seeker, std::int64_t size) {
  CheckSection(seeker, size, "measurement section");
  TdwgBitPos p = static_cast<std::uint64_t>(seeker) * 8;
  conv_.HeadVarStruct.Measurement = bits_.ReadRL(p) != 0 ? 1 : 0;
}

// RS length n of a description in UTF-16 (dropped), then an RS: 0 for
// imperial units, anything else metric.
void TdwgReader::ReadTemplate(std::int64_t seeker, std::int64_t size) {
  CheckSection(seeker, size, "template section");
  TdwgBitPos p = static_cast<std::uint64_t>(seeker) * 8;
  if (size < 2) return;
  const auto length = static_cast<std::uint16_t>(bits_.ReadRS(p));
  if (length == 0 || size < 2 * std::int64_t{length} + 4) return;
  p += 16 * std::uint64_t{length};
  conv_.HeadVarStruct.Measurement = bits_.ReadRS(p) != 0 ? 1 : 0;
}

void TdwgReader::ReadDataStorage(std::int64_t seeker, std::int64_t size) {
  CheckSection(seeker, size, "data storage section");
  auto storage = std::make_unique<TsgSegmentedFile>(
      conv_, image_.subspan(static_cast<std::size_t>(seeker), static_cast<std::size_t>(size)));
  storage->LoadStorage();
  dataStorage_ = std::move(storage);
}

}  // namespace kestrane
