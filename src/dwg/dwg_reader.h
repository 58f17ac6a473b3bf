// The reader of DWG files from R13 on: file header, section locators, header variables, classes and object map.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "dwg/bit_reader.h"
#include "dwg/class_table.h"
#include "dwg/object_map.h"
#include "model/core/converter.h"

namespace kestrane {

class TdwgDataBase;
class TdwgDataStorage;

// Handles the header section names, kept until the objects they point at are read.
struct TdwgHeaderHandles {
  THandle CurrentLayer = 0;
  THandle CurrentTextStyle = 0;
  THandle CurrentLineType = 0;
  THandle CurrentDimStyle = 0;
  THandle CurrentMLineStyle = 0;
  THandle DimTextStyle = 0;  // DIMTXSTY
  THandle DimLdrBlk = 0;     // arrow blocks of the dimension variables
  THandle DimBlk = 0;
  THandle DimBlk1 = 0;
  THandle DimBlk2 = 0;
  THandle BlockControl = 0;
  THandle LayerControl = 0;
  THandle StyleControl = 0;
  THandle LineTypeControl = 0;
  THandle AppIdControl = 0;
  THandle DimStyleControl = 0;
  THandle MLineStyleDictionary = 0;  // ACAD_MLINESTYLE
  THandle NamedObjectsDictionary = 0;
  THandle LayoutsDictionary = 0;
  THandle PaperSpaceBlockRecord = 0;
  THandle ModelSpaceBlockRecord = 0;
  THandle LineTypeByLayer = 0;
  THandle LineTypeByBlock = 0;
  THandle LineTypeContinuous = 0;
};

// One section-locator record of the file header.
struct TdwgSectionLocator {
  std::uint8_t Number = 0;
  std::int32_t Seeker = 0;  // byte offset in the file
  std::int32_t Size = 0;    // bytes
};

// Section-locator record numbers.
enum : std::uint8_t {
  dsHeader = 0, dsClasses = 1, dsObjectMap = 2, dsUnknown = 3, dsMeasurement = 4, dsTemplate = 5,
  dsDataStorage = 6
};

class TdwgReader {
 public:
  // `file` is the whole file in memory; it must outlive the reader.
  TdwgReader(TsgDXFConverter& conv, std::string_view file, TsgCADFileVersion version);
  ~TdwgReader();

  // The file header and every section before the objects: header variables,
  // classes, object map and measurement.
  void ReadSections();

  // Decodes the objects of the map into the database (after ReadSections).
  // A failure of one object does not stop the others; it is kept by the
  // object reader for RaiseFirstError.
  // `progress` is told stage 0 at the start, 1 after each object (objects
  // visited, objects of the map) and 2 at the end.
  // The data storage of a 2013 or later file, when the reader found one, is given to
  // the objects.
  TdwgDataBase& BuildDrawing(std::function<void(int, size_t, size_t)> progress = {});
  // The object reader of the last BuildDrawing (none before).
  TdwgDataBase* Objects() const { return objects_.get(); }

  TsgCADFileVersion Version() const { return version_; }
  int MaintenanceRelease() const { return maintenance_; }
  std::uint32_t PreviewAddress() const { return previewAddress_; }
  // The image the sections are read from: the file itself before 2004, the
  // image its container unpacked from then on.
  std::span<const std::uint8_t> Image() const { return image_; }
  // The data storage of a 2013 or later file (none when the file has none).
  const TdwgDataStorage* DataStorage() const { return dataStorage_.get(); }
  const std::vector<TdwgSectionLocator>& Locators() const { return locators_; }
  const TdwgObjectMap& ObjectMap() const { return objectMap_; }
  const TdwgClassTable& Classes() const { return classes_; }
  const TdwgHeaderHandles& Handles() const { return handles_; }
  // The header seed of handles (the next free handle of the drawing).
  THandle HandSeed() const { return handSeed_; }
  // ISOLINES of the header, a display setting the drawing database has no place for.
  bool IsoLines() const { return isoLines_; }
  // True once the header section has been read into the database.
  bool HeaderRead() const { return headerRead_; }

  // Raises EReadError "DWG file header is corrupted" unless the section lies
  // inside the image; then limits reads to it.
  void CheckSection(std::int64_t seeker, std::int64_t size, std::string_view what);

  // The sections, each given by its locator's seeker and size.
  void ReadHeaderVariables(std::int64_t seeker, std::int64_t size);
  void ReadClasses(std::int64_t seeker, std::int64_t size);
  void ReadObjectMap(std::int64_t seeker, std::int64_t size);
  void ReadMeasurement(std::int64_t seeker, std::int64_t size);
  void ReadTemplate(std::int64_t seeker, std::int64_t size);
  void ReadDataStorage(std::int64_t seeker, std::int64_t size);

 private:
  [[noreturn]] static void Corrupted(std::string_view detail);
  // The fields of the 2004 and later file header that lie outside the
  // container: the maintenance release and the preview address.
  void ReadFileHeaderFields();
  // Unpacks a 2004 and later file and takes its section locators.
  void ReadContainer();
  void ReadLocators(std::int64_t count);
  // Whether the header and classes sections give an RL high 32 bits of their
  // size after the size: 2010 and 2013 files from maintenance release 4 on,
  // every 2018 file (whose maintenance release may be 0).
  bool HasHighSize() const { return version_ >= acR2018 || (version_ >= acR2010 && maintenance_ > 3); }

  TsgDXFConverter& conv_;
  std::span<const std::uint8_t> file_;
  std::span<const std::uint8_t> image_;
  std::vector<std::uint8_t> unpacked_;  // the container's image, from 2004 on
  TdwgBitReader bits_;
  TsgCADFileVersion version_;
  int maintenance_ = 6;
  std::uint32_t previewAddress_ = 0;
  std::vector<TdwgSectionLocator> locators_;
  TdwgObjectMap objectMap_;
  TdwgClassTable classes_;
  TdwgHeaderHandles handles_;
  THandle handSeed_ = 0;
  bool isoLines_ = false;
  bool headerRead_ = false;
  std::unique_ptr<TdwgDataStorage> dataStorage_;
  std::unique_ptr<TdwgDataBase> objects_;
};

}  // namespace kestrane
