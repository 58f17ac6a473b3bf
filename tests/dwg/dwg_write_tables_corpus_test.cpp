// Corpus check of the DWG object writer: every readable corpus DXF written as DWG with its blocks
// empty (a point marks each layout) is read back by our reader with the same tables, blocks, layouts
// and multiline styles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "dwg/dwg_corpus_files.h"
#include "dwg/dwg_image.h"
#include "dwg/write/cad_to_dwg.h"
#include "dwg/write/objects/dwg_object_writer.h"
#include "dxf/read/dxf_image.h"
#include "model/core/converter.h"
#include "model/core/group.h"
#include "model/objects/dictionary.h"
#include "model/objects/mline_style.h"
#include "model/objects/plot_settings.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Reals as the comparison sees them: angles pass through radians, so a few
// digits fewer than a double holds.
std::string Num(double v) {
  std::ostringstream s;
  s.precision(9);
  // Nine significant digits hide rounding noise, so 0.1 + 0.2 prints as 0.3. Anything smaller than
  // 1e-9 prints as 0, which also stops a remainder such as 1e-17, or a negative zero, from making
  // two equal lines differ.
  s << (std::abs(v) < 1e-9 ? 0.0 : v);
  return s.str();
}

// Colours are compared by their nearest palette index, so two colours that fall on the same index
// count as equal.
std::string Color(const TsgColorCAD& c) { return std::to_string(NearestColorIndex(c)); }

// The width goes through the writer's own conversion on both sides, so a width that is rounded to
// a line weight code when written still matches its source.
std::string Weight(double w) { return std::to_string(TsgCADtoDWG::LineWeightCode(true, w)); }

// A missing reference becomes "-", so the callers need no null check and a reference lost in
// writing shows up as a difference.
std::string Name(const TsgDXFEntity* e) { return e ? UpperName(e->GetName()) : std::string("-"); }

template <class T>
std::vector<const T*> Items(const TsgDXFConverter& conv, TsgModelSection section) {
  // Collects the items of a section that are of class T, in section order, and skips the others. A
  // missing section gives an empty list. The pointers are borrowed from the converter.
  std::vector<const T*> items;
  if (const TsgDXFGroup* g = conv.Sections(section))
    for (int i = 0; i < g->Count(); ++i)
      if (auto* item = dynamic_cast<const T*>(g->Items(i))) items.push_back(item);
  return items;
}

// "?" is not allowed in names of layers, linetypes and text styles.
std::string Clean(std::string_view name) {
  // Used on source and output alike, so a source name "a?b" and a written name "A_B" both become
  // "A_B" and match.
  std::string s = UpperName(name);
  for (char& c : s)
    if (c == '?') c = '_';
  return s;
}

// Turns each layer into one line of text with the properties to be compared. The other table
// functions below work the same way, so ExpectSame can handle them all as plain strings and print
// the differing lines.
std::set<std::string> Layers(const TsgDXFConverter& conv) {
  std::set<std::string> out;
  for (const TsgDXFLayer* l : Items<TsgDXFLayer>(conv, msLayers)) {
    if (l->GetName() == "0") continue;  // made for files without it
    // DEFPOINTS counts as not plotting whatever its own setting says, on both sides, so a
    // difference in that setting alone is not reported.
    const bool plots = l->IsPlotting() && UpperName(l->GetName()) != "DEFPOINTS";
    out.insert(Clean(l->GetName()) + " c" + Color(l->GetColorCAD()) + " f" + std::to_string(l->Flags() & 7) +
               " on" + std::to_string(l->IsOn()) + " p" + std::to_string(plots) + " w" + Weight(l->LineWeight()) +
               " lt " + (l->LineType() ? Clean(l->LineType()->GetName()) : std::string("CONTINUOUS")));
  }
  return out;
}

