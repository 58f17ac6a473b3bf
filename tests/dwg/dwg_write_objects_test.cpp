// DWG object writer: tables, block records, dictionaries and the common entity data, read back by our reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dwg/bit_reader.h"
#include "dwg/dwg_image.h"
#include "dwg/write/cad_to_dwg.h"
#include "dwg/write/dwg_export_error.h"
#include "dwg/write/objects/dwg_object_writer.h"
#include "dwg/write/objects/dwg_objects.h"
#include "dxf/built_drawing.h"
#include "model/core/cad_image.h"
#include "model/core/extended_data.h"
#include "model/core/group.h"
#include "model/core/section.h"
#include "model/entities/raster_entities.h"
#include "model/entities/viewport.h"
#include "model/objects/dictionary.h"
#include "model/objects/drawing_variables.h"
#include "model/objects/plot_settings.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {
namespace {

// Writes the entities of every block as LINEs through the object writer's
// common entity data, as the entity encoders do.
class TLineEncoder : public TsgDWGEntityEncoder {
 public:
  // Gives the handles of the first and last LINE, which are the same handle when there is one
  // line, and zeros when there is none. The ends must match the chain that WriteEntities links, so
  // both methods go through Lines.
  std::pair<THandle, THandle> EntityRange(TsgDWGEntityObjects& o, const TsgDXFBlock& block) override {
    std::vector<const TsgDXFLine*> lines = Lines(block);
    if (lines.empty()) return {0, 0};
    return {o.HandleOf(*lines.front()), o.HandleOf(*lines.back())};
  }
  // Writes the lines in block order as a doubly linked chain. The writer supplies owner and space,
  // and they go unchanged into the context of each line.
  void WriteEntities(TsgDWGEntityObjects& o, const TsgDXFBlock& block, THandle owner, std::uint8_t space) override {
    const std::vector<const TsgDXFLine*> lines = Lines(block);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const TsgDXFLine& line = *lines[i];
      TsgDWGExportContext context;
      context.Owner = owner;
      context.Space = space;
      // Zero marks an end of the chain. With two lines, the first gets Previous 0 and Next the
      // second's handle, and the second gets Previous the first's handle and Next 0.
      context.Previous = i > 0 ? o.HandleOf(*lines[i - 1]) : 0;
      context.Next = i + 1 < lines.size() ? o.HandleOf(*lines[i + 1]) : 0;
      TsgDWGHandleArray refs;
      // The fields below must follow in the order the reader decodes them, because a bit stream
      // carries no field names. The refs array started here has to be the one handed to EndObject.
      TsgDWGBits& b = o.BeginEntity(19, o.HandleOf(line), &line, context, refs);
      // False says that the Z values are not left out, so both of them have to follow below, even
      // for a flat line.
      b.WriteB(false);
      b.WriteRD(line.Point.X);
      // The end coordinate is coded against the start coordinate as its default. The start must
      // therefore be written first, so that the reader already knows it.
      b.WriteDD(line.Point1.X, line.Point.X);
      b.WriteRD(line.Point.Y);
      b.WriteDD(line.Point1.Y, line.Point.Y);
      b.WriteRD(line.Point.Z);
      b.WriteDD(line.Point1.Z, line.Point.Z);
      b.WriteBT(line.Thickness);
      b.WriteBE(line.GetExtrusion());
      o.Writer().EndObject(refs);
    }
  }

 private:
  // Keeps block order and drops entities of other types, since the cast gives null for them. A
  // block with no LINE gives an empty vector.
  static std::vector<const TsgDXFLine*> Lines(const TsgDXFBlock& block) {
    std::vector<const TsgDXFLine*> lines;
    for (int i = 0; i < block.Count(); ++i)
      if (auto* l = dynamic_cast<const TsgDXFLine*>(block.Items(i))) lines.push_back(l);
    return lines;
  }
};

// Saves the drawing and returns the file's bytes only, for tests that need nothing from the writer
// afterwards. Without an encoder the object writer is created with a null one.
std::string SaveDwg(TsgCADImage& image, std::unique_ptr<TsgDWGEntityEncoder> encoder = nullptr) {
  TsgCADtoDWG writer(image);
  writer.SetObjectWriter(CreateDwgObjectWriter(std::move(encoder)));
  // A fixed time keeps the saved bytes from depending on when the test runs.
  writer.Clock = [] { return TsgDWGDateTime{2024, 3, 1, 9, 30, 15, 1}; };
  std::ostringstream out;
  writer.SaveToStream(out, "drawing.dwg");
  return out.str();
}

