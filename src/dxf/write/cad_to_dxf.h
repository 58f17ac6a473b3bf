// The DXF writer: saves a drawing database as an ASCII DXF file of a chosen version.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/export/written_handles.h"
#include "model/export/direct_export.h"
#include "model/core/types.h"

namespace kestrane {

class TDxfOutput;
class TsgDXFEntity;
class TsgDXFBlock;
class TsgDXFLayout;
class TsgDXFPolyline;
class TsgDXFText;
class TsgDXFInsert;
class TsgCADBasePolyline;
class TsgCADExtendedData;

class TsgCADtoDXF : public TsgCADDirectExport {
 public:
  explicit TsgCADtoDXF(TsgCADImage& image);
  ~TsgCADtoDXF() override;

  // Dimension blocks of the model ("sgDim...") are written as anonymous blocks.
  std::string ExportBlockName(std::string_view name) const override;
  // The DXF code of a line weight in millimetres (group 370).
  int LineWeightCode(double weight) const override;

  // Two comment lines open the file while set.
  bool WriteComments = true;

  // One entity written with its common properties (not vertices, sequence ends
  // or block records): its DXF name, the name of the block it is written in
  // ("*Model_Space" and "*Paper_Space" for the ENTITIES section), and the
  // entity whose properties it carries: itself, or the entity that its
  // replacement group stands for.
  struct TWrittenEntity {
    std::string_view Block, Type;
    const TsgDXFEntity* Entity;
    const TsgDXFEntity* PropertiesOf;
  };
  // Told of every such entity as it is written, when set (for checks of the output).
  std::function<void(const TWrittenEntity&)> OnEntityWritten;

 protected:
  void PrepareExport() override;
  void WriteToStream(std::ostream& stream) override;

 private:
  // ---- output primitives
  void WriteCode(int code);
  void WriteString(int code, std::string_view text);
  // A value of TEXT-like entities: "^" is written as "^ " so that it stays itself.
  void WriteTextValue(int code, std::string_view text);
  void WriteInt(int code, std::int64_t value);
  void WriteFloat(int code, double value);
  void WriteHandle(int code, THandle handle);
  void WritePoint2(int code, const TFPoint& p);
  void WritePoint3(int code, const TFPoint& p);
  void WriteExtrusion(const TFPoint& direction);
  void WriteSubclass(std::string_view name);
  void WriteObjectHandle(const TsgDXFEntity* object, int code, THandle owner);
  // A table record's colour: 62 always (negative for a layer that is off),
  // from 2000 also 420 for a true colour.
  void WriteColor(const TsgColorCAD& color, int sign);
  void WriteLineWeight(double weight);
  // The common groups of an entity in its AcDbEntity part, after the layer, in
  // the order of the format: 6, 62, 370, 48, 60, 420, 430. What equals the
  // default is left out.
  void WriteEntityProperties(const TsgDXFEntity& entity);
  // The entity colour number (group 62) of a colour in the target version;
  // clByLayer when none is written.
  int ColorIndexToWrite(const TsgColorCAD& color) const;
  void WriteLineTypeName(const TsgDXFEntity& entity);
  // A table record's name as CleanName gives it.
  void WriteName(int code, std::string_view name);
  void WriteSectionStart(std::string_view name);
  void WriteSectionEnd();
  void WriteTableStart(const TsgDXFEntity* table, std::string_view name);
  void WriteTableEnd();
  void WriteTableRecordStart(const TsgDXFEntity* record, std::string_view kind, int flags,
                             int handleCode, std::string_view name, std::string_view subclass);
  void AppendText(std::string_view text, bool caretForCaret);

  // The handle an object is written with: its own, or a new one when it has
  // none or another written object already has it. Stable within one save.
  THandle HandleOf(const TsgDXFEntity* object);

  // ---- sections
  void WriteHeader();
  void WriteClasses();
  void WriteTables();
  void WriteAppIdTable();
  void WriteBlockRecordTable();
  void WriteStyleTable();
  void WriteLineTypeTable();
  void WriteLayerTable();
  void WriteVPortTable();
  void WriteDimStyleTable();
  void WriteBlocks();
  void WriteBlock(TsgDXFBlock* block, const std::string& name);
  void WriteEntities();
  void WriteObjects();
  void WriteLayoutObject(TsgDXFLayout& layout, const std::string& name, int position,
                         THandle dictionary);