std::set<std::string> LineTypes(const TsgDXFConverter& conv) {
  std::set<std::string> out;
  for (const TsgDXFLineType* lt : Items<TsgDXFLineType>(conv, msLineTypes)) {
    std::string s = Clean(lt->GetName()) + ":";
    for (const TsgLTypeElement& e : lt->Lines().Elements()) {
      s += " [" + Num(e.Dash) + " t" + std::to_string(e.ElementType) + " " + Num(e.XOffset) + "," + Num(e.YOffset) +
           " s" + Num(e.Scale) + " r" + Num(e.Rotation) + " " + Name(e.Style);
      // Bit 2 of the element type marks embedded text. Only then is the text compared; otherwise
      // the shape number is, so an unused text left in an element does not matter.
      s += (e.ElementType & 2) ? " '" + e.Text + "'" : " #" + std::to_string(e.ShapeNumber);
      s += "]";
    }
    out.insert(s);
  }
  return out;
}

// Shape-file styles are written without a name; they are compared by what they hold.
std::multiset<std::string> TextStyles(const TsgDXFConverter& conv) {
  // A multiset, because all shape styles share the name "(shape)" and two of them may give the
  // same line.
  std::multiset<std::string> out;
  for (const TsgDXFStyle* s : Items<TsgDXFStyle>(conv, msTextStyles)) {
    // Bit 1 marks a style that stands for a shape file. The mask 5 below keeps this bit and bit 4,
    // and leaves the rest of the flags out of the comparison.
    const bool shape = (s->Flags() & 1) != 0;
    out.insert((shape ? std::string("(shape)") : Clean(s->GetName())) + " f" + std::to_string(s->Flags() & 5) + " h" +
               Num(s->FixedHeight) + " w" + Num(s->WidthFactor) + " o" + Num(s->ObliqueAngle) + " g" +
               std::to_string(s->TextGenFlags) + " l" + Num(s->LastHeightUsed) + " " + s->PrimaryFont + " " +
               s->BigFont + " tt'" + s->FontName + "' " + std::to_string(s->FontStyle));
  }
  return out;
}

// Every value the model's style holds; a DIMTXT or DIMLFAC of 0 is written as 2.5 and 1.
std::set<std::string> DimStyles(const TsgDXFConverter& conv) {
  std::set<std::string> out;
  for (const TsgDXFDimensionStyle* s : Items<TsgDXFDimensionStyle>(conv, msDimStyles)) {
    // Values with a default are brought to it on both sides: a DimLFac of 0 reads as 1, a DimTxt
    // of 0 as 2.5, and a style without a text style as STANDARD. A source that holds 0 therefore
    // matches an output that holds the default.
    const TsgDimStyle& d = s->DimProps;
    std::string v = UpperName(s->GetName()) + " post'" + d.DimPost + "' apost'" + d.DimAPost + "' alt" +
                    std::to_string(d.DimAlt) + " altf" + Num(d.DimAltF) + " asz" + Num(d.DimAsz) + " sah" +
                    std::to_string(d.DimSah) + " cen" + Num(d.DimCen) + " clr" + Color(d.DimClrD) + "," +
                    Color(d.DimClrE) + "," + Color(d.DimClrT) + " sd" + std::to_string(d.DimSD1) +
                    std::to_string(d.DimSD2) + " se" + std::to_string(d.DimSE1) + std::to_string(d.DimSE2) + " dec" +
                    std::to_string(d.DimDec) + " exe" + Num(d.DimExe) + " exo" + Num(d.DimExo) + " gap" +
                    Num(d.DimGap) + " lfac" + Num(d.DimLFac == 0 ? 1.0 : d.DimLFac) + " lw" +
                    std::to_string(TsgCADtoDWG::LineWeightCode(false, d.DimLwD)) + "," +
                    std::to_string(TsgCADtoDWG::LineWeightCode(false, d.DimLwE)) + " scale" + Num(d.DimScale) +
                    " tad" + std::to_string(d.DimTad) + " tih" + std::to_string(d.DimTih) + " tix" +
                    std::to_string(d.DimTix != 0) + " toh" + std::to_string(d.DimToh) + " txt" +
                    Num(std::abs(d.DimTxt) <= 1e-12 ? 2.5 : d.DimTxt) + " style " +
                    (s->TextStyle() ? Name(s->TextStyle()) : std::string("STANDARD"));
    // The arrow blocks are compared by name, because block pointers of two different drawings can
    // never be equal. An empty slot prints "-".
    for (const int slot : {TsgDXFDimensionStyle::asBlk, TsgDXFDimensionStyle::asBlk1, TsgDXFDimensionStyle::asBlk2,
                           TsgDXFDimensionStyle::asLdrBlk})
      v += " " + Name(s->ArrowBlock(slot));
    out.insert(v);
  }
  return out;
}

