// Table entities (ACAD_TABLE): a block reference to the table's display block,
// with the rows, columns and cells the block is built from.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/core/extended_data.h"
#include "model/entities/insert_entities.h"
#include "model/objects/table_style.h"

namespace kestrane {

class TsgDXFAcadTableStyle;
class TsgDXFConverter;
class TsgDXFField;

struct TsgAcadTableCellAttribute {
  THandle AttdefHandle = 0;  // DXF 331
  std::string Value;         // DXF 300
};

// A cell's value as files from 2007 on hold it, between "301 CELL_VALUE" and
// "304 ACVALUE_END". A text value is the cell's Text; any other value (a real,
// an integer, a point, a date's bytes) stays as its groups.
struct TsgAcadTableCellValue {
  bool Read = false;               // the file gave the value
  std::int32_t Flags = 0;          // DXF 93
  std::int32_t DataType = 0;       // DXF 90: 1 integer, 2 real, 4 text, 8 date, 16 and 32 points
  std::int32_t UnitType = 0;       // DXF 94
  std::string Format;              // DXF 300
  std::string FormattedText;       // DXF 302: the value as the cell shows it
  TsgCADExtendedData Data;         // the value's own groups other than text, in file order
};

class TsgAcadTableCell {
 public:
  static constexpr std::int32_t kTextCell = 1;
  static constexpr std::int32_t kBlockCell = 2;
  static constexpr std::int32_t kTextValue = 4;

  std::int32_t CellType = kTextCell;  // DXF 171
  std::int32_t Flags = 0;             // DXF 172 (bits 0 to 3: top, right, bottom, left edge overridden)
  std::int32_t Merged = 0;            // DXF 173
  bool AutoFit = false;               // DXF 174
  std::int32_t ColumnSpan = 1;        // DXF 175
  std::int32_t RowSpan = 1;           // DXF 176
  // DXF 177 (16 bits, files before 2007) or 91 (32 bits, files from 2007):
  // which of the cell's style values override the table's.
  std::int32_t OverrideFlags = 0;
  bool VirtualEdge = false;           // DXF 178
  double Rotation = 0;                // DXF 145
  std::int32_t ExtendedFlags = 0;     // DXF 92 (files from 2007)
  std::string Text;                   // DXF 1 and 3, in file order
  // Block cells.
  TsgDXFBlockRecord* BlockRecord = nullptr;  // DXF 340
  THandle BlockRecordHandle = 0;
  double BlockScale = 1;              // DXF 144
  std::vector<TsgAcadTableCellAttribute> Attributes;
  TsgDXFField* Field = nullptr;       // DXF 344
  THandle FieldHandle = 0;
  TsgAcadTableCellStyle Style;
  // The group codes of the style values the file gave for this cell, in file
  // order: the values are in Style, and these say which of them to write back.
  std::vector<std::int16_t> StyleOverrides;
  TsgAcadTableCellValue Value;
};

class TsgDXFAcadTable : public TsgDXFInsert {
 public:
  TsgEntityKind EntityKind() const override { return ekAcadTable; }

  TsgDXFAcadTableStyle* TableStyle = nullptr;  // DXF 342
  THandle TableStyleHandle = 0;
  std::int32_t TableVersion = 0;       // DXF 280 before the style (files from 2010)
  // The table's own copy of the style values a file may override.
  double HorizontalCellMargin = 0.06;  // DXF 40
  double VerticalCellMargin = 0.06;    // DXF 41
  std::int32_t FlowDirection = 0;      // DXF 70
  bool TitleSuppressed = false;        // DXF 280
  bool HeaderSuppressed = false;       // DXF 281
  std::int32_t TableFlags = 0;         // DXF 90
  // DXF 93 to 96, each as read: which of the style's values the table overrides.
  std::array<std::int32_t, 4> OverrideFlags{};
  TFPoint HorizontalDirection{1, 0, 0};  // DXF 11
  // The table-level overrides as the file gives them, between the override
  // flags and the row heights (margins, flow direction, suppressed rows and
  // per-row-kind text, colour and border values): written back in this order.
  // The margins, flow direction and suppressed flags among them are also in
  // the fields above.
  TsgCADExtendedData StyleOverrideGroups;

  std::vector<double> RowHeights;    // DXF 141
  std::vector<double> ColumnWidths;  // DXF 142
  // Row by row, and within a row column by column.
  std::vector<TsgAcadTableCell> Cells;

  int RowCount() const { return static_cast<int>(RowHeights.size()); }
  int ColumnCount() const { return static_cast<int>(ColumnWidths.size()); }
  TsgAcadTableCell* Cell(int row, int column);

  // The table style: the one set, or the drawing's table style with the
  // handle the file gave; none when neither exists.
  TsgDXFAcadTableStyle* FindTableStyle(TsgDXFConverter& conv) const;
};

}  // namespace kestrane
