// Reader of ACAD_TABLE entities: the block reference, the table layout and
// the cells with their texts, blocks and borders.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "dxf/read/dxf_entity_reader_base.h"
#include "model/entities/acad_table.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

class TdxfAcadTable : public TdxfInsert {
 public:
  TdxfAcadTable() : TdxfInsert(std::make_unique<TsgDXFAcadTable>()) {}
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    auto& t = ModelAs<TsgDXFAcadTable>(*this);
    const int code = r.Code;
    if (code == 100) {
      inTable_ = TrimDxfValue(r.GetString()) == "AcDbTable";
      return;
    }
    if (code == 171) {
      NextCell(t);
      if (cell_) cell_->CellType = r.GetInteger() == 1 ? TsgAcadTableCell::kTextCell
                                                       : TsgAcadTableCell::kBlockCell;
      return;
    }
    if (layoutOpen_) {
      switch (code) {
        case 91: rows_ = std::clamp(r.GetInteger(), 0, kMaxCells); return;
        case 92: if (inTable_) columns_ = std::clamp(r.GetInteger(), 0, kMaxCells); return;
        case 93: case 94: case 95: case 96:
          t.OverrideFlags |= r.GetInteger() << (code - 93);
          return;
        default: break;
      }
    }
    switch (code) {
      case 141:
        if (rows_ > 0) {
          if (t.RowHeights.size() < static_cast<size_t>(rows_)) t.RowHeights.resize(static_cast<size_t>(rows_));
          t.RowHeights[static_cast<size_t>(row_)] = r.GetFloat();
          row_ = (row_ + 1) % rows_;
        }
        return;
      case 142:
        if (columns_ > 0 && column_ >= 0) {
          if (t.ColumnWidths.size() < static_cast<size_t>(columns_))
            t.ColumnWidths.resize(static_cast<size_t>(columns_));
          t.ColumnWidths[static_cast<size_t>(column_)] = r.GetFloat();
          if (++column_ >= columns_) {
            column_ = -1;
            layoutOpen_ = false;
            cellRow_ = 0;
            cellColumn_ = -1;
          }
        }
        return;
      default: break;
    }
    if (cell_ && TakeCellCode(l, *cell_)) return;
    switch (code) {
      case 40: t.HorizontalCellMargin = r.GetFloat(); return;
      case 41: t.VerticalCellMargin = r.GetFloat(); return;
      case 70: t.FlowDirection = r.GetInteger(); return;
      case 280: t.TitleSuppressed = r.GetInteger() == 1; return;
      case 281: t.HeaderSuppressed = r.GetInteger() == 1; return;
      case 90: t.TableFlags = r.GetInteger(); return;
      case 342: styleHandle_ = r.GetHandle(); return;
      case 343: blockHandle_ = r.GetHandle(); return;
      case 11: case 21: case 31: TdxfInsert::TakeCode(l); return;
      default: TdxfInsert::TakeCode(l);
    }
  }
  void Apply(TdxfLoader& l) override {
    HasChildren = false;
    TdxfInsert::Apply(l);
    auto& t = ModelAs<TsgDXFAcadTable>(*this);
    t.HorizontalDirection = Points[1];
    t.TableStyleHandle = styleHandle_;
    if (blockHandle_) {
      const auto it = l.BlocksByRecordHandle.find(blockHandle_);
      if (it != l.BlocksByRecordHandle.end()) t.SetBlock(it->second);
    }
  }

 private:
  // Rows and columns come from the file; the cells they imply are capped so
  // that a damaged count cannot ask for more than a table can show.
  static constexpr std::int32_t kMaxCells = 1 << 15;

  void NextCell(TsgDXFAcadTable& t) {
    if (columns_ <= 0) return;
    if (++cellColumn_ >= columns_) {
      cellColumn_ = 0;
      ++cellRow_;
    }
    if (cellRow_ >= std::max(rows_, 1) || static_cast<std::int64_t>(t.Cells.size()) >= kMaxCells) {
      cell_ = nullptr;
      return;
    }
    t.Cells.emplace_back();
    cell_ = &t.Cells.back();
  }
  bool TakeCellCode(TdxfLoader& l, TsgAcadTableCell& c) {
    TdxfReader& r = l.R;
    auto lw = [&] { return LineWeightFromHundredths(r.GetInteger()); };
    TsgAcadTableCellStyle& s = c.Style;
    const int code = r.Code;
    switch (code) {
      case 1: case 3: {
        std::string store;
        c.Text += l.Decode(r.GetString(), store);
        return true;
      }
      case 7: {
        std::string store;
        s.TextStyle = dynamic_cast<TsgDXFStyle*>(
            l.FindTableItem(msTextStyles, TrimDxfValue(l.Decode(r.GetString(), store))));
        return true;
      }
      case 140: s.TextHeight = r.GetFloat(); return true;
      case 144: c.BlockScale = r.GetFloat(); return true;
      case 145: c.Rotation = r.GetFloat(); return true;
      case 170: s.Alignment = r.GetInteger(); return true;
      case 172: c.Flags = r.GetInteger(); return true;
      case 173: c.Merged = r.GetInteger(); return true;
      case 174: c.AutoFit = r.GetInteger() == 1; return true;
      case 175: c.ColumnSpan = r.GetInteger(); return true;
      case 176: c.RowSpan = r.GetInteger(); return true;
      case 177: c.OverrideFlags = r.GetInteger(); return true;
      case 178: c.VirtualEdge = r.GetInteger() == 1; return true;
      case 179: return true;  // attribute definition count: the 331 groups say it
      case 63: s.FillColor = ColorFromIndex(r.GetInteger()); return true;
      case 64: s.ContentColor = ColorFromIndex(r.GetInteger()); return true;
      case 65: case 66: case 67: case 68: case 69:
        s.Borders[static_cast<size_t>(code - 64)].Color = ColorFromIndex(r.GetInteger());
        return true;
      case 274: case 275: case 276: case 277: case 278: case 279:
        s.Borders[static_cast<size_t>(code - 274)].LineWeight = lw();
        return true;
      case 283: s.FillOn = r.GetInteger() == 1; return true;
      case 284: case 285: case 286: case 287: case 288: case 289:
        s.Borders[static_cast<size_t>(code - 284)].Visible = r.GetInteger() == 1;
        return true;
      case 300: {
        std::string store;
        if (c.Attributes.empty()) c.Attributes.emplace_back();
        c.Attributes.back().Value = std::string(l.Decode(r.GetString(), store));
        return true;
      }
      case 331: c.Attributes.emplace_back().AttdefHandle = r.GetHandle(); return true;
      case 340: c.BlockRecordHandle = r.GetHandle(); return true;
      case 344: return true;  // field objects are read later, with OBJECTS
      default: return false;
    }
  }

  TsgAcadTableCell* cell_ = nullptr;
  std::int32_t rows_ = 0, columns_ = 0, row_ = 0, column_ = 0;
  std::int32_t cellRow_ = 0, cellColumn_ = -1;
  bool layoutOpen_ = true, inTable_ = false;
  THandle styleHandle_ = 0, blockHandle_ = 0;
};

}  // namespace

std::unique_ptr<TdxfObject> MakeAcadTableReader() { return std::make_unique<TdxfAcadTable>(); }

}  // namespace kestrane