// Ordinary blocks by name (anonymous ones by the letter of their kind) and flags.
std::multiset<std::string> Blocks(const TsgDXFConverter& conv) {
  std::multiset<std::string> out;
  for (const TsgDXFBlock* b : Items<TsgDXFBlock>(conv, msBlocks)) {
    // Model and paper space blocks are left out here, since Layouts compares the layouts they
    // belong to. The prefix test also catches numbered ones such as *PAPER_SPACE0.
    if (b->IsLayoutBlock() || b->GetName().rfind("*PAPER_SPACE", 0) == 0 ||
        SameName(b->GetName(), "*MODEL_SPACE") || SameName(b->GetName(), "*PAPER_SPACE"))
      continue;
    // Bit 1 marks an anonymous block. The mask 29 below is 1 + 4 + 8 + 16, so it keeps this bit
    // and drops bit 2.
    const bool anonymous = (b->Flags() & 1) != 0;
    std::string name = UpperName(b->GetName());
    // The number of an anonymous block may change in writing, so "*U12" is cut to "*U". A name
    // without a leading star, or with nothing after it, counts as "*A".
    if (anonymous) name = name.size() > 1 && name[0] == '*' ? name.substr(0, 2) : "*A";
    // Flag 2 (attributes) follows the attribute definitions of the block, which is written empty.
    out.insert(name + " f" + std::to_string(b->Flags() & 29) + " '" + b->XrefPath + "'");
  }
  return out;
}

std::vector<std::string> Layouts(const TsgDXFConverter& conv) {
  std::vector<std::string> out;
  for (int i = 0; i < conv.LayoutCount(); ++i) {
    const TsgDXFLayout* l = conv.Layouts(i);
    if (!l) continue;
    const TsgPlotSettingsData& p = l->PlotSettings().Data();
    // The first layout is always called MODEL here, so its stored name plays no part. Of the plot
    // flags only bit 16 is compared.
    out.push_back((i == 0 ? std::string("MODEL") : UpperName(l->GetName())) + " '" + p.PageSetupName + "' '" +
                  p.PrinterName + "' f" + std::to_string(p.PlotLayoutFlags & 16) + " m" +
                  Num(p.UnprintableMarginLeft) + "," + Num(p.UnprintableMarginBottom) + "," +
                  Num(p.UnprintableMarginRight) + "," + Num(p.UnprintableMarginTop) + " paper" +
                  Num(p.PlotPaperWidth) + "x" + Num(p.PlotPaperHeight) + " '" + p.PaperSize + "' o" +
                  Num(p.PlotOriginX) + "," + Num(p.PlotOriginY) + " u" + std::to_string(p.PaperUnits) + " r" +
                  std::to_string(p.PlotRotation) + " t" + std::to_string(p.PlotType) + " win" +
                  Num(p.PlotWindowLowerLeftX) + "," + Num(p.PlotWindowLowerLeftY) + "," +
                  Num(p.PlotWindowUpperRightX) + "," + Num(p.PlotWindowUpperRightY) + " view'" + p.PlotViewName +
                  "' scale" + Num(p.NumeratorOfCustomPrintScale) + "/" + Num(p.DenominatorOfCustomPrintScale) +
                  " sheet'" + p.CurrentStyleSheet + "' std" + std::to_string(p.StandardScaleType) + " f" +
                  Num(p.ScaleFactor) + " img" + Num(p.PaperImageOriginX) + "," + Num(p.PaperImageOriginY));
  }
  return out;
}