// Saves two lines through TLineEncoder and reads them back. One has its own layer and colour and
// the other keeps the defaults, so both ways through the common entity data are taken.
TEST(DwgWriteObjects, EntitiesWrittenThroughTheCommonDataReadBack) {
  BuiltDrawing drawing;
  TsgDXFLayer* red = drawing.conv.ObtainLayer("Red");
  red->SetColorCAD(ColorFromIndex(1));
  TsgDXFLine& a = drawing.AddLine({0, 0, 0}, {10, 5, 0});
  a.SetLayer(red);
  // Differs from the layer's colour 1, so reading back 3 shows that the entity's own colour was
  // stored and not the layer's.
  a.SetColorCAD(ColorFromIndex(3));
  // The end has a Z of 4 while the start has 0, so a lost or swapped Z value would show in the
  // comparison below.
  drawing.AddLine({1, 1, 0}, {2, 3, 4});
  const std::string file = SaveDwg(drawing.image, std::make_unique<TLineEncoder>());

  TsgDWGImage back;
  ASSERT_NO_THROW(back.LoadFromStream(file));
  TsgDXFBlock* model = back.Converter().ModelSpaceBlock();
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->Count(), 2);
  // The indexes rely on the chain keeping the order in which the lines were added.
  auto* l0 = dynamic_cast<TsgDXFLine*>(model->Items(0));
  auto* l1 = dynamic_cast<TsgDXFLine*>(model->Items(1));
  ASSERT_TRUE(l0 && l1);
  EXPECT_EQ(l0->Point1, (TFPoint{10, 5, 0}));
  EXPECT_EQ(l1->Point1, (TFPoint{2, 3, 4}));
  ASSERT_NE(l0->Layer(), nullptr);
  EXPECT_EQ(l0->Layer()->GetName(), "Red");
  EXPECT_EQ(l0->GetColorCAD(), ColorFromIndex(3));
  ASSERT_NE(l1->Layer(), nullptr);
  // This line was never given a layer, and it has to come back on "0", not on the layer of the
  // line before it.
  EXPECT_EQ(l1->Layer()->GetName(), "0");
}


// A saved file with the writer that made it.
struct TSaved {
  // Kept after the save because the tests still ask it for written handles, offsets and created
  // elements.
  std::unique_ptr<TsgCADtoDWG> Writer;
  std::string File;
  // The cast is to a reference, so an object writer of another type throws std::bad_cast and does
  // not yield null.
  const TsgDWGObjects& Objects() const { return dynamic_cast<const TsgDWGObjects&>(*Writer->ObjectWriter()); }
  // A bit reader over the file and the bit position of the object's data
  // after its handle (the extended data come next).
  std::pair<TdwgBitReader, TdwgBitPos> ObjectData(THandle handle, std::int32_t* type = nullptr) const {
    // Puts four bytes together with the lowest first, so 10 02 00 00 in hex gives 0x210, which is
    // 528. The inner cast to an unsigned byte stops a char of 0x80 or more from being
    // sign-extended into the higher bits.
    auto le32 = [this](std::size_t at) {
      std::uint32_t v = 0;
      for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(File[at + i])) << (8 * i);
      return v;
    };
    // The position comes to 25 + 27 + 1 = 53. The four bytes there give an address, and the value
    // 16 bytes past that address is the base to which each object's Offset is added.
    const std::uint32_t section3 = le32(25 + 9 * 3 + 1);
    const std::uint64_t objects = le32(section3 + 16);
    // A span owns no bytes, so keep this TSaved alive and File unchanged while the returned reader
    // is in use.
    TdwgBitReader r(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(File.data()), File.size()));
    for (const TsgDWGWrittenObject& o : Writer->WrittenObjects())
      if (o.Handle == handle) {
        std::uint64_t byte = objects + o.Offset;
        // Called for its side effect: it moves byte past the object's size. If byte is then 1000,
        // the data start at bit 8000.
        r.ReadMS(byte);
        TdwgBitPos p = byte * 8;
        const std::int32_t t = r.ReadBS(p);
        if (type) *type = t;
        // These two values are read only to move p past them, which leaves p just behind the
        // object's own handle.
        r.ReadRL(p);
        r.ReadH(p, 0);
        return {r, p};
      }
    // Marks the test as failed but lets it run on, because gtest's fatal checks cannot be used in
    // a function that returns a value. The caller then gets position 0.
    ADD_FAILURE() << "no object " << handle;
    return {r, 0};
  }
};

