// Table styles (TABLESTYLE) and the cell styles and borders they and table cells share.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "model/objects/dictionary.h"

namespace kestrane {

class TsgDXFStyle;

// One cell border: colour, line weight (millimetres or a special value) and visibility.
struct TsgCellBorderParam {
  TsgColorCAD Color = ColorFromIndex(clByBlock);
  double LineWeight = fLineWeightByBlock;
  bool Visible = true;
};

// The look of a kind of cell: data (0), header (1) or title (2) rows, or one cell.
class TsgAcadTableCellStyle {
 public:
  // Borders in file order: top, right, bottom, left, inside horizontal, inside vertical.
  static constexpr int kBorderCount = 6;

  std::int32_t Index = 0;
  TsgDXFStyle* TextStyle = nullptr;
  double TextHeight = 0.18;
  std::int32_t Alignment = 2;  // top centre
  TsgColorCAD ContentColor = ColorFromIndex(7);
  TsgColorCAD FillColor = ColorFromIndex(clByBlock);
  bool FillOn = false;
  // How values of such cells are kept and shown (table styles of files from 2007).
  std::int32_t DataType = 512;  // DXF 90 (512: general)
  std::int32_t UnitType = 0;    // DXF 91
  std::string Format;           // DXF 1
  std::array<TsgCellBorderParam, kBorderCount> Borders;
};

class TsgDXFAcadTableStyle : public TsgDXFDictionaryItem {
 public:
  static constexpr int kDataRow = 0;
  static constexpr int kHeaderRow = 1;
  static constexpr int kTitleRow = 2;

  TsgDXFAcadTableStyle() {
    for (int i = 0; i < 3; ++i) cellStyles_[static_cast<size_t>(i)].Index = i;
  }

  std::string Description;       // DXF 3
  std::int32_t Flags = 0;        // DXF 71 (bit 0 is the flow direction up)
  std::int32_t FlowDirection = 0;  // DXF 70
  double HorizontalCellMargin = 0.06;  // DXF 40
  double VerticalCellMargin = 0.06;    // DXF 41
  bool TitleSuppressed = false;   // DXF 280
  bool HeaderSuppressed = false;  // DXF 281
  std::int32_t Version = 0;       // DXF 280 in newer files before the description

  // The cell styles in the order TABLESTYLE objects give them.
  static constexpr int kFileOrder[3] = {kDataRow, kTitleRow, kHeaderRow};

  // Indices other than 0 to 2 give the data row style.
  TsgAcadTableCellStyle& CellStyle(int index) {
    return cellStyles_[index >= 0 && index < 3 ? static_cast<size_t>(index) : 0];
  }
  const TsgAcadTableCellStyle& CellStyle(int index) const {
    return cellStyles_[index >= 0 && index < 3 ? static_cast<size_t>(index) : 0];
  }

 private:
  std::array<TsgAcadTableCellStyle, 3> cellStyles_;
};

}  // namespace kestrane