std::set<std::string> MLineStyles(const TsgDXFConverter& conv) {
  std::set<std::string> out;
  for (const TsgMLineStyle* m : Items<TsgMLineStyle>(conv, msMLineStyles)) {
    std::string s = UpperName(m->GetName()) + " '" + m->Description + "' f" + std::to_string(m->Flags()) + " c" +
                    Color(m->Color) + " a" + Num(m->StartAngle) + "," + Num(m->EndAngle) + ":";
    // The elements are joined in their stored order, so a changed order counts as a difference.
    // Where the linetype is not resolved to an object, the name kept in the element is used
    // instead.
    for (const TsgMLineStyleElement& e : m->Elements)
      s += " [" + Num(e.Offset) + " c" + Color(e.Color) + " " +
           UpperName(e.LineType ? e.LineType->GetName() : std::string_view(e.LineTypeName)) + "]";
    out.insert(s);
  }
  return out;
}

// The output may hold items the writer makes for a drawing without them
// (`made`: the beginnings of their lines), and nothing else the source lacks.
template <class C>
void ExpectSame(const C& want, const C& got, const std::string& what, const fs::path& file,
                std::initializer_list<std::string_view> made = {}) {
  // "missing" gathers source lines absent from the output, "extra" the opposite. A changed
  // property therefore appears twice, as a "-" line with the old text and a "+" line with the new
  // one. Lines are looked up by value, so their order does not matter.
  std::string missing, extra;
  for (const auto& w : want)
    if (std::find(got.begin(), got.end(), w) == got.end()) missing += "\n  - " + w;
  for (const auto& g : got) {
    if (std::find(want.begin(), want.end(), g) != want.end()) continue;
    // An extra line is accepted only if it starts with one of the made prefixes and no source line
    // does. An output "STANDARD f0 ..." passes if the source has no STANDARD style; if it has one
    // with another height, the line is reported.
    bool allowed = false;
    for (const std::string_view m : made)
      if (g.rfind(m, 0) == 0 &&
          std::none_of(want.begin(), want.end(), [&](const std::string& w) { return w.rfind(m, 0) == 0; }))
        allowed = true;
    if (!allowed) extra += "\n  + " + g;
  }
  if (!missing.empty() || !extra.empty()) ADD_FAILURE() << file.filename() << ": " << what << " differ" << missing << extra;
}