// Works as SaveDwg does, but hands back the writer too, so that a test can look up handles and raw
// object data. The object writer and the clock must be set before SaveToStream.
TSaved Save(TsgCADImage& image, std::unique_ptr<TsgDWGEntityEncoder> encoder = nullptr) {
  TSaved s;
  s.Writer = std::make_unique<TsgCADtoDWG>(image);
  s.Writer->SetObjectWriter(CreateDwgObjectWriter(std::move(encoder)));
  s.Writer->Clock = [] { return TsgDWGDateTime{2024, 3, 1, 9, 30, 15, 1}; };
  std::ostringstream out;
  s.Writer->SaveToStream(out, "drawing.dwg");
  s.File = out.str();
  return s;
}

// The caller must hold the returned image for as long as it uses layers, blocks or styles found in
// it. An exception while loading is not caught here and fails the test.
std::unique_ptr<TsgDWGImage> Load(const std::string& file) {
  auto back = std::make_unique<TsgDWGImage>();
  back->LoadFromStream(file);
  return back;
}

template <class T>
T* Find(const TsgDXFConverter& conv, TsgModelSection section, std::string_view name) {
  // Null can mean that the section is absent, that no entity has the name, or that the entity is
  // not a T. Callers check for null before they use the result.
  const TsgDXFGroup* g = conv.Sections(section);
  return g ? dynamic_cast<T*>(g->FindEntityByName(name)) : nullptr;
}

TsgDXFBlock& AddBlock(TsgDXFConverter& conv, std::string_view name, std::int32_t flags) {
  auto block = std::make_unique<TsgDXFBlock>();
  block->SetName(name);
  block->SetFlags(flags);
  // Taken before the move, since the unique_ptr is null afterwards. The section owns the block
  // from then on.
  TsgDXFBlock& ref = *block;
  conv.Sections(msBlocks)->AddEntity(std::move(block));
  TsgDXFConverter::Complete(ref, conv);
  return ref;
}

TsgDXFLayout& AddLayout(BuiltDrawing& d, std::string_view name) {
  auto layout = std::make_unique<TsgDXFLayout>();
  layout->SetName(name);
  TsgDXFLayout& ref = *layout;
  d.conv.AddLayout(std::move(layout));
  // Must follow AddLayout, as the count then includes the new layout. After the model layout alone
  // the count becomes 2, so the first sheet gets tab 1 and the next one 2.
  ref.TabOrder = d.conv.LayoutCount() - 1;
  // The result is not needed. The call is made so that the layout has a block, which the tests
  // then reach through BlockIfAny.
  d.conv.LayoutBlock(ref);
  return ref;
}

// Compares names, flags and on state through the reader, but takes the plot bit from the raw
// object data, so that the written bit itself is checked.
TEST(DwgWriteObjects, LayersKeepTheirStateWithNamesTheFormatAllows) {
  struct TCase {
    const char* Name;
    std::int32_t Flags;
    bool On, Plotting;
    const char* WrittenName;
    bool PlotBit;  // of the written layer
  };
  // DEFPOINTS is set to plot and is still written with the bit off. "Walls?" has a character that
  // becomes an underscore, so it has to be looked up as "Walls_".
  const TCase cases[] = {
      {"DEFPOINTS", 0, true, true, "DEFPOINTS", false},
      {"redline", TsgDXFLayer::kFrozen, true, true, "redline", true},
      {"Walls?", TsgDXFLayer::kLocked | TsgDXFLayer::kFrozenByNewViewPort, false, false, "Walls_", false},
  };
  BuiltDrawing d;
  std::vector<const TsgDXFLayer*> layers;
  for (const TCase& c : cases) {
    TsgDXFLayer* l = d.conv.ObtainLayer(c.Name);
    l->SetFlags(c.Flags);
    l->SetLayerOn(c.On);
    l->SetIsPlotting(c.Plotting);
    l->SetLineWeight(0.35);
    layers.push_back(l);
  }
  const TSaved saved = Save(d.image);
  const auto back = Load(saved.File);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    auto* l = Find<TsgDXFLayer>(back->Converter(), msLayers, c.WrittenName);
    ASSERT_NE(l, nullptr) << c.Name;
    EXPECT_EQ(l->GetName(), c.WrittenName);
    // Only the low three bits are compared, so other flags that come back do not matter.
    EXPECT_EQ(l->Flags() & 7, c.Flags) << c.Name;
    EXPECT_EQ(l->IsOn(), c.On) << c.Name;
    EXPECT_DOUBLE_EQ(l->LineWeight(), 0.35) << c.Name;
    auto [r, p] = saved.ObjectData(saved.Objects().WrittenHandle(*layers[i]));
    r.ReadBS(p), r.ReadBL(p);  // no extended data, no reactors
    // Skips the name and three more fields to reach the flags word. The comma operator runs these
    // reads from left to right, which matters because each one moves the shared position p.
    r.ReadTV(p), r.ReadB(p), r.ReadBS(p), r.ReadB(p);
    EXPECT_EQ((r.ReadBS(p) & 16) != 0, c.PlotBit) << c.Name;
  }
}

