// The DWG writer: saves a drawing database as an AutoCAD 2000 DWG file (sections, object framing, object map, checksums).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dwg/write/dwg_bits.h"
#include "model/export/direct_export.h"
#include "model/core/types.h"

namespace kestrane {

class TsgCADtoDWG;

// A local date and time as the clock gives it.
struct TsgDWGDateTime {
  int Year = 2000, Month = 1, Day = 1;
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// A time as DWG files keep it: the Julian day number of the date and the
// milliseconds since midnight.
struct TsgDWGTimeStamp {
  std::int32_t Day = 0;
  std::int32_t Milliseconds = 0;
};
TsgDWGTimeStamp DwgTimeStamp(const TsgDWGDateTime& time);

// The handles that the header variables and the second file header name; 0
// where the drawing has no such object.
struct TsgDWGHeaderHandles {
  THandle CurrentViewportEntityHeader = 0;
  THandle CurrentLayer = 0;       // CLAYER
  THandle CurrentTextStyle = 0;   // TEXTSTYLE
  THandle CurrentLineType = 0;    // CELTYPE
  THandle CurrentDimStyle = 0;    // DIMSTYLE
  THandle CurrentMLineStyle = 0;  // CMLSTYLE
  THandle DimTextStyle = 0;       // DIMTXSTY
  THandle DimLdrBlk = 0, DimBlk = 0, DimBlk1 = 0, DimBlk2 = 0;  // arrow block records
  THandle BlockControl = 0, LayerControl = 0, StyleControl = 0, LineTypeControl = 0, ViewControl = 0,
          UcsControl = 0, VPortControl = 0, AppIdControl = 0, DimStyleControl = 0,
          ViewportEntityHeaderControl = 0;
  THandle GroupDictionary = 0;         // ACAD_GROUP
  THandle MLineStyleDictionary = 0;    // ACAD_MLINESTYLE
  THandle NamedObjectsDictionary = 0;
  THandle LayoutsDictionary = 0;       // ACAD_LAYOUT
  THandle PaperSpaceBlockRecord = 0, ModelSpaceBlockRecord = 0;
  THandle LineTypeByLayer = 0, LineTypeByBlock = 0, LineTypeContinuous = 0;
};

// The encoders of a file's objects: the container asks them, in this order,
// to complete the objects a file needs, to write every object (BeginObject and
// EndObject of the writer), and for the handles its header sections name.
class TsgDWGObjectWriter {
 public:
  virtual ~TsgDWGObjectWriter() = default;
  // Before the classes: control objects, dictionaries, layouts and the like.
  virtual void CompleteRequired(TsgCADtoDWG& writer) = 0;
  // After the classes, every object in file order.
  virtual void WriteObjects(TsgCADtoDWG& writer) = 0;
  virtual TsgDWGHeaderHandles HeaderHandles(TsgCADtoDWG& writer) = 0;
  // Forgets what an earlier save made (run before each save).
  virtual void Reset() {}
  // Findings of the save, for the file's warnings; asked after the objects are written.
  virtual std::vector<std::string> Warnings() const { return {}; }
};

// One object of the object data section.
struct TsgDWGWrittenObject {
  THandle Handle = 0;
  std::int32_t Type = 0;
  std::uint64_t Offset = 0;  // within the object data section
  std::uint64_t Size = 0;    // bytes, with the MS size in front and the CRC
};

// A reference collected while an object's data is written, written after it.
struct TsgDWGHandleRef {
  unsigned Code = 0;
  THandle Handle = 0;
};
using TsgDWGHandleArray = std::vector<TsgDWGHandleRef>;

class TsgCADtoDWG : public TsgCADDirectExport {
 public:
  explicit TsgCADtoDWG(TsgCADImage& image);
  ~TsgCADtoDWG() override;

  // Only acR2000; any other raises EDWGUnsupportedExportVersion "Unsuported version".
  void SetVersion(TsgCADFileVersion version) override;
  // Writes a temporary file beside `fileName` and renames it over the file
  // only when the save succeeded, so a failure leaves the file as it was.
  void SaveToFile(const std::filesystem::path& fileName) override;