  // ---- entities
  void WriteEntity(TsgDXFEntity& entity);
  void WriteEntityStart(const TsgDXFEntity* entity, std::string_view name,
                        std::string_view layerName);
  void WriteEntityHeader(const TsgDXFEntity& entity, std::string_view name,
                         std::string_view subclass);
  void WriteExtendedData(const TsgCADExtendedData* data);
  void WriteCurveAsPolyline(const TsgCADBasePolyline& curve);
  void WritePolyline(const TsgDXFPolyline& polyline);
  void WriteLWPolyline(const TsgDXFPolyline& polyline);
  void WriteText(const TsgDXFText& text);
  // The "Embedded Object" groups of a multiline attribute (2018).
  void WriteAttributeMText(const class TsgDXFAttdef& attribute);
  // The spline part of SPLINE and HELIX, and the helix's own part.
  void WriteSplineData(const class TsgDXFSpline& spline);
  void WriteHelixData(const class TsgCADHelix& helix);
  void WriteInsert(const TsgDXFInsert& insert);
  void WriteSeqend();
  void WriteDimension(const class TsgDXFDimension& dimension);
  void WriteLeader(const class TsgDXFLeader& leader);
  void WriteTolerance(const class TsgDXFTolerance& tolerance);
  void WriteHatch(const class TsgCADPolyPolygon& hatch);
  void WriteSourceHandles(const class Tsg2DBoundaryList& path);
  void WriteMText(const class TsgDXFMText& text);
  // One MTEXT entity with `value` as its text; `columns` the handles of the
  // further columns when it is the first of several (2007 to 2013 form).
  void WriteMTextEntity(const class TsgDXFMText& text, std::string_view value,
                        const std::vector<THandle>* columns);
  void WriteMTextColumnData(const class TsgDXFMText& text, const std::vector<THandle>* columns);
  void WriteMTextEmbeddedColumns(const class TsgDXFMText& text);
  void WriteViewport(const class TsgDXFViewport& viewport);
  void WriteAcadTable(const class TsgDXFAcadTable& table);
  // One cell of a table: the form of files before 2007, or with its value
  // between CELL_VALUE and ACVALUE_END from 2007.
  void WriteTableCell(const class TsgAcadTableCell& cell);
  // A cell style value by its group code, as cells override them.
  void WriteCellStyleValue(int code, const class TsgAcadTableCellStyle& style);
  // A text of any length: pieces of 250 bytes in group 3, the rest in `code`.
  void WriteTableText(int code, std::string_view text);
  // The drawing's table styles that the version holds (from 2000), and the
  // ACAD_TABLESTYLE dictionary with them in OBJECTS.
  std::vector<const class TsgDXFAcadTableStyle*> TableStyles();
  void WriteTableStyles(THandle dictionary, THandle root);
  void WriteImage(const class TsgCADWipeout& image);
  void WriteMLine(const class TsgCADMLine& mline);
  void WriteMultiLeader(const class TsgCADMultiLeader& leader);
  void WriteMesh(const class TsgCADMesh& mesh);
  void WriteUnderlay(const class TsgCADUnderlay& underlay);
  void WriteLight(const class TsgCADLight& light);
  void WriteSectionObject(const class TsgCADSectionObject& section);
  // Underlay definitions in OBJECTS: the drawing's and those written underlays
  // use. The entries of the named-object dictionary get one handle per format
  // in `dictionaries` (0: none); the dictionaries and definitions follow.
  bool HasUnderlayDefinitions();
  void WriteUnderlayDictionaryEntries(std::vector<THandle>& dictionaries);
  void WriteUnderlayDefinitions(const std::vector<THandle>& dictionaries, THandle root);
  // The handle an item is referred to by: a block's is its record's; 0 for none.
  THandle LinkHandle(const TsgDXFEntity* item);
  THandle StandardTextStyleHandle();
  // The style a multileader is written with: its own, the drawing's "Standard",
  // or a standard style written in OBJECTS.
  THandle MLeaderStyleHandle(const class TsgCADMultiLeader& leader);
  // Whether OBJECTS gets multileader styles: the drawing's, or one that a
  // written multileader needs.
  bool HasMLeaderStyles();
  void WriteMLeaderStyles(THandle dictionary, THandle root);
  // The handle of the STANDARD multiline style written in OBJECTS.
  THandle StandardMLineStyleHandle();
  // Entities written as the entities of their replacement group; false when the
  // group has no members.
  bool WriteChildren(TsgDXFEntity& entity);
  // Kinds this writer has no form for, and kinds the target version lacks that
  // have no replacement either: counted and reported as warnings of the save.
  void NotWritten(const TsgDXFEntity& entity);
  // An entity the format has no form for as it is (a leader without vertices,
  // an empty polyline, an insert without block): counted by kind and reason.
  void NotWritten(const TsgDXFEntity& entity, std::string_view reason);
  void LeftOut(const TsgDXFEntity& entity);

  std::unique_ptr<TDxfOutput> out_;
  // A text value turned into UTF-8, kept between values.
  std::string textScratch_;
  TWrittenHandles usedHandles_;
  std::unordered_map<const TsgDXFEntity*, THandle> newHandles_;
  // Drops the new handles of an item and its children (temporary groups).
  void ForgetNewHandles(const TsgDXFEntity& item);
  std::uint64_t seedPosition_ = 0;
  bool hasSeed_ = false;
  bool paperSpace_ = false;
  // The handle written in group 330 of the entities being written (from 2000).
  THandle owner_ = 0;
  // The entity a replacement group being written stands for: its members take
  // its properties where they have none of their own.
  const TsgDXFEntity* replaced_ = nullptr;
  // The name of the block whose entities are being written.
  std::string_view currentBlock_;
  bool overallViewport_ = false;
  bool utf8_ = false;
  int codePage_ = 0;
  std::uint64_t badNumbers_ = 0;
  std::map<std::string, std::uint64_t> unwritten_;
  std::map<std::string, std::uint64_t> leftOut_;
  THandle mlineStyleHandle_ = 0;
  THandle mleaderStyleHandle_ = 0;
  // Image definitions that written images refer to, for OBJECTS.
  std::vector<const class TsgDXFImageDef*> imageDefs_;
  // Underlay definitions that written underlays refer to, for OBJECTS.
  std::vector<const class TsgCADUnderlayDefinition*> underlayDefs_;
};

}  // namespace kestrane