// Checks that ordinary block names come back exactly and anonymous ones by kind only, together
// with the base point and the description.
TEST(DwgWriteObjects, BlockRecordsNamesAndFlags) {
  struct TCase {
    const char* Name;
    std::int32_t Flags;
    const char* ReadPrefix;  // the reader numbers anonymous blocks by their position
  };
  const TCase cases[] = {{"*U12", 1, "*U"}, {"*", 1, "*A"}, {"REDLINE", 0, "REDLINE"}, {"Door", 0, "Door"}};
  BuiltDrawing d;
  for (const TCase& c : cases) {
    TsgDXFBlock& b = AddBlock(d.conv, c.Name, c.Flags);
    b.BasePoint = {1, 2, 3};
    b.Description = "a block";
  }
  const TSaved saved = Save(d.image);
  const auto back = Load(saved.File);
  std::vector<const TsgDXFBlock*> got;
  // Layout blocks are left out, so a match below can only be a block that came from the cases or
  // was added like one.
  for (int i = 0; i < back->Converter().Sections(msBlocks)->Count(); ++i)
    if (auto* b = dynamic_cast<const TsgDXFBlock*>(back->Converter().Sections(msBlocks)->Items(i)); b && !b->IsLayoutBlock())
      got.push_back(b);
  for (const TCase& c : cases) {
    // An ordinary name must match in length too, so "Doorway" would not pass for "Door". An
    // anonymous one needs the prefix and a digit at the end, as in "*U3". The prefix is never
    // empty, so back() has a character to read.
    const auto it = std::find_if(got.begin(), got.end(), [&](const TsgDXFBlock* b) {
      const std::string_view n = b->GetName();
      return n.rfind(c.ReadPrefix, 0) == 0 && (c.Flags == 0 ? n.size() == std::strlen(c.ReadPrefix)
                                                            : std::isdigit(static_cast<unsigned char>(n.back())) != 0);
    });
    ASSERT_NE(it, got.end()) << c.Name;
    EXPECT_EQ((*it)->Flags() & 1, c.Flags) << c.Name;
    EXPECT_EQ((*it)->BasePoint, (TFPoint{1, 2, 3})) << c.Name;
    EXPECT_EQ((*it)->Description, "a block") << c.Name;
  }
}

