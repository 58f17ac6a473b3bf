// Table entities (ACAD_TABLE): a block reference to the table's display block,
// with the rows, columns and cells the block is built from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/entities/insert_entities.h"
#include "model/objects/table_style.h"

namespace kestrane {

class TsgDXFAcadTableStyle;
class TsgDXFField;

struct TsgAcadTableCellAttribute {
  THandle AttdefHandle = 0;  // DXF 331
  std::string Value;         // DXF 300
};

class TsgAcadTableCell {
 public:
  static constexpr std::int32_t kTextCell = 1;
  static constexpr std::int32_t kBlockCell = 2;

  std::int32_t CellType = kTextCell;  // DXF 171
  std::int32_t Flags = 0;             // DXF 172
  std::int32_t Merged = 0;            // DXF 173
  bool AutoFit = false;               // DXF 174
  std::int32_t ColumnSpan = 1;        // DXF 175
  std::int32_t RowSpan = 1;           // DXF 176
  std::int32_t OverrideFlags = 0;     // DXF 177
  bool VirtualEdge = false;           // DXF 178
  double Rotation = 0;                // DXF 145
  std::string Text;                   // DXF 1 and 3, in file order
  // Block cells.
  TsgDXFBlockRecord* BlockRecord = nullptr;  // DXF 340
  THandle BlockRecordHandle = 0;
  double BlockScale = 1;              // DXF 144
  std::vector<TsgAcadTableCellAttribute> Attributes;
  TsgDXFField* Field = nullptr;       // DXF 344
  TsgAcadTableCellStyle Style;
};

class TsgDXFAcadTable : public TsgDXFInsert {
 public:
  TsgEntityKind EntityKind() const override { return ekAcadTable; }

  TsgDXFAcadTableStyle* TableStyle = nullptr;  // DXF 342
  THandle TableStyleHandle = 0;
  // The table's own copy of the style values a file may override.
  double HorizontalCellMargin = 0.06;  // DXF 40
  double VerticalCellMargin = 0.06;    // DXF 41
  std::int32_t FlowDirection = 0;      // DXF 70
  bool TitleSuppressed = false;        // DXF 280
  bool HeaderSuppressed = false;       // DXF 281
  std::int32_t TableFlags = 0;         // DXF 90
  std::int32_t OverrideFlags = 0;      // DXF 93 to 96
  TFPoint HorizontalDirection{1, 0, 0};  // DXF 11

  std::vector<double> RowHeights;    // DXF 141
  std::vector<double> ColumnWidths;  // DXF 142
  // Row by row, and within a row column by column.
  std::vector<TsgAcadTableCell> Cells;

  int RowCount() const { return static_cast<int>(RowHeights.size()); }
  int ColumnCount() const { return static_cast<int>(ColumnWidths.size()); }
  TsgAcadTableCell* Cell(int row, int column);
};

}  // namespace kestrane