  // Encoders of the objects; without them the writer refuses to write.
  void SetObjectWriter(std::unique_ptr<TsgDWGObjectWriter> objects) { objects_ = std::move(objects); }
  TsgDWGObjectWriter* ObjectWriter() const { return objects_.get(); }

  // The local time of the save; the system clock when unset.
  std::function<TsgDWGDateTime()> Clock;

  // The DWG line-weight index (entities, layers, header flags) of a weight in
  // millimetres or a special value (-1 by layer, -2 by block, -3 default).
  int LineWeightCode(double weight) const override { return LineWeightCode(true, weight); }
  // Without `asIndex`: hundredths of a millimetre (DIMLWD, DIMLWE).
  static int LineWeightCode(bool asIndex, double weight);

  static constexpr int SectionCount() { return 10; }
  // The bits BS(type) takes: where the RL size field of an object starts.
  static int TypeCodeBits(int type);

  // The class number of a class DXF name ("SCALE"), -1 when the file has no such class.
  int ClassNumber(std::string_view dxfName) const;
  // The DWG code-page number of the file and the Windows code page it stands for.
  int DwgCodePage() const { return dwgCodePage_; }
  int FileCodePage() const { return fileCodePage_; }
  // A model text in the file's code page (the same bytes when the drawing's
  // code page is the file's); `scratch` holds a converted text.
  std::string_view FileText(std::string_view modelText, std::string& scratch) const;

  // Starts an object in the writer's object buffer: BS type, RL size
  // placeholder, H 0 own handle. Raises "Handle is invalid" for handle 0.
  TsgDWGBits& BeginObject(std::int32_t type, THandle handle);
  // Ends the object begun last: the RL takes the bit size of the data so
  // far, the references follow, the MS byte size goes in front and the CRC
  // behind; the object is appended to the object data section.
  void EndObject(std::span<const TsgDWGHandleRef> references = {});
  const std::vector<TsgDWGWrittenObject>& WrittenObjects() const { return written_; }

  // Of the last save: the handle seed, the two time stamps and the section
  // sizes and addresses in file order.
  THandle HandleSeed() const { return handleSeed_; }
  TsgDWGTimeStamp CreateTime() const { return created_; }
  TsgDWGTimeStamp UpdateTime() const { return updated_; }

  // The drawing image being written.
  TsgCADImage& DrawingImage() const { return Image(); }

  // Raises EDWGExportError with the message when the condition holds.
  static void RaiseIf(bool condition, const std::string& message);

 protected:
  void PrepareExport() override;
  void WriteToStream(std::ostream& stream) override;

 private:
  using TSection = std::vector<std::uint8_t>;
  enum TSectionIndex {
    siFileHeader, siAuxHeader, siPreview, siHeader, siClasses, siObjects, siObjectMap, siSection3,
    siSecondHeader, siSection4
  };

  TSection& Section(int index);
  std::uint64_t AddressOf(int index) const;
  void TakeTimeStamps();
  void BuildClasses();
  void BuildAuxHeader();
  void BuildPreview(std::uint64_t address);
  void BuildHeaderVariables(const TsgDWGHeaderHandles& handles);
  void BuildObjectMap();
  void BuildSection3();
  void BuildSection4();
  void BuildSecondHeader(const TsgDWGHeaderHandles& handles, std::span<const std::array<std::int64_t, 3>> records);
  void BuildFileHeader(std::span<const std::array<std::int64_t, 3>> records);

  std::unique_ptr<TsgDWGObjectWriter> objects_;
  std::array<TSection, 10> sections_;
  std::vector<std::pair<std::string, int>> classes_;
  std::vector<TsgDWGWrittenObject> written_;
  TsgDWGBits object_;
  TsgDWGBits scratch_;
  std::int32_t objectType_ = 0;
  THandle objectHandle_ = 0;
  bool objectOpen_ = false;
  int modelCodePage_ = 0;
  int dwgCodePage_ = 0;
  int fileCodePage_ = 0;
  bool convertTexts_ = false;
  THandle handleSeed_ = 0;
  TsgDWGTimeStamp created_, updated_;
};

}  // namespace kestrane