// Every dimension style value the model holds, alternate units, suffixes and arrow blocks included.
TEST(DwgWriteObjects, DimensionStylesKeepEveryValueTheModelHolds) {
  BuiltDrawing d;
  TsgDXFBlock& dot = AddBlock(d.conv, "_DOT", 0);
  TsgDXFDimensionStyle* s = d.conv.ObtainDimStyle("ISO-25");
  // A reference into the style, so the assignments below change the drawing and v later serves as
  // the expected value.
  TsgDimStyle& v = s->DimProps;
  v.DimPost = "<> mm", v.DimAPost = "[] in", v.DimAlt = true, v.DimAltF = 0.03937, v.DimSah = true;
  v.DimAsz = 2.5, v.DimCen = -1, v.DimExe = 1.25, v.DimExo = 0.625, v.DimGap = 0.5, v.DimLFac = 2, v.DimScale = 10;
  v.DimTad = 1, v.DimTih = false, v.DimToh = false, v.DimTix = 1, v.DimTxt = 3.5, v.DimDec = 2;
  v.DimSD1 = v.DimSE2 = true, v.DimClrD = ColorFromIndex(1), v.DimClrT = ColorFromIndex(5);
  v.DimLwD = 0.5, v.DimLwE = fLineWeightByBlock;
  // Only this arrow slot is set, so a block written to the wrong slot shows up in the loop over
  // the other three.
  s->SetArrowBlock(TsgDXFDimensionStyle::asBlk1, &dot);
  s->SetTextStyle(d.conv.ObtainTextStyle("ROMANS"));
  const auto back = Load(Save(d.image).File);
  auto* got = Find<TsgDXFDimensionStyle>(back->Converter(), msDimStyles, "ISO-25");
  ASSERT_NE(got, nullptr);
  // Compares the whole structure at once, so fields left at their defaults have to survive as well
  // as those set above.
  EXPECT_EQ(got->DimProps, v);
  ASSERT_NE(got->ArrowBlock(TsgDXFDimensionStyle::asBlk1), nullptr);
  EXPECT_EQ(got->ArrowBlock(TsgDXFDimensionStyle::asBlk1)->GetName(), "_DOT");
  for (const int slot : {TsgDXFDimensionStyle::asBlk, TsgDXFDimensionStyle::asBlk2, TsgDXFDimensionStyle::asLdrBlk}) {
    // The source style says what to expect. A missing block counts as an empty name on both sides,
    // so an arrow that appears only after reading fails.
    const TsgDXFBlock* want = s->ArrowBlock(slot);
    const TsgDXFBlock* arrow = got->ArrowBlock(slot);
    EXPECT_EQ(arrow ? arrow->GetName() : "", want ? want->GetName() : "") << slot;
  }
  ASSERT_NE(got->TextStyle(), nullptr);
  EXPECT_EQ(got->TextStyle()->GetName(), "ROMANS");
  // A drawing without "STANDARD" gets one made from the header's values.
  auto* standard = Find<TsgDXFDimensionStyle>(back->Converter(), msDimStyles, "STANDARD");
  ASSERT_NE(standard, nullptr);
  EXPECT_EQ(standard->DimProps.DimScale, d.conv.HeadVarStruct.DimProps.DimScale);
}

// Each text dash keeps its own text; a shape-file style is written without a name.
TEST(DwgWriteObjects, LinetypeTextsAndShapeStyles) {
  BuiltDrawing d;
  TsgDXFStyle* shapes = d.conv.ObtainTextStyle("LTSHAPES");
  shapes->SetFlags(1);
  shapes->PrimaryFont = "ltypeshp.shx";
  TsgDXFStyle* standard = d.conv.ObtainTextStyle("STANDARD");
  TsgDXFLineType* lt = d.conv.ObtainLineType("GAS_WATER");
  // Builds a text element, type 2. Its dash is 0, so the text adds no length between the dashes
  // around it.
  auto text = [&](const char* t) {
    TsgLTypeElement e;
    e.ElementType = 2;
    e.Dash = 0;
    e.Text = t;
    e.Style = standard;
    e.Scale = 0.1;
    e.Rotation = 90;
    e.XOffset = -0.1, e.YOffset = -0.05;
    return e;
  };
  auto dash = [](double length) {
    TsgLTypeElement e;
    e.Dash = length;
    return e;
  };
  // Two texts of different lengths in one line type show whether each element finds its own
  // string. The result is dash, text, gap, text, shape, at indexes 0 to 4.
  lt->Lines().AddElement(dash(1.0));
  lt->Lines().AddElement(text("GAS"));
  lt->Lines().AddElement(dash(-0.5));
  lt->Lines().AddElement(text("WATER"));
  TsgLTypeElement shape;
  shape.ElementType = 4, shape.ShapeNumber = 132, shape.Style = shapes, shape.Dash = -0.2;
  lt->Lines().AddElement(shape);
  // Comes after the last AddElement so that the length takes in all five elements.
  lt->Lines().ComputeLength();
  const auto back = Load(Save(d.image).File);
  auto* got = Find<TsgDXFLineType>(back->Converter(), msLineTypes, "GAS_WATER");
  ASSERT_NE(got, nullptr);
  const auto& e = got->Lines().Elements();
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[1].Text, "GAS");
  EXPECT_EQ(e[3].Text, "WATER");
  EXPECT_DOUBLE_EQ(e[3].Rotation, 90);
  EXPECT_DOUBLE_EQ(e[3].XOffset, -0.1);
  ASSERT_NE(e[3].Style, nullptr);
  EXPECT_EQ(e[3].Style->GetName(), "STANDARD");
  EXPECT_EQ(e[4].ShapeNumber, 132);
  ASSERT_NE(e[4].Style, nullptr);
  // The reader names a style without a name after the shapes it holds.
  EXPECT_EQ(e[4].Style->GetName(), "SHAPE0");
  // The written style has lost its name, so the font file is what shows that this is still the
  // LTSHAPES style.
  EXPECT_EQ(static_cast<TsgDXFStyle*>(e[4].Style)->PrimaryFont, "ltypeshp.shx");
}

