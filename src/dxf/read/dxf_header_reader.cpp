// Reader of the HEADER section: the variables the model keeps, by name.
#include <algorithm>
#include <cstdlib>

#include "dxf/read/dxf_objects.h"
#include "model/core/code_page.h"
#include "model/core/model_error.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

// How a header variable takes its value from the section's collected groups.
enum class THeadConv : std::uint8_t {
  HandSeed, BoolNonZero, BoolOne, Int, Color, AttMode, LwInt, LwCode370, Real, LtScale, Text1,
  Version, Arrow, Text2, CodePage, Text8, Text6, Text7, Point
};

// One row of the table: the variable's name with its dollar sign, and the conversion that Set
// applies to it.
struct THeadVar {
  std::string_view Name;
  THeadConv Conv;
};

// Variables not listed here are skipped. Set tells the names of one conversion apart by comparing
// them, and its last branch takes whatever is left, so a new row needs its own test there: an
// untested Real variable would be stored as FILLETRAD.
constexpr THeadVar kHeadVars[] = {
    {"$HANDSEED", THeadConv::HandSeed},  {"$DIMALT", THeadConv::BoolNonZero},
    {"$DIMALTF", THeadConv::Real},       {"$DIMAPOST", THeadConv::Text1},
    {"$DIMCLRD", THeadConv::Color},      {"$DIMCLRE", THeadConv::Color},
    {"$DIMCLRT", THeadConv::Color},      {"$DIMEXE", THeadConv::Real},
    {"$DIMEXO", THeadConv::Real},        {"$DIMGAP", THeadConv::Real},
    {"$DIMLFAC", THeadConv::Real},       {"$DIMPOST", THeadConv::Text1},
    {"$MEASUREMENT", THeadConv::BoolNonZero}, {"$UCSORG", THeadConv::Point},
    {"$UCSXDIR", THeadConv::Point},      {"$UCSYDIR", THeadConv::Point},
    {"$DWGCODEPAGE", THeadConv::CodePage}, {"$PDMODE", THeadConv::Int},
    {"$TILEMODE", THeadConv::Int},       {"$LTSCALE", THeadConv::LtScale},
    {"$DIMASZ", THeadConv::Real},        {"$DIMSCALE", THeadConv::Real},
    {"$DIMSTYLE", THeadConv::Text2},     {"$PDSIZE", THeadConv::Real},
    {"$ACADVER", THeadConv::Version},    {"$CECOLOR", THeadConv::Color},
    {"$CLAYER", THeadConv::Text8},       {"$CELTYPE", THeadConv::Text6},
    {"$CELTSCALE", THeadConv::Real},     {"$CELWEIGHT", THeadConv::LwCode370},
    {"$DIMDEC", THeadConv::Int},         {"$DIMTAD", THeadConv::Int},
    {"$DIMTIH", THeadConv::BoolOne},     {"$DIMTIX", THeadConv::Int},
    {"$DIMTOH", THeadConv::BoolOne},     {"$DIMBLK", THeadConv::Arrow},
    {"$DIMBLK1", THeadConv::Arrow},      {"$DIMBLK2", THeadConv::Arrow},
    {"$DIMLDRBLK", THeadConv::Arrow},    {"$DIMTXT", THeadConv::Real},
    {"$TEXTSIZE", THeadConv::Real},      {"$FILLETRAD", THeadConv::Real},
    {"$INSUNITS", THeadConv::Int},       {"$DIMTXSTY", THeadConv::Text7},
    {"$TEXTSTYLE", THeadConv::Text7},    {"$EXTMIN", THeadConv::Point},
    {"$EXTMAX", THeadConv::Point},       {"$INSBASE", THeadConv::Point},
    {"$ATTMODE", THeadConv::AttMode},    {"$DIMSE1", THeadConv::BoolOne},
    {"$DIMSE2", THeadConv::BoolOne},     {"$DIMSD1", THeadConv::BoolOne},
    {"$DIMSD2", THeadConv::BoolOne},     {"$DIMLWD", THeadConv::LwInt},
    {"$DIMLWE", THeadConv::LwInt},       {"$DIMSAH", THeadConv::BoolOne}};

