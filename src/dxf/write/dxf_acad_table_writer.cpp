// The DXF writer's tables (ACAD_TABLE): from 2004 the table itself, with its
// style, layout and cells (cell values in the form of files from 2007 on);
// before 2004, and for a table without a style, the block that shows it.
#include <algorithm>

#include "dxf/write/cad_to_dxf.h"
#include "model/core/converter.h"
#include "model/entities/acad_table.h"
#include "model/objects/table_style.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

// Bit 18 of the override flags of files from 2007: the cell has content.
constexpr std::int32_t kCellWithContent = 1 << 18;

// Texts longer than this go in pieces: leading 3 groups, the rest in group 1.
constexpr std::size_t kTextChunk = 250;

// The length of the longest front piece of at most kTextChunk bytes that ends
// on a character: no UTF-8 sequence and no "\U+XXXX" escape is cut.
std::size_t PieceLength(std::string_view text) {
  if (text.size() <= kTextChunk) return text.size();
  std::size_t cut = kTextChunk;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  const std::size_t escape = text.rfind("\\U+", cut - 1);
  if (escape != std::string_view::npos && escape + 7 > cut && escape > 0) cut = escape;
  return cut == 0 ? kTextChunk : cut;
}

}  // namespace

std::vector<const TsgDXFAcadTableStyle*> TsgCADtoDXF::TableStyles() {
  std::vector<const TsgDXFAcadTableStyle*> styles;
  // Table styles came with 2004 and files of 2000 hold them as objects of
  // their own class; older files have none.
  if (Version() < acR2000) return styles;
  if (const TsgDXFGroup* group = Converter().Sections(msTableStyles))
    for (int i = 0; i < group->Count(); ++i)
      if (const auto* s = dynamic_cast<const TsgDXFAcadTableStyle*>(group->Items(i))) styles.push_back(s);
  return styles;
}

void TsgCADtoDXF::WriteAcadTable(const TsgDXFAcadTable& e) {
  const TsgDXFBlock* block = e.Block();
  const TsgDXFAcadTableStyle* style =
      Version() >= acR2004 && !TableStyles().empty() ? e.FindTableStyle(Converter()) : nullptr;
  // Without a style to refer to, or without rows and columns, the table is
  // what its block shows.
  if (!style || !block || e.RowCount() == 0 || e.ColumnCount() == 0) return WriteInsert(e);

  WriteEntityHeader(e, "ACAD_TABLE", "BlockReference");
  WriteString(2, ExportBlockName(block->GetName()));
  WritePoint3(10, e.Point);
  if (e.PScale.X != 1) WriteFloat(41, e.PScale.X);
  if (e.PScale.Y != 1) WriteFloat(42, e.PScale.Y);
  if (e.PScale.Z != 1) WriteFloat(43, e.PScale.Z);
  if (e.Angle() != 0) WriteFloat(50, e.Angle());
  WriteExtrusion(e.GetExtrusion());
  WriteSubclass("Table");
  if (Version() >= acR2010) WriteInt(280, e.TableVersion);
  WriteHandle(342, HandleOf(style));
  WriteHandle(343, HandleOf(&block->BlockRecord()));
  WritePoint3(11, e.HorizontalDirection);
  WriteInt(90, e.TableFlags);
  WriteInt(91, e.RowCount());
  WriteInt(92, e.ColumnCount());
  for (std::size_t i = 0; i < e.OverrideFlags.size(); ++i)
    WriteInt(93 + static_cast<int>(i), e.OverrideFlags[i]);
  WriteExtendedData(&e.StyleOverrideGroups);
  for (double h : e.RowHeights) WriteFloat(141, h);
  for (double w : e.ColumnWidths) WriteFloat(142, w);
  // A damaged file may give fewer cells than rows times columns: the missing
  // ones are written empty, so that readers find every cell.
  const std::size_t cells = static_cast<std::size_t>(e.RowCount()) * static_cast<std::size_t>(e.ColumnCount());
  const TsgAcadTableCell empty;
  for (std::size_t i = 0; i < cells; ++i) WriteTableCell(i < e.Cells.size() ? e.Cells[i] : empty);
}

void TsgCADtoDXF::WriteTableText(int code, std::string_view text) {
  while (text.size() > kTextChunk) {
    const std::size_t n = PieceLength(text);
    WriteString(3, text.substr(0, n));
    text.remove_prefix(n);
  }
  WriteString(code, text);
}