// Layouts keep their plot settings; a drawing with only the model layout gets "Layout1".
TEST(DwgWriteObjects, LayoutsAndTheirPlotSettings) {
  // The first pass has a paper sheet and the second only the model layout, so the automatic
  // "Layout1" is checked both ways.
  for (const bool paper : {true, false}) {
    BuiltDrawing d;
    TsgPlotSettingsData want;
    if (paper) {
      TsgDXFLayout& l = AddLayout(d, "Sheet A");
      TsgPlotSettingsData& p = l.PlotSettings().Data();
      p.PageSetupName = "A3 setup", p.PlotViewName = "North", p.CurrentStyleSheet = "mono.ctb";
      p.StandardScaleType = 0, p.PaperSize = "ISO_A3", p.PlotPaperWidth = 420, p.PlotPaperHeight = 297;
      p.PlotRotation = 1, p.PlotType = 4, p.ScaleFactor = 2, p.NumeratorOfCustomPrintScale = 1;
      p.DenominatorOfCustomPrintScale = 50;
      // A copy, because p and the layout it refers to are local names of this block and the values
      // are needed after the file is read.
      want = p;
      d.image.SetCurrentLayout(&l);
      // Our reader keeps no layout without entities.
      d.Add<TsgDXFLine>(l.BlockIfAny()).Point1 = {1, 1, 0};
    }
    // The encoder is needed here: without it the sheet's line would not be written and the reader
    // would drop the layout.
    const TSaved saved = Save(d.image, std::make_unique<TLineEncoder>());
    const TsgDWGCreatedElements& created = saved.Objects().CreatedElements();
    // A negative index means that no such element was created, so the result must be negative when
    // the drawing has its own sheet.
    EXPECT_EQ(created.FindByName("Layout1", dotLayout) >= 0, !paper);
    const auto back = Load(saved.File);
    // The model-only pass ends here, having shown that its file loads.
    if (!paper) continue;
    ASSERT_EQ(back->Converter().LayoutCount(), 2);
    // Index 0 is the model layout, so the sheet is at 1.
    const TsgDXFLayout* l = back->Converter().Layouts(1);
    EXPECT_EQ(l->GetName(), "Sheet A");
    const TsgPlotSettingsData& got = l->PlotSettings().Data();
    EXPECT_EQ(got.PageSetupName, want.PageSetupName);
    EXPECT_EQ(got.PlotViewName, want.PlotViewName);
    EXPECT_EQ(got.CurrentStyleSheet, want.CurrentStyleSheet);
    EXPECT_EQ(got.StandardScaleType, want.StandardScaleType);
    EXPECT_EQ(got.PaperSize, want.PaperSize);
    EXPECT_EQ(got.PlotRotation, want.PlotRotation);
    EXPECT_EQ(got.PlotType, want.PlotType);
    EXPECT_EQ(got.ScaleFactor, want.ScaleFactor);
    EXPECT_EQ(got.DenominatorOfCustomPrintScale, want.DenominatorOfCustomPrintScale);
    ASSERT_EQ(l->BlockIfAny() ? l->BlockIfAny()->Count() : 0, 1);
  }
}

// Records what the encoder is given: the blocks' entity counts while they are written.
class TCountingEncoder : public TsgDWGEntityEncoder {
 public:
  // Reports no entities for any block, so the block records do not point at objects this encoder
  // never writes.
  std::pair<THandle, THandle> EntityRange(TsgDWGEntityObjects&, const TsgDXFBlock&) override { return {0, 0}; }
  void WriteEntities(TsgDWGEntityObjects& o, const TsgDXFBlock& block, THandle, std::uint8_t space) override {
    // Calls with another space leave the fields alone. If Count is still -1 after a save, no call
    // with space 1 was made.
    if (space != 1) return;
    // Two references to one item without a handle: one new handle.
    const TsgDXFLine missing;
    Missing[0] = o.HandleOf(missing), Missing[1] = o.HandleOf(missing);
    Count = block.Count();
    if (auto* v = block.Count() ? dynamic_cast<const TsgDXFViewport*>(block.Items(0)) : nullptr) {
      // The values are copied and no pointer is kept, since the added viewport is gone from the
      // block once the save is over.
      FirstId = v->ThisID;
      Header = o.ViewportEntityHeader(o.HandleOf(*v));
    }
  }
  int Count = -1, FirstId = 0;
  THandle Header = 0, Missing[2] = {};
};