// The whole section is read as one entity: its variables arrive as groups through TakeCode, gather
// in a working copy and reach the converter in Apply.
class TdxfHeader : public TdxfEntity {
 public:
  TdxfHeader() { HasChildren = true; }
  bool IsTerminator(const TdxfObject& child) const override {
    return child.Terminates == TdxfTerminator::EndSec;
  }
  // Reading goes on until a child ends the section. Running out of data first is an error, not a
  // silent end.
  void ReadChildren(TdxfLoader& l) override {
    while (!l.R.IsEndOfData())
      if (ReadChild(l, TrimDxfValue(l.R.GetString()))) return;
    throw EsgError("the data ends inside section HEADER (no ENDSEC)");
  }
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    // The copy starts from the converter's present values, so variables the file does not name
    // keep them. It is made at the first group because the constructor has no loader.
    if (started_ == false) {
      vars_ = l.Conv.HeadVarStruct;
      started_ = true;
    }
    // A 9 names the variable whose values follow. The old row is cleared first, so the values of
    // an unlisted variable cannot overwrite the one before it.
    if (r.Code == 9) {
      current_ = nullptr;
      const std::string_view name = TrimDxfValue(r.GetString());
      for (const THeadVar& v : kHeadVars)
        if (SameName(v.Name, name)) current_ = &v;
      return;
    }
    // The base stores the value first, as Set reads it from the collected fields. Set runs after
    // every group, so a point is copied again with each coordinate and is complete after its last
    // one.
    TdxfEntity::TakeCode(l);
    if (current_) Set(l, *current_, r.Code);
  }
  void Apply(TdxfLoader& l) override {
    // If the section held no groups, vars_ was never filled from the converter and must not
    // replace its values.
    if (started_) l.Conv.HeadVarStruct = vars_;
  }

 private:
  void Set(TdxfLoader& l, const THeadVar& v, int code) {
    TsgHeadVarStruct& h = vars_;
    TsgDimStyle& d = h.DimProps;
    const std::string_view n = v.Name;
    // Group 70 is kept in slot 10 of Ints and group 40 in slot 0 of Reals.
    const std::int32_t i70 = Ints[10];
    const double r40 = Reals[0];
    switch (v.Conv) {
      // The largest handle only grows: a seed below the present maximum changes nothing.
      case THeadConv::HandSeed:
        if (code == 5) l.Conv.SetMaxHandle(std::max(l.Conv.MaxHandle(), Handle));
        return;
      case THeadConv::BoolNonZero:
        if (n == "$DIMALT") d.DimAlt = i70 != 0;
        else h.Measurement = i70 != 0;
        return;
      // Only exactly 1 counts as true here, so 2 gives false, while BoolNonZero takes it as true.
      case THeadConv::BoolOne: {
        const bool b = i70 == 1;
        if (n == "$DIMTIH") d.DimTih = b;
        else if (n == "$DIMTOH") d.DimToh = b;
        else if (n == "$DIMSE1") d.DimSE1 = b;
        else if (n == "$DIMSE2") d.DimSE2 = b;
        else if (n == "$DIMSD1") d.DimSD1 = b;
        else if (n == "$DIMSD2") d.DimSD2 = b;
        else d.DimSah = b;
        return;
      }
      case THeadConv::Int:
        if (n == "$DIMDEC") d.DimDec = i70;
        else if (n == "$DIMTAD") d.DimTad = i70;
        else if (n == "$DIMTIX") d.DimTix = i70;
        else if (n == "$PDMODE") h.PDMODE = i70;
        else if (n == "$TILEMODE") h.TileMode = i70;
        else h.InsUnits = i70;
        return;
      // The current colour comes from the entity colour field, the dimension colours from group
      // 70.
      case THeadConv::Color:
        if (n == "$CECOLOR") h.CEColor = ColorFromIndex(Color);
        else if (n == "$DIMCLRD") d.DimClrD = ColorFromIndex(i70);
        else if (n == "$DIMCLRE") d.DimClrE = ColorFromIndex(i70);
        else d.DimClrT = ColorFromIndex(i70);
        return;
      // 0 and 1 are kept and anything else becomes 2, so 3 and -1 both give 2.
      case THeadConv::AttMode: h.AttributeMode = i70 == 0 || i70 == 1 ? i70 : 2; return;
      case THeadConv::LwInt:
        (n == "$DIMLWD" ? d.DimLwD : d.DimLwE) = LineWeightFromHundredths(i70);
        return;
      case THeadConv::LwCode370: h.CELWeight = LineWeightFromHundredths(LineWeight); return;
      case THeadConv::Real:
        if (n == "$DIMALTF") d.DimAltF = r40;
        else if (n == "$DIMEXE") d.DimExe = r40;
        else if (n == "$DIMEXO") d.DimExo = r40;
        else if (n == "$DIMGAP") d.DimGap = r40;
        else if (n == "$DIMLFAC") d.DimLFac = r40;
        else if (n == "$DIMASZ") d.DimAsz = r40;
        else if (n == "$DIMSCALE") d.DimScale = r40;
        else if (n == "$PDSIZE") h.PDSIZE = r40;
        else if (n == "$CELTSCALE") h.CELTScale = r40;
        else if (n == "$DIMTXT") d.DimTxt = r40;
        else if (n == "$TEXTSIZE") h.TextSize = r40;
        else h.FILLETRAD = r40;
        return;
      // A scale of 0 is stored as 1.0; other values, negative ones too, stay as given.
      case THeadConv::LtScale: h.LTScale = r40 == 0 ? 1.0 : r40; return;
      case THeadConv::Text1:
        (n == "$DIMAPOST" ? d.DimAPost : d.DimPost) = std::string(Texts[1]);
        return;
      // The version text and the UTF-8 switch go to the loader at once, so they hold for the rest
      // of the header, while ACADVer waits in the working copy until Apply. A result other than
      // the two tested leaves the version as it was.
      case THeadConv::Version: {
        if (code != 1) return;
        l.VersionText = std::string(TrimDxfValue(Texts[1]));
        TsgCADFileVersion ver = h.ACADVer;
        const int res = l.Conv.VersionFromText(l.VersionText, ver);
        // Versions newer than the newest known one are read in its form.
        if (res == vtOk) h.ACADVer = ver;
        else if (res == vtUnknown) h.ACADVer = acR2013;
        // From 2007 on the file's texts are UTF-8 whatever its code page.
        l.Utf8Texts = h.ACADVer >= acR2007;
        return;
      }
      case THeadConv::Arrow: {
        const auto kind = static_cast<std::uint8_t>(ArrowTypeFromName(TrimDxfValue(Texts[1]), datClosedFilled));
        if (n == "$DIMBLK") d.DimBlk = kind;
        else if (n == "$DIMBLK1") d.DimBlk1 = kind;
        else if (n == "$DIMBLK2") d.DimBlk2 = kind;
        else d.DimLdrBlk = kind;
        return;
      }
      case THeadConv::Text2: h.DimStyle = std::string(TrimDxfValue(Texts[2])); return;
      // An empty name keeps the present code page. A given one is set in the loader too, without
      // waiting for Apply.
      case THeadConv::CodePage:
        if (code == 3 && !TrimDxfValue(Texts[3]).empty()) {
          h.CodePage = CodePageFromName(TrimDxfValue(Texts[3]));
          l.CodePage = h.CodePage;
        }
        return;
      case THeadConv::Text8: h.CLayer = std::string(Texts[8]); return;
      case THeadConv::Text6: h.CELType = std::string(Texts[6]); return;
      case THeadConv::Text7:
        (n == "$DIMTXSTY" ? h.DIMTXSTY : h.TextStyle) = std::string(Texts[7]);
        return;
      // The name picks the target, with $INSBASE as the last case.
      case THeadConv::Point: {
        TFPoint& p = n == "$UCSORG" ? h.UCSORG : n == "$UCSXDIR" ? h.UCSXDir : n == "$UCSYDIR" ? h.UCSYDir
                   : n == "$EXTMIN" ? h.EXTMIN : n == "$EXTMAX" ? h.ExtMax : h.InsBase;
        p = Points[0];
        return;
      }
    }
  }

  // Working copy of the header variables; its values count for the converter only after Apply.
  TsgHeadVarStruct vars_;
  // Row of kHeadVars for the variable being read, or null before the first 9 and after an unlisted
  // name.
  const THeadVar* current_ = nullptr;
  bool started_ = false;
};

}  // namespace

std::unique_ptr<TdxfObject> CreateHeaderReader() { return std::make_unique<TdxfHeader>(); }

}  // namespace kestrane