void TsgCADtoDXF::WriteTableCell(const TsgAcadTableCell& c) {
  const bool values = Version() >= acR2007;
  const bool block = c.CellType == TsgAcadTableCell::kBlockCell;
  WriteInt(171, block ? TsgAcadTableCell::kBlockCell : TsgAcadTableCell::kTextCell);
  WriteInt(172, c.Flags);
  WriteInt(173, c.Merged);
  WriteInt(174, c.AutoFit ? 1 : 0);
  WriteInt(175, c.ColumnSpan);
  WriteInt(176, c.RowSpan);
  // Files before 2007 hold the low 16 bits of the override flags, signed.
  // Files from 2007 mark a text cell with content by bit 18, which a cell of
  // an older file gets from its text.
  if (!values) {
    WriteInt(177, static_cast<std::int16_t>(c.OverrideFlags & 0xFFFF));
  } else if (!c.Value.Read && !block && !c.Text.empty()) {
    WriteInt(91, c.OverrideFlags | kCellWithContent);
  } else {
    WriteInt(91, c.OverrideFlags);
  }
  WriteInt(178, c.VirtualEdge ? 1 : 0);
  WriteFloat(145, c.Rotation);
  if (block) {
    const TsgDXFBlockRecord* record =
        c.BlockRecord ? c.BlockRecord : Converter().FindBlockRecord(c.BlockRecordHandle);
    if (record) WriteHandle(340, HandleOf(record));
    WriteFloat(144, c.BlockScale);
    WriteInt(179, static_cast<std::int64_t>(c.Attributes.size()));
    for (const TsgAcadTableCellAttribute& a : c.Attributes) {
      WriteHandle(331, a.AttdefHandle);
      WriteString(300, a.Value);
    }
  } else if (!values) {
    // The text the cell shows: a value read from a newer file shows its
    // formatted text.
    WriteTableText(1, c.Value.Read ? std::string_view(c.Value.FormattedText) : std::string_view(c.Text));
  }
  for (const std::int16_t code : c.StyleOverrides) WriteCellStyleValue(code, c.Style);
  if (!values) return;

  WriteInt(92, c.ExtendedFlags);
  WriteString(301, "CELL_VALUE");
  const TsgAcadTableCellValue& v = c.Value;
  if (v.Read) {
    WriteInt(93, v.Flags);
    WriteInt(90, v.DataType);
    // Bit 0 of the value flags marks a value that is not set: a text value
    // without it has its text group, empty or not.
    if (!c.Text.empty() || (v.DataType == TsgAcadTableCell::kTextValue && (v.Flags & 1) == 0))
      WriteTableText(1, c.Text);
    WriteExtendedData(&v.Data);
    WriteInt(94, v.UnitType);
    WriteString(300, v.Format);
    // Inside a value a group 3 would add to the value's text: the shown
    // text goes in one piece, as files of this version allow.
    WriteString(302, v.FormattedText);
  } else {
    // A cell of an older file: its text becomes a text value shown as it is.
    // The value flags mark a value that is not set (bit 0) and one without
    // format (bit 1); a block cell's value is an empty text.
    const bool text = !block && !c.Text.empty();
    WriteInt(93, block ? 1 : text ? 6 : 7);
    WriteInt(90, block || text ? TsgAcadTableCell::kTextValue : 0);
    if (text) WriteTableText(1, c.Text);
    WriteInt(94, 0);
    WriteString(300, "");
    WriteString(302, block ? std::string_view() : std::string_view(c.Text));
  }
  WriteString(304, "ACVALUE_END");
}

void TsgCADtoDXF::WriteCellStyleValue(int code, const TsgAcadTableCellStyle& s) {
  switch (code) {
    case 7:
      if (s.TextStyle) WriteName(7, s.TextStyle->GetName());
      return;
    case 140: WriteFloat(140, s.TextHeight); return;
    case 170: WriteInt(170, s.Alignment); return;
    case 63: WriteInt(63, ColorIndexToWrite(s.FillColor)); return;
    case 64: WriteInt(64, ColorIndexToWrite(s.ContentColor)); return;
    case 283: WriteInt(283, s.FillOn ? 1 : 0); return;
    default: break;
  }
  // Border values: colours 65 to 69, line weights 274 to 279, visibility 284 to 289.
  if (code >= 65 && code <= 69) {
    WriteInt(code, ColorIndexToWrite(s.Borders[static_cast<std::size_t>(code - 64)].Color));
  } else if (code >= 274 && code <= 279) {
    WriteInt(code, LineWeightCode(s.Borders[static_cast<std::size_t>(code - 274)].LineWeight));
  } else if (code >= 284 && code <= 289) {
    WriteInt(code, s.Borders[static_cast<std::size_t>(code - 284)].Visible ? 1 : 0);
  }
}

}  // namespace kestrane