// A paper layout whose first viewport is not the overall one gets an overall
// viewport for the save only when it is the current layout.
TEST(DwgWriteObjects, OverallViewportOnlyForTheCurrentPaperLayout) {
  BuiltDrawing d;
  TsgDXFLayout* layouts[2] = {&AddLayout(d, "One"), &AddLayout(d, "Two")};
  for (TsgDXFLayout* l : layouts) {
    TsgDXFViewport& v = d.Add<TsgDXFViewport>(l->BlockIfAny());
    // The added viewport is expected to have ID 1, so with 2 this sheet has no overall one.
    v.ThisID = 2;
  }
  d.image.SetCurrentLayout(layouts[1]);
  auto counting = std::make_unique<TCountingEncoder>();
  // Taken before the encoder is moved away. The writer inside saved owns it from then on, so seen
  // is valid only as long as saved is.
  TCountingEncoder& seen = *counting;
  const TSaved saved = Save(d.image, std::move(counting));
  // The sheet's own viewport plus the one added for the save. The added one has to come first,
  // which the check on FirstId shows.
  EXPECT_EQ(seen.Count, 2);
  EXPECT_NE(seen.Missing[0], 0u);
  EXPECT_EQ(seen.Missing[0], seen.Missing[1]);
  EXPECT_EQ(seen.FirstId, 1);
  const std::vector<int>& headers = saved.Objects().CreatedElements().FindByType(dotVPEntHdr);
  // Both sheets lack an overall viewport, yet only one header is made.
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(seen.Header, saved.Objects().CreatedElements()[headers[0]].Handle);
  for (TsgDXFLayout* l : layouts) EXPECT_EQ(l->BlockIfAny()->Count(), 1) << "the drawing is as it was";
}

// Extended data go by application; an application without elements writes
// nothing, braces are RC 2 with 0 and 1.
TEST(DwgWriteObjects, ExtendedDataOfBlocks) {
  BuiltDrawing d;
  TsgDXFBlock& empty = AddBlock(d.conv, "EMPTY", 0);
  // Names an application but adds no value, so the object must start with a data size of 0 below.
  empty.EnsureExtendedData().AddString(1001, "ACAD", 1001);
  TsgDXFBlock& full = AddBlock(d.conv, "FULL", 0);
  TsgCADExtendedData& x = full.EnsureExtendedData();
  x.AddString(1001, "MYAPP", 1001);
  x.AddString(1002, "{", 1002);
  x.AddInt16(1070, 5);
  x.AddString(1002, "}", 1002);
  const TSaved saved = Save(d.image);
  {
    auto [r, p] = saved.ObjectData(saved.Objects().WrittenHandle(empty));
    EXPECT_EQ(r.ReadBS(p), 0);
  }
  auto [r, p] = saved.ObjectData(saved.Objects().WrittenHandle(full));
  // The size counts the data bytes but not the application handle: 2 for the opening brace, 3 for
  // the integer and 2 for the closing brace.
  EXPECT_EQ(r.ReadBS(p), 7);
  const THandle app = r.ReadH(p, 0);
  // Each group code is stored less 1000, so 1002 becomes 2 and 1070 becomes 70. The integer 5
  // follows its code as two bytes, the low one first.
  const std::vector<int> want = {2, 0, 70, 5, 0, 2, 1};
  for (const int byte : want) EXPECT_EQ(r.ReadRC(p), byte);
  // A size of 0 ends the list of applications.
  EXPECT_EQ(r.ReadBS(p), 0);
  const auto back = Load(saved.File);
  const TsgDXFTable* apps = nullptr;
  for (int i = 0; i < back->Converter().Sections(msTables)->Count(); ++i)
    if (SameName(back->Converter().Sections(msTables)->Items(i)->GetName(), "APPID"))
      apps = dynamic_cast<const TsgDXFTable*>(back->Converter().Sections(msTables)->Items(i));
  ASSERT_NE(apps, nullptr);
  const TsgDXFEntity* myapp = apps->FindByName("MYAPP");
  ASSERT_NE(myapp, nullptr);
  // The handle in front of the data must be that of the MYAPP record, as the data themselves do
  // not hold the application's name.
  EXPECT_EQ(myapp->Handle(), app);
}

