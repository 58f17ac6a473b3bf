// Reader of ACAD_TABLE entities: the block reference, the table layout and
// the cells with their texts, values, blocks and borders, in both forms the
// format has (files before 2007, and the cell values of files from 2007).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "dxf/read/dxf_entity_reader_base.h"
#include "dxf/read/dxf_group_codes.h"
#include "model/entities/acad_table.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

// Whether a group records a cell style value (the codes a cell may override).
bool IsCellStyleCode(int code) {
  return code == 7 || code == 140 || code == 170 || code == 283 || (code >= 63 && code <= 69) ||
         (code >= 274 && code <= 279) || (code >= 284 && code <= 289);
}

class TdxfAcadTable : public TdxfInsert {
 public:
  TdxfAcadTable() : TdxfInsert(std::make_unique<TsgDXFAcadTable>()) {}
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    auto& t = ModelAs<TsgDXFAcadTable>(*this);
    const int code = r.Code;
    if (code >= 1000) return TdxfInsert::TakeCode(l);  // extended data
    if (code == 100) {
      if (TrimDxfValue(r.GetString()) == "AcDbTable" && part_ == Part::BlockReference)
        part_ = Part::Layout;
      return;
    }
    switch (part_) {
      case Part::BlockReference:
        // Files without subclass markers start the table with its first own group.
        if (code == 342 || code == 343 || code == 91 || code == 141 || code == 142 || code == 171) {
          part_ = Part::Layout;
          return TakeLayoutCode(l, t);
        }
        return TdxfInsert::TakeCode(l);
      case Part::Layout: return TakeLayoutCode(l, t);
      case Part::Cell: return TakeCellCode(l, t);
      case Part::Value:
        // A value cut short ends where the next cell starts.
        if (code == 171) {
          part_ = Part::Cell;
          return TakeCellCode(l, t);
        }
        return TakeValueCode(l);
    }
  }
  void Apply(TdxfLoader& l) override {
    HasChildren = false;
    TdxfInsert::Apply(l);
    auto& t = ModelAs<TsgDXFAcadTable>(*this);
    if (directionRead_) t.HorizontalDirection = direction_;
    t.TableStyleHandle = styleHandle_;
    if (blockHandle_) {
      const auto it = l.BlocksByRecordHandle.find(blockHandle_);
      if (it != l.BlocksByRecordHandle.end()) t.SetBlock(it->second);
    }
  }

 private:
  // The parts of the entity in file order: the block reference, the table's
  // own values up to the first cell, a cell, and a cell's value (from 2007).
  enum class Part : std::uint8_t { BlockReference, Layout, Cell, Value };

  // Rows and columns come from the file; the cells they imply are capped so
  // that a damaged count cannot ask for more than a table can show.
  static constexpr std::int32_t kMaxCells = 1 << 15;

  void TakeLayoutCode(TdxfLoader& l, TsgDXFAcadTable& t) {
    TdxfReader& r = l.R;
    const int code = r.Code;
    switch (code) {
      case 280:
        // Before the table's flags it is the table's version (files from
        // 2010); after them it is an override of the title's suppression.
        if (!flagsRead_) {
          t.TableVersion = r.GetInteger();
          return;
        }
        break;
      case 342: styleHandle_ = r.GetHandle(); return;
      case 343: blockHandle_ = r.GetHandle(); return;
      case 11: direction_.X = r.GetFloat(); directionRead_ = true; return;
      case 21: direction_.Y = r.GetFloat(); return;
      case 31: direction_.Z = r.GetFloat(); return;
      case 90: t.TableFlags = r.GetInteger(); flagsRead_ = true; return;
      case 91: rows_ = std::clamp(r.GetInteger(), 0, kMaxCells); flagsRead_ = true; return;
      case 92: columns_ = std::clamp(r.GetInteger(), 0, kMaxCells); flagsRead_ = true; return;
      case 93: case 94: case 95: case 96:
        t.OverrideFlags[static_cast<size_t>(code - 93)] = r.GetInteger();
        flagsRead_ = true;
        return;
      case 141:
        if (rows_ > 0) {
          if (t.RowHeights.size() < static_cast<size_t>(rows_)) t.RowHeights.resize(static_cast<size_t>(rows_));
          t.RowHeights[static_cast<size_t>(row_)] = r.GetFloat();
          row_ = (row_ + 1) % rows_;
        }
        return;
      case 142:
        if (columns_ > 0 && column_ < columns_) {
          if (t.ColumnWidths.size() < static_cast<size_t>(columns_))
            t.ColumnWidths.resize(static_cast<size_t>(columns_));
          t.ColumnWidths[static_cast<size_t>(column_++)] = r.GetFloat();
        }
        return;
      case 171:
        part_ = Part::Cell;
        return TakeCellCode(l, t);
      default: break;
    }
    // The table-level overrides of its style.
    switch (code) {
      case 40: t.HorizontalCellMargin = r.GetFloat(); break;
      case 41: t.VerticalCellMargin = r.GetFloat(); break;
      case 70: t.FlowDirection = r.GetInteger(); break;
      case 280: t.TitleSuppressed = r.GetInteger() == 1; break;
      case 281: t.HeaderSuppressed = r.GetInteger() == 1; break;
      default: break;
    }
    AddGroup(l, t.StyleOverrideGroups);
  }

  void NextCell(TsgDXFAcadTable& t) {
    cell_ = nullptr;
    if (columns_ <= 0) return;
    if (++cellColumn_ >= columns_) {
      cellColumn_ = 0;
      ++cellRow_;
    }
    if (cellRow_ >= std::max(rows_, 1) || static_cast<std::int64_t>(t.Cells.size()) >= kMaxCells) return;
    t.Cells.emplace_back();
    cell_ = &t.Cells.back();
    attdefs_ = values_ = 0;
  }

  void TakeCellCode(TdxfLoader& l, TsgDXFAcadTable& t) {
    TdxfReader& r = l.R;
    const int code = r.Code;
    if (code == 171) {
      NextCell(t);
      if (cell_) cell_->CellType = r.GetInteger() == 1 ? TsgAcadTableCell::kTextCell
                                                       : TsgAcadTableCell::kBlockCell;
      return;
    }
    if (!cell_) return TdxfInsert::TakeCode(l);
    TsgAcadTableCell& c = *cell_;
    TsgAcadTableCellStyle& s = c.Style;
    if (IsCellStyleCode(code) &&
        std::find(c.StyleOverrides.begin(), c.StyleOverrides.end(), code) == c.StyleOverrides.end())
      c.StyleOverrides.push_back(static_cast<std::int16_t>(code));
    switch (code) {
      case 1: case 2: case 3: {
        std::string store;
        c.Text += l.Decode(r.GetString(), store);
        return;
      }
      case 7: {
        std::string store;
        s.TextStyle = dynamic_cast<TsgDXFStyle*>(
            l.FindTableItem(msTextStyles, TrimDxfValue(l.Decode(r.GetString(), store))));
        return;
      }
      case 140: s.TextHeight = r.GetFloat(); return;
      case 144: c.BlockScale = r.GetFloat(); return;
      case 145: c.Rotation = r.GetFloat(); return;
      case 170: s.Alignment = r.GetInteger(); return;
      case 172: c.Flags = r.GetInteger(); return;
      case 173: c.Merged = r.GetInteger(); return;
      case 174: c.AutoFit = r.GetInteger() == 1; return;
      case 175: c.ColumnSpan = r.GetInteger(); return;
      case 176: c.RowSpan = r.GetInteger(); return;
      // The 16-bit override flags of older files are kept as the unsigned
      // low half of the 32-bit flags that files from 2007 give in group 91.
      case 177: c.OverrideFlags = r.GetInteger() & 0xFFFF; return;
      case 91: c.OverrideFlags = r.GetInteger(); return;
      case 92: c.ExtendedFlags = r.GetInteger(); return;
      case 178: c.VirtualEdge = r.GetInteger() == 1; return;
      case 179: return;  // attribute definition count: the 331 groups say it
      case 63: s.FillColor = ColorFromIndex(r.GetInteger()); return;
      case 64: s.ContentColor = ColorFromIndex(r.GetInteger()); return;
      case 65: case 66: case 67: case 68: case 69:
        s.Borders[static_cast<size_t>(code - 64)].Color = ColorFromIndex(r.GetInteger());
        return;
      case 274: case 275: case 276: case 277: case 278: case 279:
        s.Borders[static_cast<size_t>(code - 274)].LineWeight = LineWeightFromHundredths(r.GetInteger());
        return;
      case 283: s.FillOn = r.GetInteger() == 1; return;
      case 284: case 285: case 286: case 287: case 288: case 289:
        s.Borders[static_cast<size_t>(code - 284)].Visible = r.GetInteger() == 1;
        return;
      // Attribute definitions and their values: each 331 and each 300 fills
      // the next attribute, so that pairs and runs read alike.
      case 331: AttributeAt(c, attdefs_++).AttdefHandle = r.GetHandle(); return;
      case 300: {
        std::string store;
        AttributeAt(c, values_++).Value = std::string(l.Decode(r.GetString(), store));
        return;
      }
      case 340: c.BlockRecordHandle = r.GetHandle(); return;
      case 344: c.FieldHandle = r.GetHandle(); return;
      case 301:
        part_ = Part::Value;
        c.Value.Read = true;
        return;
      default: TdxfInsert::TakeCode(l);
    }
  }

  TsgAcadTableCellAttribute& AttributeAt(TsgAcadTableCell& c, std::size_t i) {
    // One attribute per attribute definition of the block: a few, never
    // more than the groups read.
    if (c.Attributes.size() <= i) c.Attributes.resize(i + 1);
    return c.Attributes[i];
  }

  void TakeValueCode(TdxfLoader& l) {
    TdxfReader& r = l.R;
    const int code = r.Code;
    TsgAcadTableCellValue& v = cell_->Value;
    std::string store;
    switch (code) {
      case 304: part_ = Part::Cell; return;
      case 93: v.Flags = r.GetInteger(); return;
      case 90: v.DataType = r.GetInteger(); return;
      case 94: v.UnitType = r.GetInteger(); return;
      case 300: v.Format = std::string(l.Decode(r.GetString(), store)); return;
      case 302: v.FormattedText += l.Decode(r.GetString(), store); return;
      case 1: case 2: case 3: cell_->Text += l.Decode(r.GetString(), store); return;
      default: AddGroup(l, v.Data);
    }
  }

  // A group kept as read, by the kind of value its code carries; a point
  // arrives coordinate by coordinate.
  static void AddGroup(TdxfLoader& l, TsgCADExtendedData& d) {
    TdxfReader& r = l.R;
    const int code = r.Code;
    if (code >= 310 && code <= 319) {
      std::vector<std::uint8_t> bytes;
      AppendHexBytes(r.GetString(), bytes);
      d.AddBinary(code, bytes.data(), bytes.size(), code);
      return;
    }
    switch (DxfValueKindOf(code)) {
      case TdxfValueKind::vkFloat: {
        const double v = r.GetFloat();
        if (code >= 10 && code <= 18) {
          d.AddPoint(code, TFPoint{v, 0, 0}, code);
          return;
        }
        const int last = d.Count() - 1;
        if (code >= 20 && code <= 38 && last >= 0 && d.Kind(last) == edPoint &&
            d.Code(last) == 10 + code % 10) {
          TFPoint p = d.AsPoint(last);
          (code < 30 ? p.Y : p.Z) = v;
          d.SetPoint(last, p);
          return;
        }
        d.AddDouble(code, code, v);
        return;
      }
      case TdxfValueKind::vkInteger: d.AddInt32(code, r.GetInteger(), code); return;
      case TdxfValueKind::vkHandle: d.AddHandle(code, code, r.GetHandle()); return;
      case TdxfValueKind::vkText: {
        std::string store;
        d.AddString(code, l.Decode(r.GetString(), store), code);
        return;
      }
    }
  }

  Part part_ = Part::BlockReference;
  TsgAcadTableCell* cell_ = nullptr;
  std::int32_t rows_ = 0, columns_ = 0, row_ = 0, column_ = 0;
  std::int32_t cellRow_ = 0, cellColumn_ = -1;
  std::size_t attdefs_ = 0, values_ = 0;
  bool flagsRead_ = false, directionRead_ = false;
  TFPoint direction_{1, 0, 0};
  THandle styleHandle_ = 0, blockHandle_ = 0;
};

}  // namespace

std::unique_ptr<TdxfObject> MakeAcadTableReader() { return std::make_unique<TdxfAcadTable>(); }

}  // namespace kestrane