std::vector<fs::path> CorpusDxfFiles() {
  std::vector<fs::path> files;
  const fs::path root = Corpus() / "dxf";
  // A missing corpus folder gives an empty list, which makes the test skip instead of fail.
  if (!fs::is_directory(root)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && e.path().extension() == ".dxf") files.push_back(e.path());
  // Directory iteration has no fixed order. Sorting keeps the choice of every seventh file, and
  // the order of the reports, the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

// Our reader keeps no layout without entities, so every layout block gets one
// point; every other block stays empty.
class TLayoutMarkers : public TsgDWGEntityEncoder {
 public:
  // The range names the first and last entity of the block, which are the same single point here.
  // It has to announce the very handle that WriteEntities uses, so both get it from Marker. A
  // block without a marker gives {0, 0}.
  std::pair<THandle, THandle> EntityRange(TsgDWGEntityObjects& o, const TsgDXFBlock& block) override {
    const THandle h = Marker(o, block);
    return {h, h};
  }
  void WriteEntities(TsgDWGEntityObjects& o, const TsgDXFBlock& block, THandle owner, std::uint8_t space) override {
    const THandle h = Marker(o, block);
    // Handle 0 means that the block has no marker, so nothing is written for it, in line with the
    // empty range.
    if (h == 0) return;
    TsgDWGExportContext context;
    context.Owner = owner;
    context.Space = space;
    TsgDWGHandleArray refs;
    // 27 is the DWG type code of a POINT. There is no model entity behind it, hence the null
    // pointer. The fields that follow form a bit stream without names, so their order is fixed:
    // position, thickness, extrusion and the angle of the X axis.
    TsgDWGBits& b = o.BeginEntity(27, h, nullptr, context, refs);
    b.Write3BD({0, 0, 0});
    b.WriteBT(0);
    b.WriteBE({0, 0, 1});
    b.WriteBD(0);
    // Closes the object begun above and passes on its handle references. It has to come after the
    // last field.
    o.Writer().EndObject(refs);
  }
  // The handles belong to one save and the keys are block addresses, so neither may be carried
  // over into another drawing.
  void Reset() override { markers_.clear(); }

 private:
  THandle Marker(TsgDWGEntityObjects& o, const TsgDXFBlock& block) {
    // Ordinary blocks get no marker, and neither does the block of layout 0, the model layout.
    // Only the other layouts receive a point.
    if (!block.IsLayoutBlock() || block.Layout() == block.Converter()->Layouts(0)) return 0;
    // operator[] adds a 0 for a block not seen before, and h refers to that entry, so the new
    // handle is stored in the map. Later calls for the same block return the same handle instead
    // of taking another.
    THandle& h = markers_[&block];
    if (h == 0) h = o.Writer().NewHandle();
    return h;
  }
  std::map<const TsgDXFBlock*, THandle> markers_;
};

TEST(DwgWriteTablesCorpus, EveryReadableDrawingKeepsItsTablesBlocksLayoutsAndStyles) {
  const std::vector<fs::path> files = CorpusDxfFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << Corpus();
  // The sanitizer build takes every seventh drawing.
  const std::size_t step = SanitizerBuild() ? 7 : 1;
  // Counts the drawings that were written and read back. The check at the end needs at least one,
  // so the test cannot pass when the reader has refused every file.
  int written = 0;
  for (std::size_t i = 0; i < files.size(); i += step) {
    const fs::path& file = files[i];
    const std::string data = ReadFile(file);
    TsgCADdxfImage source;
    try {
      source.LoadFromStream(data);
    } catch (const std::exception&) {
      continue;  // drawings our reader refuses are not written
    }
    TsgCADtoDWG writer(source);
    // Each drawing gets its own writer and marker encoder, so no handles are shared between files.
    writer.SetObjectWriter(CreateDwgObjectWriter(std::make_unique<TLayoutMarkers>()));
    std::ostringstream out;
    try {
      writer.SaveToStream(out, "drawing.dwg");
    } catch (const std::exception& e) {
      // A failed save is recorded and the loop goes on, so one run reports all drawings with
      // problems and not just the first.
      ADD_FAILURE() << file.filename() << ": " << e.what();
      continue;
    }
    // No two objects of the object map share a handle.
    std::unordered_set<THandle> handles;
    // insert returns false in second when the handle is already in the set, which marks a
    // duplicate.
    for (const TsgDWGWrittenObject& o : writer.WrittenObjects())
      EXPECT_TRUE(handles.insert(o.Handle).second) << file.filename() << ": handle " << std::hex << o.Handle << " twice";

    TsgDWGImage back;
    try {
      back.LoadFromStream(out.str());
    } catch (const std::exception& e) {
      ADD_FAILURE() << file.filename() << ": our reader refuses the output: " << e.what();
      continue;
    }
    ++written;
    // From here on a is the source and b the drawing read back; ExpectSame takes them in this
    // order, wanted first.
    const TsgDXFConverter& a = source.Converter();
    const TsgDXFConverter& b = back.Converter();
    ExpectSame(Layers(a), Layers(b), "layers", file);
    // The colon or space that ends each prefix makes it match a whole name: "BYLAYER:" does not
    // allow an extra linetype called BYLAYER2.
    ExpectSame(LineTypes(a), LineTypes(b), "linetypes", file, {"BYLAYER:", "BYBLOCK:", "CONTINUOUS:"});
    ExpectSame(TextStyles(a), TextStyles(b), "text styles", file, {"STANDARD "});
    ExpectSame(DimStyles(a), DimStyles(b), "dimension styles", file, {"STANDARD "});
    ExpectSame(Blocks(a), Blocks(b), "blocks", file);
    // A drawing without a paper layout gets "Layout1".
    ExpectSame(Layouts(a), Layouts(b), "layouts", file, {"LAYOUT1 "});
    ExpectSame(MLineStyles(a), MLineStyles(b), "multiline styles", file);
  }
  EXPECT_GT(written, 0);
}

}  // namespace
}  // namespace kestrane