// Image definitions hold the size the drawing states; one pixel is 1/size
// when there is one. The wipe-out frame setting is written as held.
TEST(DwgWriteObjects, ImageDefinitionsAndDisplayVariables) {
  for (const std::uint8_t frame : {0, 1}) {
    BuiltDrawing d;
    auto sized = std::make_unique<TsgDXFImageDef>();
    sized->SetName("PLAN");
    sized->FileName = "plan.png";
    sized->Size = {640, 480};
    auto unsized = std::make_unique<TsgDXFImageDef>();
    unsized->SetName("LOGO");
    unsized->FileName = "logo.png";
    TsgDXFGroup* defs = d.conv.Sections(msImageDefs);
    defs->AddEntity(std::move(sized));
    defs->AddEntity(std::move(unsized));
    auto wipeout = std::make_unique<TsgCADWipeoutVariables>();
    wipeout->DisplayFrame = frame;
    d.conv.Sections(msObjects)->AddEntity(std::move(wipeout));
    // Added in one pass only, so the check on ACAD_IMAGE_VARS sees a drawing with raster variables
    // and one without.
    if (frame) d.conv.Sections(msObjects)->AddEntity(std::make_unique<TsgCADRasterVariables>());
    const TSaved saved = Save(d.image);
    // ACAD_IMAGE_VARS only for a drawing with raster variables.
    EXPECT_EQ(saved.Objects().CreatedElements().FindByName("ACAD_IMAGE_VARS") >= 0, frame == 1);
    const auto back = Load(saved.File);
    std::vector<const TsgDXFImageDef*> got;
    // A std::function, because the lambda calls itself by name to go down through the whole tree.
    std::function<void(const TsgDXFEntity&)> walk = [&](const TsgDXFEntity& e) {
      if (auto* def = dynamic_cast<const TsgDXFImageDef*>(&e)) got.push_back(def);
      // Objects that are also raster variables are passed over, so their own frame setting is not
      // compared with the wipe-out's.
      if (auto* w = dynamic_cast<const TsgCADWipeoutVariables*>(&e); w && !dynamic_cast<const TsgCADRasterVariables*>(w)) {
        EXPECT_EQ(w->DisplayFrame, frame);
      }
      for (int i = 0; i < e.Count(); ++i)
        if (e.Items(i)) walk(*e.Items(i));
    };
    walk(back->Converter().Root());
    ASSERT_EQ(got.size(), 2u);
    for (const TsgDXFImageDef* def : got) {
      // Told apart by file name, so the order in which the definitions are read does not matter.
      const bool plan = def->FileName == "plan.png";
      EXPECT_EQ(def->Size.X, plan ? 640 : 0);
      // For a width of 640 this is 1 / 640 = 0.0015625. Without a size there is nothing to divide
      // by, and 1 is expected.
      EXPECT_DOUBLE_EQ(def->PixelSize.X, plan ? 1.0 / 640 : 1);
      EXPECT_DOUBLE_EQ(def->PixelSize.Y, plan ? 1.0 / 480 : 1);
    }
  }
}

// No two written objects share a handle: a later item with a handle taken gets
// a new one, and every reference to it follows.
TEST(DwgWriteObjects, DuplicateHandlesGetNewOnes) {
  BuiltDrawing d;
  TsgDXFLayer* a = d.conv.ObtainLayer("A");
  TsgDXFLayer* b = d.conv.ObtainLayer("B");
  // Sets up the clash: B now has the same handle as A, which was added first and so should keep
  // it.
  b->SetHandle(a->Handle());
  TsgDXFLine& line = d.AddLine({0, 0, 0}, {1, 1, 0});
  line.SetLayer(b);
  const TSaved saved = Save(d.image, std::make_unique<TLineEncoder>());
  std::set<THandle> handles;
  // The insert reports false in second for a handle already seen. The check is not fatal, so one
  // run lists every duplicate, in hex.
  for (const TsgDWGWrittenObject& o : saved.Writer->WrittenObjects())
    EXPECT_TRUE(handles.insert(o.Handle).second) << std::hex << o.Handle;
  const THandle ha = saved.Objects().WrittenHandle(*a), hb = saved.Objects().WrittenHandle(*b);
  EXPECT_EQ(ha, a->Handle());
  EXPECT_NE(hb, ha);
  const auto back = Load(saved.File);
  auto* got = dynamic_cast<TsgDXFLine*>(back->Converter().ModelSpaceBlock()->Items(0));
  ASSERT_NE(got, nullptr);
  ASSERT_NE(got->Layer(), nullptr);
  // Had the line kept the old shared handle, it would have come back on layer "A".
  EXPECT_EQ(got->Layer()->GetName(), "B");
}

}  // namespace
}  // namespace kestrane
