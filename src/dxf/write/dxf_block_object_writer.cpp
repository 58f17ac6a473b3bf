// The DXF writer's BLOCKS section and the dictionaries and objects of its OBJECTS section.
#include <algorithm>

#include "dxf/write/cad_to_dxf.h"
#include "dxf/write/dxf_writer_output.h"
#include "model/tables/block.h"
#include "model/core/cad_image.h"
#include "model/core/converter.h"
#include "model/objects/dictionary.h"
#include "model/objects/plot_settings.h"
#include "model/objects/table_style.h"
#include "model/entities/raster_entities.h"
#include "model/tables/table_records.h"

namespace kestrane {

// Two passes fill the section: the space blocks go out as empty shells, then EnumBlocks hands each
// block with its name and layout number to the lambda, which leaves the writing to WriteBlock.
// WriteEntityStart reads owner_ and paperSpace_ from the writer, so both are set before each call
// and cleared again at the end.
void TsgCADtoDXF::WriteBlocks() {
  TsgDXFConverter& conv = Converter();
  WriteSectionStart("BLOCKS");
  // The entities of model space and of the current paper space are in ENTITIES;
  // their blocks are written empty, under the handles their records refer to.
  TsgDXFBlock* model = conv.ModelSpaceBlock();
  // Without a paper layout paperBlock stays null. The paper space block is then still written,
  // with owner 0 and no object behind its handle.
  TsgDXFLayout* paper = CurrentPaperLayout();
  TsgDXFBlock* paperBlock = paper ? paper->Block() : nullptr;
  for (auto [block, name] : {std::pair{model, ModelSpaceBlockName()},
                             std::pair{paperBlock, PaperSpaceBlockName()}}) {
    // This has to come before WriteEntityStart, which passes owner_ on when it writes the handle
    // of BLOCK and again of ENDBLK.
    owner_ = block ? HandleOf(&block->BlockRecord()) : 0;
    WriteEntityStart(block, "BLOCK", "0");
    WriteSubclass("BlockBegin");
    WriteString(2, name);
    WriteInt(70, 0);
    WritePoint2(10, {0, 0, 0});
    WriteEntityStart(nullptr, "ENDBLK", "0");
    WriteSubclass("BlockEnd");
  }
  EnumBlocks([this, &conv](TsgDXFBlock& block, const std::string& name, int layout) {
    // A paper layout that is not current keeps its entities in its block; files
    // before 2000 have a single paper space, so there it is an ordinary block.
    const bool layouts = Version() >= acR2000;
    // Only a block with entities is worth a warning. For a file before 2000, layout 2 with three
    // entities is reported, while an empty layout 2 becomes an ordinary block without a word.
    if (layout > 0 && !layouts && block.Count() > 0) {
      const TsgDXFLayout* l = conv.Layouts(layout);
      AddWarning("layout \"" + std::string(l ? l->GetName() : std::string_view()) +
                 "\" is written as block \"" + UpperName(name) + "\" in " +
                 ReleaseLabel(Version()) + " DXF: it has no paper space of its own there");
    }
    // The flag is how WriteBlock learns that the entities need group 67. WriteBlock puts it back
    // as it found it, so it must be cleared here before the next block.
    paperSpace_ = layout > 0 && layouts;
    WriteBlock(&block, name);
    paperSpace_ = false;
  });
  owner_ = 0;
  WriteSectionEnd();
}

// Writes one block with its entities between BLOCK and ENDBLK. A null block still gives a complete
// pair, with flags 0, the origin as base point and neither a second name nor a path.
void TsgCADtoDXF::WriteBlock(TsgDXFBlock* block, const std::string& name) {
  const std::string written = Version() < acR2000 ? UpperName(name) : name;
  // The flag is kept aside so that it can be on for the entities alone: off for BLOCK, on during
  // the loop, off for ENDBLK, and finally back to the caller's value.
  const bool paper = paperSpace_;
  paperSpace_ = false;  // the BLOCK record itself carries no 67
  // The block's record owns BLOCK, ENDBLK and every entity between them.
  owner_ = block ? HandleOf(&block->BlockRecord()) : 0;
  WriteEntityStart(block, "BLOCK", "0");
  WriteSubclass("BlockBegin");
  WriteString(2, written);
  // Bits above the low byte belong to the model and not to group 70, so the mask drops them, and
  // the invisible flag is cleared as well. Flags of 0x100 are thus written as 0.
  const std::int32_t flags = block ? block->Flags() & 0xFF & ~TsgDXFObjectEntity::kInvisibleFlag
                                   : 0;
  WriteInt(70, flags);
  if (block) {
    WritePoint3(10, block->BasePoint);
    WriteString(3, written);
    WriteString(1, block->XrefPath);
    paperSpace_ = paper;
    // WriteEntityHeader passes this name to OnEntityWritten for each entity in the loop. It is
    // cleared afterwards so that later entities are not reported under this block.
    currentBlock_ = written;
    for (int i = 0; i < block->Count(); ++i) WriteEntity(*block->Items(i));
    currentBlock_ = {};
    paperSpace_ = false;
  } else {
    WritePoint2(10, {0, 0, 0});
  }
  WriteEntityStart(nullptr, "ENDBLK", "0");
  WriteSubclass("BlockEnd");
  paperSpace_ = paper;
}

// The handle is looked up once and kept, with 0 meaning "not asked yet". Multilines and the style
// object in WriteObjects must agree on it, and without the cached value a drawing that has no
// STANDARD style could be given a new handle on a later call.
THandle TsgCADtoDXF::StandardMLineStyleHandle() {
  // The drawing's own STANDARD style keeps its handle: multilines refer to it.
  if (mlineStyleHandle_ == 0) {
    const TsgDXFGroup* styles = Converter().Sections(msMLineStyles);
    mlineStyleHandle_ = HandleOf(styles ? styles->FindEntityByName("STANDARD") : nullptr);
  }
  return mlineStyleHandle_;
}

// Handles are drawn for the dictionaries before anything is written, because the root dictionary
// comes first and refers to objects that follow it. A handle of 0 means the dictionary is not
// needed, and the same test then guards both its entry in the root and its body further down.
void TsgCADtoDXF::WriteObjects() {
  TsgDXFConverter& conv = Converter();
  WriteSectionStart("OBJECTS");
  // Only the root passes owner 0 and so has no group 330. Files before 2000 get no owner for the
  // others either.
  auto dictionaryStart = [this](THandle handle, THandle owner) {
    WriteString(0, "DICTIONARY");
    WriteHandle(5, handle);
    if (owner != 0 && Version() >= acR2000) WriteHandle(330, owner);
    WriteSubclass("Dictionary");
  };
  // A name and handle pair belongs to whichever dictionary was opened last, so entries must follow
  // dictionaryStart before another object begins.
  auto entry = [this](std::string_view name, THandle handle) {
    WriteString(3, name);
    WriteHandle(350, handle);
  };
  const THandle root = HandleOf(nullptr);
  const THandle group = HandleOf(nullptr);
  const THandle material = HandleOf(nullptr);
  const THandle wipeoutVars = HandleOf(nullptr);
  const THandle mlineStyles = HandleOf(nullptr);
  const bool layouts = Version() >= acR2000 && conv.LayoutCount() > 0;
  const THandle layoutDict = layouts ? HandleOf(nullptr) : 0;
  // Listed definitions come first, in the order of the drawing. Those found only through images
  // are added after a search by address, so a definition known both ways gets one entry and one
  // IMAGEDEF.
  std::vector<const TsgDXFImageDef*> imageDefs;
  if (const TsgDXFGroup* defs = conv.Sections(msImageDefs))
    for (int i = 0; i < defs->Count(); ++i)
      if (const auto* def = dynamic_cast<const TsgDXFImageDef*>(defs->Items(i)))
        imageDefs.push_back(def);
  // Definitions that images refer to but that no dictionary of the drawing lists.
  for (const TsgDXFImageDef* def : imageDefs_)
    if (std::find(imageDefs.begin(), imageDefs.end(), def) == imageDefs.end())
      imageDefs.push_back(def);
  const THandle imageDict = imageDefs.empty() ? 0 : HandleOf(nullptr);
  const THandle mleaderStyles = Version() >= acR2000 && HasMLeaderStyles() ? HandleOf(nullptr) : 0;
  // The table styles keep the handle of the drawing's dictionary of them.
  const THandle tableStyles = TableStyles().empty() ? 0 : HandleOf(conv.Sections(msTableStyles));

  // Readers take the first dictionary of the section as the root of all named objects, so no other
  // object may be written before it.
  dictionaryStart(root, 0);
  if (imageDict) entry("ACAD_IMAGE_DICT", imageDict);
  entry("ACAD_GROUP", group);
  entry("ACAD_MATERIAL", material);
  entry("ACAD_WIPEOUT_VARS", wipeoutVars);
  entry("ACAD_MLINESTYLE", mlineStyles);
  if (layouts) entry("ACAD_LAYOUT", layoutDict);
  if (mleaderStyles) entry("ACAD_MLEADERSTYLE", mleaderStyles);
  if (tableStyles) entry("ACAD_TABLESTYLE", tableStyles);
  // The call has to stay here, while the root dictionary is still open, since its entries belong
  // to the root. The handles collected in underlayDicts are used by WriteUnderlayDefinitions
  // further down.
  std::vector<THandle> underlayDicts;
  if (Version() >= acR2000 && HasUnderlayDefinitions()) WriteUnderlayDictionaryEntries(underlayDicts);

  // Both are left without entries. They are written so that the handles given in the root lead to
  // an object.
  dictionaryStart(group, root);
  dictionaryStart(material, root);

  WriteString(0, "WIPEOUTVARIABLES");
  WriteHandle(5, wipeoutVars);
  if (Version() >= acR2000) WriteHandle(330, root);
  WriteSubclass("WipeoutVariables");
  WriteInt(70, 1);  // frames shown

  // Multiline styles: the standard one with two lines at ±0.5.
  const THandle standard = StandardMLineStyleHandle();
  // The dictionary and the style it lists use the same cached handle, and the style names this
  // dictionary as its owner.
  dictionaryStart(mlineStyles, root);
  entry("STANDARD", standard);
  WriteString(0, "MLINESTYLE");
  WriteHandle(5, standard);
  if (Version() >= acR2000) WriteHandle(330, mlineStyles);
  WriteSubclass("MlineStyle");
  WriteString(2, "STANDARD");
  WriteInt(70, 0);
  WriteString(3, "");
  WriteInt(62, 256);
  WriteFloat(51, 90.0);
  WriteFloat(52, 90.0);
  // This count must equal the number of passes of the loop below, each of which writes one line
  // element.
  WriteInt(71, 2);
  for (double offset : {0.5, -0.5}) {
    WriteFloat(49, offset);
    WriteInt(62, 256);
    WriteString(6, "BYLAYER");
  }

  if (layouts) {
    // Layout names must be unique and only the first is "Model": readers merge
    // layouts of one name, so a repeated or empty name becomes "Layout<n>".
    std::vector<std::string> names(conv.LayoutCount());
    // Names are stored here in upper case, so "Plan" and "PLAN" count as the same name. The names
    // vector keeps the original spelling and is indexed by layout number, with an empty string
    // where a layout is null.
    std::vector<std::string> taken;
    for (int i = 0; i < conv.LayoutCount(); ++i) {
      const TsgDXFLayout* layout = conv.Layouts(i);
      if (!layout) continue;
      std::string name = i == 0 ? std::string("Model") : std::string(layout->GetName());
      auto used = [&](const std::string& n) {
        return n.empty() || (i > 0 && UpperName(n) == "MODEL") ||
               std::find(taken.begin(), taken.end(), UpperName(n)) != taken.end();
      };
      // With layouts Model, "Plan" and "plan", the third one (i = 2) is taken and becomes
      // "Layout2". If "Layout2" were taken too, n would go on to 3 and give "Layout3".
      for (int n = i; used(name); ++n) name = "Layout" + std::to_string(n);
      taken.push_back(UpperName(name));
      names[i] = name;
    }
    dictionaryStart(layoutDict, root);
    // Two loops are needed: the entries must stand together right after the dictionary header, and
    // the first LAYOUT object ends that dictionary.
    for (int i = 0; i < conv.LayoutCount(); ++i)
      if (TsgDXFLayout* layout = conv.Layouts(i)) entry(names[i], HandleOf(layout));
    for (int i = 0; i < conv.LayoutCount(); ++i)
      if (TsgDXFLayout* layout = conv.Layouts(i))
        WriteLayoutObject(*layout, names[i], i, layoutDict);
  }

  if (mleaderStyles) WriteMLeaderStyles(mleaderStyles, root);
  if (tableStyles) WriteTableStyles(tableStyles, root);
  if (!underlayDicts.empty()) WriteUnderlayDefinitions(underlayDicts, root);

  if (imageDict) {
    dictionaryStart(imageDict, root);
    WriteInt(281, 1);
    for (std::size_t i = 0; i < imageDefs.size(); ++i) {
      const std::string name(imageDefs[i]->GetName());
      // An unnamed definition is named by its place in the list counted from 1, so the first one
      // becomes "IMAGE1".
      entry(name.empty() ? "IMAGE" + std::to_string(i + 1) : name, HandleOf(imageDefs[i]));
    }
    // A definition is written with its path even when its picture was not
    // loaded: without it other programs drop the images that refer to it.
    for (const TsgDXFImageDef* def : imageDefs) {
      WriteString(0, "IMAGEDEF");
      WriteObjectHandle(def, 5, imageDict);
      WriteSubclass("RasterImageDef");
      WriteInt(90, def->ClassVersion);
      WriteString(1, def->FileName);
      WritePoint2(10, {def->Size.X, def->Size.Y, 0});
      WritePoint2(11, {def->PixelSize.X, def->PixelSize.Y, 0});
      WriteInt(280, def->Loaded ? 1 : 0);
      WriteInt(281, def->ResolutionUnits);
    }
  }
  WriteSectionEnd();
}

// Called from WriteObjects only when there is at least one style. Names are settled first, then
// the dictionary is written, then the styles in the same order, each owned by the dictionary.
void TsgCADtoDXF::WriteTableStyles(THandle dictionary, THandle root) {
  const std::vector<const TsgDXFAcadTableStyle*> styles = TableStyles();
  // Entry names must be unique and not empty.
  std::vector<std::string> names;
  std::vector<std::string> taken;
  for (std::size_t i = 0; i < styles.size(); ++i) {
    std::string name(styles[i]->GetName());
    // For "Standard", "" and "STANDARD" the names become "Standard", "TableStyle2" and
    // "TableStyle3": the search starts at the style's own position counted from 1 and goes up
    // until a name is free, ignoring case.
    for (std::size_t n = i + 1; name.empty() || std::find(taken.begin(), taken.end(), UpperName(name)) != taken.end(); ++n)
      name = "TableStyle" + std::to_string(n);
    taken.push_back(UpperName(name));
    names.push_back(std::move(name));
  }
  WriteString(0, "DICTIONARY");
  WriteHandle(5, dictionary);
  WriteHandle(330, root);
  WriteSubclass("Dictionary");
  WriteInt(281, 1);
  for (std::size_t i = 0; i < styles.size(); ++i) {
    WriteString(3, names[i]);
    WriteHandle(350, HandleOf(styles[i]));
  }
  for (const TsgDXFAcadTableStyle* s : styles) {
    WriteString(0, "TABLESTYLE");
    WriteHandle(5, HandleOf(s));
    WriteHandle(330, dictionary);
    WriteSubclass("TableStyle");
    // Group 280 occurs twice from 2010 on, here as the version and below for the title. Only their
    // order tells them apart.
    if (Version() >= acR2010) WriteInt(280, s->Version);
    WriteString(3, s->Description);
    WriteInt(70, s->FlowDirection);
    WriteInt(71, s->Flags);
    WriteFloat(40, s->HorizontalCellMargin);
    WriteFloat(41, s->VerticalCellMargin);
    WriteInt(280, s->TitleSuppressed ? 1 : 0);
    WriteInt(281, s->HeaderSuppressed ? 1 : 0);
    // No group says which row a cell style is for. The order of kFileOrder alone carries that, and
    // group 7 opens each row.
    for (const int row : TsgDXFAcadTableStyle::kFileOrder) {
      const TsgAcadTableCellStyle& c = s->CellStyle(row);
      WriteName(7, c.TextStyle ? c.TextStyle->GetName() : std::string_view("Standard"));
      WriteFloat(140, c.TextHeight);
      WriteInt(170, c.Alignment);
      WriteInt(62, ColorIndexToWrite(c.ContentColor));
      WriteInt(63, ColorIndexToWrite(c.FillColor));
      WriteInt(283, c.FillOn ? 1 : 0);
      if (Version() >= acR2007) {
        WriteInt(90, c.DataType);
        WriteInt(91, c.UnitType);
        WriteString(1, c.Format);
      }
      // Each border has its own code in three runs. The third one (i = 2) uses 276 for the line
      // weight, 286 for visibility and 66 for the colour.
      for (int i = 0; i < TsgAcadTableCellStyle::kBorderCount; ++i) {
        const TsgCellBorderParam& b = c.Borders[static_cast<std::size_t>(i)];
        WriteInt(274 + i, LineWeightCode(b.LineWeight));
        WriteInt(284 + i, b.Visible ? 1 : 0);
        WriteInt(64 + i, ColorIndexToWrite(b.Color));
      }
    }
  }
}

// Writes one LAYOUT in two parts. Codes such as 1, 70 and 76 occur in both with different
// meanings, so a group must stay below the subclass marker it belongs to.
void TsgCADtoDXF::WriteLayoutObject(TsgDXFLayout& layout, const std::string& name, int position,
                                    THandle dictionary) {
  const TsgPlotSettingsData& p = layout.PlotSettings().Data();
  WriteString(0, "LAYOUT");
  WriteObjectHandle(&layout, 5, dictionary);
  WriteSubclass("PlotSettings");
  WriteString(1, p.PageSetupName);
  WriteString(2, p.PrinterName);
  WriteString(4, p.PaperSize);
  WriteString(6, p.PlotViewName);
  WriteFloat(40, p.UnprintableMarginLeft);
  WriteFloat(41, p.UnprintableMarginBottom);
  WriteFloat(42, p.UnprintableMarginRight);
  WriteFloat(43, p.UnprintableMarginTop);
  WriteFloat(44, p.PlotPaperWidth);
  WriteFloat(45, p.PlotPaperHeight);
  WriteFloat(46, p.PlotOriginX);
  WriteFloat(47, p.PlotOriginY);
  WriteFloat(48, p.PlotWindowLowerLeftX);
  WriteFloat(49, p.PlotWindowLowerLeftY);
  // Position 0 is the model layout and must carry the 0x400 bit even if the drawing did not set
  // it: flags of 0x2B0 become 0x6B0.
  WriteInt(70, position == 0 ? (p.PlotLayoutFlags | 0x400) : p.PlotLayoutFlags);
  WriteInt(72, p.PaperUnits);
  WriteInt(73, p.PlotRotation);
  WriteInt(74, p.PlotType);
  WriteInt(75, p.StandardScaleType);
  WriteInt(76, p.ShadePlotMode);
  WriteInt(77, p.ShadePlotResolutionLevel);
  WriteInt(78, p.ShadePlotCustomDPI);
  WriteFloat(140, p.PlotWindowUpperRightX);
  WriteFloat(141, p.PlotWindowUpperRightY);
  WriteFloat(142, p.NumeratorOfCustomPrintScale);
  WriteFloat(143, p.DenominatorOfCustomPrintScale);
  WriteFloat(147, p.ScaleFactor);
  WriteFloat(148, p.PaperImageOriginX);
  WriteFloat(149, p.PaperImageOriginY);
  WriteSubclass("Layout");
  WriteString(1, name);
  WriteInt(70, 1);
  WriteInt(71, position);
  TFRect box = layout.Extents();
  // A layout without extents gets zeros here, so that the corners of an empty rectangle do not
  // reach the file.
  if (box.IsEmpty()) box = TFRect{{0, 0, 0}, {0, 0, 0}};
  WritePoint2(10, box.TopLeft);
  WritePoint2(11, box.BottomRight);
  WritePoint3(12, {0, 0, 0});
  WritePoint3(14, box.TopLeft);
  WritePoint3(15, box.BottomRight);
  WriteFloat(146, 0.0);
  WritePoint3(13, {0, 0, 0});
  WritePoint3(16, {1, 0, 0});
  WritePoint3(17, {0, 1, 0});
  WriteInt(76, 0);
  // This is the block record that also owns the layout's entities in WriteBlock and WriteEntities.
  // A layout without a block leaves the group out.
  TsgDXFBlock* block = layout.BlockIfAny();
  if (block) WriteHandle(330, HandleOf(&block->BlockRecord()));
}

}  // namespace kestrane
