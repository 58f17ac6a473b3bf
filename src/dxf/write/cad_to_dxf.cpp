// The DXF writer: output primitives, HEADER, CLASSES and TABLES, and the end of file.
#include "dxf/write/cad_to_dxf.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstring>

#include "dxf/write/dxf_writer_output.h"
#include "model/tables/block.h"
#include "model/core/cad_image.h"
#include "model/core/code_page.h"
#include "model/core/converter.h"
#include "model/objects/dictionary.h"
#include "model/core/group.h"
#include "model/core/header_vars.h"
#include "model/core/model_error.h"
#include "model/tables/table_records.h"
#include "model/core/text_encoding.h"

namespace kestrane {

namespace {

// Writes a drawing as DXF text, each value as a group code line followed by a value line.
// WriteToStream sets the code page and output buffer, then runs the sections in file order; the
// small Write methods below it format the groups and leave out what the target version does not
// have. HandleOf gives the handles, so a record and the references to it agree whichever is
// written first. PrepareExport has to clear the handle state before a run, and the handle seed is
// filled in last, when the handles in use are known. Problems are counted on the way and reported
// as warnings at the end.
constexpr std::string_view kLibraryComment = "Kestrane DXF writer";
// Fifteen spaces and "0": overwritten by the 16-digit seed at the end.
constexpr std::string_view kSeedPlaceholder = "               0";

// $ACADVER of a version. R11 and R12 share AC1009, and R13 files say AC1012:
// readers map no other texts to those releases.
std::string AcadVerText(TsgCADFileVersion version) {
  switch (version) {
    case acR11:
    case acR12: return "AC1009";
    case acR13: return "AC1012";
    default: return VersionToText(version);
  }
}

// Line weights DXF accepts, in hundredths of a millimetre. LineWeightCode keeps the last entry
// that fits, so the order has to stay ascending.
constexpr std::array<int, 24> kStandardWeights{0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                               53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

// A "|" in a name marks a record that depends on an external reference, and the bits 16, 32 and 64
// are made to agree with it. Flags 1 on "plan|wall" become 113, while flags 65 on "wall" go back
// to 1.
int RecordFlags(int flags, std::string_view name) {
  constexpr int kXrefBits = 16 | 32 | 64;
  return name.find('|') != std::string_view::npos ? (flags | kXrefBits) : (flags & ~kXrefBits);
}

std::string ArrowName(std::uint8_t kind) {
  // The closed filled arrow is the default and has no block name. Kinds past the end of the list
  // also give an empty name, before the cast can make an invalid enum value of them.
  if (kind == datClosedFilled || kind >= kArrowTypeCount) return {};
  return std::string(ArrowTypeName(static_cast<TsgDimArrowType>(kind)));
}

template <typename T>
T* TableItem(const TsgDXFGroup* table, int i) {
  // Gives null for a missing table and for an item of another type, so callers test just the
  // result.
  return table ? dynamic_cast<T*>(table->Items(i)) : nullptr;
}

}  // namespace

TsgCADtoDXF::TsgCADtoDXF(TsgCADImage& image) : TsgCADDirectExport(image) {}

TsgCADtoDXF::~TsgCADtoDXF() = default;

// Names that contain "sgDim" get the "*" of anonymous blocks: "sgDim7" becomes "*sgDim7". A name
// that already starts with "*" is unchanged, so a second call does no harm.
std::string TsgCADtoDXF::ExportBlockName(std::string_view name) const {
  if (name.find("sgDim") != std::string_view::npos && (name.empty() || name.front() != '*'))
    return "*" + std::string(name);
  return std::string(name);
}

// Turns millimetres into a weight DXF accepts, going down to the nearest listed one: 0.27 gives 27
// and then 25, and 0.03 gives 0. Values that are not finite become -3, the default weight, since
// lround has no defined result for them.
int TsgCADtoDXF::LineWeightCode(double weight) const {
  if (!std::isfinite(weight)) return -3;
  // Negative weights are codes, not widths (-1 by layer, -2 by block, -3 default), and pass
  // through unscaled.
  if (weight <= 0) return static_cast<int>(std::lround(weight));
  // Rounding matters here: a product that falls a hair under a listed weight would, if truncated,
  // drop to the next lower one.
  const long hundredths = std::lround(weight * 100);
  if (hundredths >= 211) return 211;
  int code = 0;
  for (int w : kStandardWeights)
    if (w <= hundredths) code = w;
  return code;
}

// Clears what an earlier export left behind. Old claims would force new handles on objects that
// could keep their own, and newHandles_ is keyed by object addresses that may since have been
// reused.
void TsgCADtoDXF::PrepareExport() {
  TsgCADDirectExport::PrepareExport();
  usedHandles_.Clear();
  newHandles_.clear();
  hasSeed_ = false;
  paperSpace_ = false;
  overallViewport_ = false;
  badNumbers_ = 0;
  mlineStyleHandle_ = 0;
  imageDefs_.clear();
}

// ---- output primitives

void TsgCADtoDXF::WriteCode(int code) { out_->Code(code); }

// Writes the value without its line end, in three steps: conversion to UTF-8 where needed, a bulk
// copy of the start that needs no change, then the remainder byte by byte. "A", LF, "B" comes out
// as "A^JB"; with caretForCaret, "x^2" comes out as "x^ 2".
void TsgCADtoDXF::AppendText(std::string_view text, bool caretForCaret) {
  std::string_view value = text;
  // The view then points into textScratch_, so it holds only until that buffer is changed again.
  // Reusing the member saves an allocation for each text.
  if (utf8_ && !IsPlainAscii(text)) {
    textScratch_.clear();
    AppendCodePageToUtf8(textScratch_, text, codePage_);
    value = textScratch_;
  }
  // A raw CR or LF would end the value: control characters take the caret form
  // ("^J"), and a caret that could be mistaken for one is written as "^ ".
  std::size_t plain = 0;
  while (plain < value.size()) {
    const auto c = static_cast<unsigned char>(value[plain]);
    if (c < 0x20 || (caretForCaret && c == '^')) break;
    ++plain;
  }
  out_->Raw(value.substr(0, plain));
  for (const char ch : value.substr(plain)) {
    const auto c = static_cast<unsigned char>(ch);
    // Two bytes are the most one character can take; Advance then counts just those used.
    char* p = out_->Reserve(2);
    if (c < 0x20) {
      p[0] = '^';
      // Adding 0x40 gives the letter of the caret form: a tab, 9, becomes 0x49, "I".
      p[1] = static_cast<char>(c + 0x40);
      p += 2;
    } else if (caretForCaret && c == '^') {
      p[0] = '^';
      p[1] = ' ';
      p += 2;
    } else {
      *p++ = ch;
    }
    out_->Advance(p);
  }
}

// For names and other values in which a caret stands for itself; WriteTextValue is the variant
// that escapes carets.
void TsgCADtoDXF::WriteString(int code, std::string_view text) {
  // Short values that need no change go in with their code line at once:
  // no control characters, and plain ASCII when the output is UTF-8.
  if (text.size() <= 256) {
    // In UTF-8 output a backslash also leaves the short path, so that AppendText decides through
    // IsPlainAscii whether the text needs converting.
    bool plain = true;
    for (const char ch : text) {
      const auto c = static_cast<unsigned char>(ch);
      if (c < 0x20 || (utf8_ && (c >= 0x80 || c == '\\'))) {
        plain = false;
        break;
      }
    }
    if (plain) {
      // Room for the code line, up to 256 bytes of text and CR LF. Raising the size limit above
      // means raising this 258 too.
      char* p = TDxfOutput::PutCode(out_->Reserve(TDxfOutput::kMaxCodeLength + 258), code);
      // An empty view may have no data pointer at all, which memcpy must not get.
      if (!text.empty()) std::memcpy(p, text.data(), text.size());
      p += text.size();
      p[0] = '\r';
      p[1] = '\n';
      out_->Advance(p + 2);
      return;
    }
  }
  out_->Code(code);
  AppendText(text, false);
  out_->EndLine();
}

// A literal caret is written as "^ " here, so a text holding "^J" is not read back as a line feed.
void TsgCADtoDXF::WriteTextValue(int code, std::string_view text) {
  out_->Code(code);
  AppendText(text, true);
  out_->EndLine();
}

// Twenty characters hold the longest value, the sign and 19 digits of the smallest 64-bit integer,
// so to_chars cannot run out of room.
void TsgCADtoDXF::WriteInt(int code, std::int64_t value) {
  char* p = TDxfOutput::PutCode(out_->Reserve(TDxfOutput::kMaxCodeLength + 24), code);
  p = std::to_chars(p, p + 20, value).ptr;
  p[0] = '\r';
  p[1] = '\n';
  out_->Advance(p + 2);
}

// A value that is not finite is counted instead of stopping the export; WriteToStream reports the
// total once.
void TsgCADtoDXF::WriteFloat(int code, double value) {
  char* p = TDxfOutput::PutCode(out_->Reserve(TDxfOutput::kMaxCodeLength + kMaxDxfRealLength + 2),
                                code);
  bool finite = true;
  p += FormatDxfReal(p, value, finite);
  if (!finite) ++badNumbers_;
  p[0] = '\r';
  p[1] = '\n';
  out_->Advance(p + 2);
}

// The 18 bytes are the 16 hex digits of a full 64-bit handle and CR LF.
void TsgCADtoDXF::WriteHandle(int code, THandle handle) {
  char* p = TDxfOutput::PutCode(out_->Reserve(TDxfOutput::kMaxCodeLength + 18), code);
  p += FormatDxfHandle(p, handle);
  p[0] = '\r';
  p[1] = '\n';
  out_->Advance(p + 2);
}

void TsgCADtoDXF::WritePoint2(int code, const TFPoint& p) {
  WriteFloat(code, p.X);
  WriteFloat(code + 10, p.Y);
}

// Y and Z take the X code plus 10 and 20, so code 210 gives 210, 220 and 230.
void TsgCADtoDXF::WritePoint3(int code, const TFPoint& p) {
  WriteFloat(code, p.X);
  WriteFloat(code + 10, p.Y);
  WriteFloat(code + 20, p.Z);
}

// The default direction is left out, as readers assume it when the groups are absent.
void TsgCADtoDXF::WriteExtrusion(const TFPoint& direction) {
  if (direction != cnstExtrusion) WritePoint3(210, direction);
}

// Subclass markers begin with R13, so callers need no version test of their own. The short path
// copies the name unchecked: it must be plain ASCII without control characters.
void TsgCADtoDXF::WriteSubclass(std::string_view name) {
  if (Version() < acR13) return;
  if (name.size() > 200) {
    WriteString(100, "AcDb" + std::string(name));
    return;
  }
  // The 206 bytes are "AcDb", a name of at most 200 and CR LF, which is why longer names went
  // through WriteString above.
  char* p = TDxfOutput::PutCode(out_->Reserve(TDxfOutput::kMaxCodeLength + 206), 100);
  std::memcpy(p, "AcDb", 4);
  std::memcpy(p + 4, name.data(), name.size());
  p += 4 + name.size();
  p[0] = '\r';
  p[1] = '\n';
  out_->Advance(p + 2);
}

// Gives an object the same handle on each call within an export, so references may be written
// before or after the object itself. The first object to claim a handle keeps it: if two carry 2A,
// the second gets a new one, remembered in newHandles_. Null stands for a record without a model
// object and gets a fresh handle on each call, so nothing can refer to it later through this
// method.
THandle TsgCADtoDXF::HandleOf(const TsgDXFEntity* object) {
  bool claimed = false;
  if (!object) {
    // A new handle may match one already claimed by an object of the drawing, so claimed ones are
    // skipped.
    THandle h = NewHandle();
    while (usedHandles_.Contains(h)) h = NewHandle();
    usedHandles_.Claim(h, nullptr, claimed);
    return h;
  }
  if (const THandle own = object->Handle(); own != 0) {
    // Claim returns the holder of the handle: this object on its first and on later calls, another
    // one when the handle is a duplicate.
    if (usedHandles_.Claim(own, object, claimed) == object) return own;
  }
  // No handle, or one that another written object already has.
  if (const auto it = newHandles_.find(object); it != newHandles_.end()) return it->second;
  THandle h = NewHandle();
  while (usedHandles_.Contains(h)) h = NewHandle();
  usedHandles_.Claim(h, object, claimed);
  newHandles_.emplace(object, h);
  return h;
}

// The owner reference needs R2000 or later and a nonzero owner; 0 means that none is written.
void TsgCADtoDXF::WriteObjectHandle(const TsgDXFEntity* object, int code, THandle owner) {
  if (Version() < acR13) return;
  WriteHandle(code, HandleOf(object));
  if (Version() >= acR2000 && owner != 0) WriteHandle(330, owner);
}

// By-layer is the default and writes nothing. A true colour writes its nearest index first, so
// versions before R2000, which get no 420, still show a close colour. The sign is -1 for layers
// that are off: index 3 is then written as -3.
void TsgCADtoDXF::WriteColor(const TsgColorCAD& color, int sign) {
  if (color.Kind == TsgColorCAD::ckTrue) {
    WriteInt(62, sign * NearestColorIndex(color));
    if (Version() >= acR2000) WriteInt(420, TrueColorToRGB(color));
  } else if (color.Value != clByLayer) {
    WriteInt(62, sign * color.Value);
  }
}

void TsgCADtoDXF::WriteLineWeight(double weight) {
  if (weight != fLineWeightByLayer && Version() >= acR2000) WriteInt(370, LineWeightCode(weight));
}

void TsgCADtoDXF::WriteName(int code, std::string_view name) {
  if (IsCleanName(name))
    WriteString(code, name);  // most names: no copy per entity
  else
    WriteString(code, CleanName(name));
}

// Without a line type no group is written, which readers take as by layer.
void TsgCADtoDXF::WriteLineTypeName(const TsgDXFEntity& entity) {
  if (const TsgDXFLineType* lt = entity.LineType()) WriteString(6, CleanName(lt->GetName()));
}

void TsgCADtoDXF::WriteSectionStart(std::string_view name) {
  WriteString(0, "SECTION");
  WriteString(2, name);
}

void TsgCADtoDXF::WriteSectionEnd() { WriteString(0, "ENDSEC"); }

void TsgCADtoDXF::WriteTableStart(const TsgDXFEntity* table, std::string_view name) {
  WriteString(0, "TABLE");
  WriteString(2, name);
  WriteObjectHandle(table, 5, 0);
  WriteSubclass("SymbolTable");
}

void TsgCADtoDXF::WriteTableEnd() { WriteString(0, "ENDTAB"); }

// Writes the common head of a table record in the order readers expect: handle, both subclass
// markers, name, flags. The second marker is built from the argument: "Layer" gives
// "AcDbLayerTableRecord". Negative flags leave group 70 out. Dimension styles pass 105 as the
// handle code because 5 is an arrow block name in them.
void TsgCADtoDXF::WriteTableRecordStart(const TsgDXFEntity* record, std::string_view kind,
                                        int flags, int handleCode, std::string_view name,
                                        std::string_view subclass) {
  WriteString(0, kind);
  WriteObjectHandle(record, handleCode, 0);
  WriteSubclass("SymbolTableRecord");
  WriteSubclass(std::string(subclass) + "TableRecord");
  WriteString(2, name);
  if (flags >= 0) WriteInt(70, flags);
}

// ---- the file

void TsgCADtoDXF::WriteToStream(std::ostream& stream) {
  TsgDXFConverter& conv = Converter();
  // Both are needed before the first string goes out: AppendText converts from this code page, and
  // from R2007 on the file is UTF-8.
  codePage_ = EffectiveCodePage(conv.HeadVarStruct.CodePage);
  utf8_ = Version() >= acR2007;
  out_ = std::make_unique<TDxfOutput>(stream);
  unwritten_.clear();
  leftOut_.clear();
  // Drops the output object on each way out, an exception included, so that out_ does not outlive
  // its use of the caller's stream.
  struct Release {
    std::unique_ptr<TDxfOutput>& out;
    ~Release() { out.reset(); }
  } release{out_};
  DoProgress(0, 0);
  WriteHeader();
  DoProgress(1, 1);
  WriteClasses();
  WriteTables();
  DoProgress(1, 9);
  WriteBlocks();
  DoProgress(1, 34);
  WriteEntities();
  DoProgress(1, 99);
  if (Version() >= acR13) WriteObjects();  // older files have no OBJECTS section
  WriteString(0, "EOF");
  // The seed has to lie outside the handles in use, which is known only now that the sections are
  // written. It replaces the placeholder in place and therefore must have exactly its 16
  // characters.
  if (hasSeed_) {
    THandle seed = NewHandle();
    while (usedHandles_.Contains(seed)) seed = NewHandle();
    // Sixteen digits and the terminating zero of snprintf, which is not patched in. A seed of 1A3
    // becomes 00000000000001A3.
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(seed));
    out_->Patch(seedPosition_, std::string_view(text, 16));
  }
  out_->Flush();
  if (badNumbers_ > 0)
    AddWarning("Values that are not numbers were written as 0: " + std::to_string(badNumbers_));
  // Keys are the DXF name, then the reason in brackets when there is one.
  for (const auto& [key, count] : unwritten_) {
    // A key "X (reason)" with count 4 reads "X entities are not written (reason): 4". Without a
    // bracket, substr takes the whole key and no reason is added.
    const std::size_t reason = key.find(" (");
    AddWarning(key.substr(0, reason) + " entities are not written" +
               (reason == std::string::npos ? std::string() : key.substr(reason)) + ": " +
               std::to_string(count));
  }
  for (const auto& [type, count] : leftOut_)
    AddWarning(type + " entities are not written in " + ReleaseLabel(Version()) + " DXF: " +
               std::to_string(count));
  DoProgress(2, 100);
}

// Writes the header variables and, from R13 on, reserves the place of the handle seed. It sets
// seedPosition_ and hasSeed_, which WriteToStream uses after the last section.
void TsgCADtoDXF::WriteHeader() {
  const TsgDXFConverter& conv = Converter();
  const TsgHeadVarStruct& h = conv.HeadVarStruct;
  const TsgDimStyle& d = h.DimProps;
  if (WriteComments) {
    WriteString(999, kLibraryComment);
    WriteString(999, "");  // the source's comment line: none is kept
  }
  WriteSectionStart("HEADER");
  // A variable is a group 9 with its name, followed by its value, so each call needs its value
  // groups straight after it.
  auto var = [this](std::string_view name) { WriteString(9, name); };
  var("$ACADVER");
  WriteString(1, AcadVerText(Version()));
  var("$DWGCODEPAGE");
  WriteString(3, CodePageName(codePage_));
  // By-layer and true colours are left out: the variable is written here as an index alone.
  if (h.CEColor.Kind != TsgColorCAD::ckTrue && h.CEColor.Value != clByLayer) {
    var("$CECOLOR");
    WriteInt(62, h.CEColor.Value);
  }
  var("$CLAYER");
  WriteString(8, h.CLayer);
  var("$CELTYPE");
  WriteString(6, h.CELType);
  var("$CELTSCALE");
  WriteFloat(40, h.CELTScale);
  var("$CELWEIGHT");
  WriteInt(370, LineWeightCode(h.CELWeight));
  var("$DIMALT");
  WriteInt(70, d.DimAlt ? 1 : 0);
  var("$DIMALTF");
  WriteFloat(40, d.DimAltF);
  var("$DIMAPOST");
  WriteString(1, d.DimAPost);
  var("$DIMSCALE");
  WriteFloat(40, d.DimScale);
  var("$DIMASZ");
  WriteFloat(40, d.DimAsz);
  var("$DIMCLRD");
  WriteInt(70, NearestColorIndex(d.DimClrD));
  var("$DIMCLRE");
  WriteInt(70, NearestColorIndex(d.DimClrE));
  var("$DIMCLRT");
  WriteInt(70, NearestColorIndex(d.DimClrT));
  var("$DIMEXE");
  WriteFloat(40, d.DimExe);
  var("$DIMEXO");
  WriteFloat(40, d.DimExo);
  var("$DIMGAP");
  WriteFloat(40, d.DimGap);
  var("$DIMLFAC");
  WriteFloat(40, d.DimLFac);
  var("$DIMDEC");
  WriteInt(70, d.DimDec);
  var("$DIMTAD");
  WriteInt(70, d.DimTad);
  var("$DIMCEN");
  WriteFloat(40, d.DimCen);
  // These share one form, a 0 or 1 in group 70, so a loop writes them.
  const std::pair<std::string_view, int> flags[] = {
      {"$DIMTIH", d.DimTih}, {"$DIMTIX", d.DimTix}, {"$DIMTOH", d.DimToh}, {"$DIMSE1", d.DimSE1},
      {"$DIMSE2", d.DimSE2}, {"$DIMSD1", d.DimSD1}, {"$DIMSD2", d.DimSD2}};
  for (const auto& [name, value] : flags) {
    var(name);
    WriteInt(70, value);
  }
  var("$DIMLWD");
  WriteInt(70, LineWeightCode(d.DimLwD));
  var("$DIMLWE");
  WriteInt(70, LineWeightCode(d.DimLwE));
  var("$DIMPOST");
  WriteString(1, d.DimPost);
  var("$DIMSAH");
  WriteInt(70, d.DimSah ? 1 : 0);
  // One arrow for both ends goes in $DIMBLK, two different ones in $DIMBLK1/2.
  const bool same = d.DimBlk1 == d.DimBlk2;
  var("$DIMBLK");
  WriteString(1, same ? ArrowName(d.DimBlk) : std::string());
  var("$DIMBLK1");
  WriteString(1, same ? std::string() : ArrowName(d.DimBlk1));
  var("$DIMBLK2");
  WriteString(1, same ? std::string() : ArrowName(d.DimBlk2));
  var("$DIMLDRBLK");
  WriteString(1, ArrowName(d.DimLdrBlk));
  var("$DIMSTYLE");
  WriteString(2, h.DimStyle);
  var("$DIMTXT");
  WriteFloat(40, d.DimTxt);
  var("$DIMTXSTY");
  // Cleaned in the same way as in WriteStyleTable; otherwise the variable could name a style that
  // the table lists under another spelling.
  WriteString(7, CleanName(h.DIMTXSTY));
  var("$TEXTSIZE");
  WriteFloat(40, h.TextSize);
  var("$TEXTSTYLE");
  WriteString(7, CleanName(h.TextStyle));
  if (Version() >= acR13) {
    var("$HANDSEED");
    WriteCode(5);
    // Taken after the code line and before the placeholder, so that it points at the first of the
    // 16 characters to be replaced.
    seedPosition_ = out_->Position();
    hasSeed_ = true;
    out_->Raw(kSeedPlaceholder);
    out_->EndLine();
  }
  var("$FILLETRAD");
  WriteFloat(40, h.FILLETRAD);
  var("$INSUNITS");
  WriteInt(70, h.InsUnits);
  var("$EXTMIN");
  WritePoint3(10, h.EXTMIN);
  var("$EXTMAX");
  WritePoint3(10, h.ExtMax);
  var("$LIMMIN");
  WritePoint2(10, h.EXTMIN);
  var("$LIMMAX");
  WritePoint2(10, h.ExtMax);
  var("$LTSCALE");
  WriteFloat(40, h.LTScale);
  var("$MEASUREMENT");
  WriteInt(70, h.Measurement);
  var("$ATTMODE");
  WriteInt(70, h.AttributeMode);
  var("$PDMODE");
  WriteInt(70, h.PDMODE);
  var("$PDSIZE");
  WriteFloat(40, h.PDSIZE);
  if (conv.LayoutCount() > 2) {
    if (TsgDXFLayout* layout = conv.Layouts(1)) {
      TFRect box = layout->Extents();
      // An empty box has no usable corners, so the paper limits become zeros.
      if (box.IsEmpty()) box = TFRect{{0, 0, 0}, {0, 0, 0}};
      var("$PLIMMIN");
      WritePoint2(10, box.TopLeft);
      var("$PLIMMAX");
      WritePoint2(10, box.BottomRight);
    }
  }
  var("$TILEMODE");
  const TsgDXFLayout* current = Image().CurrentLayout();
  // 1 means that model space is shown: the current layout is the first one, or there is none.
  WriteInt(70, !current || current == conv.Layouts(0) ? 1 : 0);
  var("$UCSORG");
  WritePoint3(10, h.UCSORG);
  var("$UCSXDIR");
  WritePoint3(10, h.UCSXDir);
  var("$UCSYDIR");
  WritePoint3(10, h.UCSYDir);
  var("$INSBASE");
  WritePoint3(10, h.InsBase);
  WriteSectionEnd();
}

// Declares the object types that are not built into the format, so readers can recognise their
// records. Rows appear by version, and two of them only when the drawing has table styles.
void TsgCADtoDXF::WriteClasses() {
  if (Version() < acR13) return;
  // A row without the last two values applies from R13 on and to every drawing.
  struct ClassRow {
    std::string_view dxfName, className, application;
    int proxyFlags, entity;
    TsgCADFileVersion from = acR13;
    bool tableStyles = false;  // only when the drawing has table styles
  };
  // Class names stand without their "AcDb", which is added on writing. The inner quotes of some
  // application names are part of the written text.
  static constexpr ClassRow kClasses[] = {
      {"IMAGE", "RasterImage", "ISM", 2175, 1},
      {"IMAGEDEF", "RasterImageDef", "ISM", 0, 0},
      {"WIPEOUT", "Wipeout", "\"WipeOut\"", 2175, 1},
      {"WIPEOUTVARIABLES", "WipeoutVariables", "\"WipeOut\"", 0, 0},
      {"MPOLYGON", "MPolygon", "\"AcMPolygonObj15\"", 3071, 1},
      {"TABLESTYLE", "TableStyle", "ObjectDBX Classes", 2047, 0, acR2000, true},
      {"ACAD_TABLE", "Table", "ObjectDBX Classes", 1025, 1, acR2004, true},
      {"MULTILEADER", "MLeader", "ACDB_MLEADER_CLASS", 1025, 1, acR2000},
      {"MLEADERSTYLE", "MLeaderStyle", "ACDB_MLEADERSTYLE_CLASS", 4095, 0, acR2000},
      {"ARC_DIMENSION", "ArcDimension", "ObjectDBX Classes", 1025, 1, acR2000},
      {"LARGE_RADIAL_DIMENSION", "RadialDimensionLarge", "ObjectDBX Classes", 1025, 1, acR2000},
      {"MESH", "SubDMesh", "ObjectDBX Classes", 0, 1, acR2000},
      {"PDFUNDERLAY", "PdfReference", "ObjectDBX Classes", 4095, 1, acR2000},
      {"DWFUNDERLAY", "DwfReference", "ObjectDBX Classes", 1153, 1, acR2000},
      {"DGNUNDERLAY", "DgnReference", "ObjectDBX Classes", 1153, 1, acR2000},
      {"PDFDEFINITION", "PdfDefinition", "ObjectDBX Classes", 1153, 0, acR2000},
      {"DWFDEFINITION", "DwfDefinition", "ObjectDBX Classes", 1153, 0, acR2000},
      {"DGNDEFINITION", "DgnDefinition", "ObjectDBX Classes", 1153, 0, acR2000},
      {"LIGHT", "Light", "SCENEOE", 1025, 1, acR2000},
      {"SECTIONOBJECT", "Section", "ObjectDBX Classes", 1025, 1, acR2000},
      {"HELIX", "Helix", "ObjectDBX Classes", 4095, 1, acR2007},
  };
  // Serves both as the condition for the table rows and as the instance count of TABLESTYLE.
  const std::size_t tableStyles = TableStyles().size();
  WriteSectionStart("CLASSES");
  for (const ClassRow& c : kClasses) {
    if (Version() < c.from || (c.tableStyles && tableStyles == 0)) continue;
    WriteString(0, "CLASS");
    WriteString(1, c.dxfName);
    WriteString(2, std::string("AcDb") + std::string(c.className));
    WriteString(3, c.application);
    WriteInt(90, c.proxyFlags);
    // Instance counts start with R2004. With three table styles an R2004 file has 3 for TABLESTYLE
    // and 1 for ACAD_TABLE; an R2000 file has TABLESTYLE without a count and no ACAD_TABLE row.
    if (Version() >= acR2004)
      WriteInt(91, c.dxfName == "TABLESTYLE" ? static_cast<std::int64_t>(tableStyles) : 1);
    WriteInt(280, 0);
    WriteInt(281, c.entity);
  }
  WriteSectionEnd();
}

// APPID comes first because the styles' extended data refers to the application registered there.
// VIEW and UCS are written as empty tables.
void TsgCADtoDXF::WriteTables() {
  WriteSectionStart("TABLES");
  WriteAppIdTable();
  if (Version() >= acR13) WriteBlockRecordTable();
  WriteStyleTable();
  WriteLineTypeTable();
  WriteLayerTable();
  WriteVPortTable();
  WriteTableStart(nullptr, "VIEW");
  WriteTableEnd();
  WriteTableStart(nullptr, "UCS");
  WriteTableEnd();
  WriteDimStyleTable();
  WriteSectionEnd();
}

void TsgCADtoDXF::WriteAppIdTable() {
  WriteTableStart(nullptr, "APPID");
  WriteTableRecordStart(nullptr, "APPID", 0, 5, "ACAD", "RegApp");
  WriteTableEnd();
}

// Model space and the current paper space come first, under their fixed names, then the blocks
// from EnumBlocks. A missing space still gets its record, with a fresh handle.
void TsgCADtoDXF::WriteBlockRecordTable() {
  TsgDXFConverter& conv = Converter();
  WriteTableStart(conv.Sections(msBlockRecords), "BLOCK_RECORD");
  // Takes handles through HandleOf, so the arrow references in WriteDimStyleTable name the same
  // records.
  auto record = [this](const TsgDXFEntity* rec, const std::string& name) {
    WriteString(0, "BLOCK_RECORD");
    WriteHandle(5, HandleOf(rec));
    WriteSubclass("SymbolTableRecord");
    WriteSubclass("BlockTableRecord");
    WriteString(2, name);
  };
  TsgDXFBlock* model = conv.ModelSpaceBlock();
  record(model ? &model->BlockRecord() : nullptr, ModelSpaceBlockName());
  TsgDXFLayout* paper = CurrentPaperLayout();
  TsgDXFBlock* paperBlock = paper ? paper->Block() : nullptr;
  record(paperBlock ? &paperBlock->BlockRecord() : nullptr, PaperSpaceBlockName());
  EnumBlocks([&](TsgDXFBlock& block, const std::string& name, int) {
    record(&block.BlockRecord(), name);
  });
  WriteTableEnd();
}

void TsgCADtoDXF::WriteStyleTable() {
  TsgDXFConverter& conv = Converter();
  const TsgDXFGroup* table = conv.Sections(msTextStyles);
  WriteTableStart(table, "STYLE");
  // A "STANDARD" style is supplied when the drawing has none, so the table is not left without it.
  if (!table || table->IndexOfName("STANDARD") < 0) {
    WriteTableRecordStart(nullptr, "STYLE", 0, 5, "STANDARD", "TextStyle");
    WriteFloat(40, 0.0);
    WriteFloat(41, 1.0);
    WriteFloat(50, 0.0);
    WriteInt(71, 0);
    WriteFloat(42, 10.0);
    WriteString(3, "simplex.shx");
    WriteString(4, "");
  }
  for (int i = 0; table && i < table->Count(); ++i) {
    auto* style = TableItem<TsgDXFStyle>(table, i);
    if (!style) continue;
    // Bit 1 marks an entry that only loads a shape file; such entries have an empty name in DXF.
    const bool shapeFile = (style->Flags() & 1) != 0;
    const std::string name = shapeFile ? std::string() : CleanName(style->GetName());
    WriteTableRecordStart(style, "STYLE", RecordFlags(style->Flags(), style->GetName()), 5, name,
                          "TextStyle");
    WriteFloat(40, style->FixedHeight);
    WriteFloat(41, style->WidthFactor);
    WriteFloat(50, style->ObliqueAngle);
    WriteInt(71, style->TextGenFlags);
    WriteFloat(42, style->LastHeightUsed);
    WriteString(3, style->PrimaryFont);
    WriteString(4, style->BigFont);
    if (Version() >= acR14 && !style->FontName.empty()) {
      // The TrueType family and its italic/bold flags.
      WriteString(1001, "ACAD");
      WriteString(1000, style->FontName);
      std::int32_t fontFlags = 0;
      // The model's bits are mapped one by one because the file uses its own constants: 1 is
      // italic and 2 is bold.
      if (style->FontStyle & 1) fontFlags |= TsgDXFStyle::kXDataItalic;
      if (style->FontStyle & 2) fontFlags |= TsgDXFStyle::kXDataBold;
      WriteInt(1071, fontFlags);
    }
  }
  WriteTableEnd();
}

// Writes the drawing's line types with CONTINUOUS first, then adds ByBlock and ByLayer if the
// drawing did not bring them. The lambda notes both names as it writes, so the additions have to
// come after the loop.
void TsgCADtoDXF::WriteLineTypeTable() {
  TsgDXFConverter& conv = Converter();
  const TsgDXFGroup* table = conv.Sections(msLineTypes);
  WriteTableStart(table, "LTYPE");
  bool byBlock = false, byLayer = false;
  auto write = [&](const TsgDXFLineType& lt) {
    const std::string upper = UpperName(lt.GetName());
    byBlock = byBlock || upper == "BYBLOCK";
    byLayer = byLayer || upper == "BYLAYER";
    WriteTableRecordStart(&lt, "LTYPE", RecordFlags(lt.Flags(), lt.GetName()), 5,
                          CleanName(lt.GetName()), "Linetype");
    // LineTypePatternText also fills in the pattern's length, so it has to run before group 40 is
    // written, even when a description replaces its text.
    double length = 0;
    const std::string text = LineTypePatternText(lt.Lines(), length);
    WriteString(3, lt.Description.empty() ? text : lt.Description);
    // 65 is the character code of "A", the one alignment DXF knows.
    WriteInt(72, 65);
    // Readers take this many elements, so the loop below must write a 49 for each, in either
    // version.
    WriteInt(73, static_cast<std::int64_t>(lt.Lines().Elements().size()));
    WriteFloat(40, length);
    for (const TsgLTypeElement& e : lt.Lines().Elements()) {
      // With a type of 4, a gap of -0.2 is written as a dash of 0.2; an ordinary gap of -0.2 stays
      // as it is.
      if (Version() < acR13) {
        // Files before R13 have no shapes in linetypes. A shape stands in a gap
        // and is the line's body there (zigzag, insulation): a dash of the
        // gap's length keeps the line visible instead of nearly all gaps.
        WriteFloat(49, (e.ElementType & 4) != 0 && e.Dash < 0 ? -e.Dash : e.Dash);
        continue;
      }
      WriteFloat(49, e.Dash);
      WriteInt(74, e.ElementType);
      // A plain dash or gap ends here; the groups below belong to embedded shapes and texts.
      if (e.ElementType == 0) continue;
      WriteInt(75, e.ShapeNumber);
      if (e.Style) {
        WriteHandle(340, HandleOf(e.Style));
      } else {
        // Handle 0 says that there is no style and keeps the group in its place.
        WriteString(340, "0");
      }
      WriteFloat(46, e.Scale);
      WriteFloat(50, e.Rotation);
      WriteFloat(44, e.XOffset);
      WriteFloat(45, e.YOffset);
      // Only text elements carry a string; a shape is found by its number.
      if (e.ElementType & 2) WriteString(9, e.Text);
    }
  };
  // The index is kept so that the loop below does not write this line type twice.
  const int continuous = table ? table->IndexOfName("CONTINUOUS") : -1;
  if (auto* lt = TableItem<TsgDXFLineType>(table, continuous)) write(*lt);
  for (int i = 0; table && i < table->Count(); ++i)
    if (auto* lt = TableItem<TsgDXFLineType>(table, i); lt && i != continuous) write(*lt);
  auto plain = [&](std::string_view name) {
    WriteTableRecordStart(nullptr, "LTYPE", 0, 5, name, "Linetype");
    WriteString(3, "");
    WriteInt(72, 65);
    WriteInt(73, 0);
    WriteFloat(40, 0.0);
  };
  if (!byBlock) plain("ByBlock");
  if (!byLayer) plain("ByLayer");
  WriteTableEnd();
}

void TsgCADtoDXF::WriteLayerTable() {
  TsgDXFConverter& conv = Converter();
  const TsgDXFGroup* table = conv.Sections(msLayers);
  WriteTableStart(table, "LAYER");
  // Layer "0" has to exist in a DXF file, so it is supplied with colour 7 when the drawing lacks
  // it.
  if (!table || table->IndexOfName("0") < 0) {
    WriteTableRecordStart(nullptr, "LAYER", 0, 5, "0", "Layer");
    WriteInt(62, 7);
    WriteString(6, "CONTINUOUS");
    if (Version() >= acR2000) {
      WriteInt(370, -3);
      WriteString(390, "0");
    }
  }
  for (int i = 0; table && i < table->Count(); ++i) {
    auto* layer = TableItem<TsgDXFLayer>(table, i);
    if (!layer) continue;
    const std::string name = CleanName(layer->GetName());
    WriteTableRecordStart(layer, "LAYER", RecordFlags(layer->Flags(), layer->GetName()), 5, name,
                          "Layer");
    // DXF has no separate flag for a layer that is off: it shows as a negative colour index.
    const int sign = layer->IsOn() ? 1 : -1;
    const TsgColorCAD color = layer->GetColorCAD();
    // A layer cannot take its colour from a layer or block, and WriteColor would write nothing for
    // by-layer, losing the off sign as well. Colour 7 stands in, as -7 when the layer is off.
    if (color.Kind == TsgColorCAD::ckIndex && (color.Value == clByLayer || color.Value == clByBlock))
      WriteInt(62, 7 * sign);
    else
      WriteColor(color, sign);
    // Files up to R12 get an explicit CONTINUOUS for a layer without a line type; later ones omit
    // the group.
    if (layer->LineType())
      WriteLineTypeName(*layer);
    else if (Version() <= acR12)
      WriteString(6, "CONTINUOUS");
    if (Version() >= acR2000) {
      // DEFPOINTS is written as not plotting whatever its own setting says, compared without
      // regard to case.
      WriteInt(290, UpperName(layer->GetName()) == "DEFPOINTS" ? 0 : layer->IsPlotting() ? 1 : 0);
      WriteInt(370, LineWeightCode(layer->LineWeight()));
      WriteString(390, "0");
    }
  }
  WriteTableEnd();
}

// Writes one "*ACTIVE" viewport, with the view of the drawing's own record if there is one and
// fixed defaults otherwise.
void TsgCADtoDXF::WriteVPortTable() {
  TsgDXFConverter& conv = Converter();
  WriteTableStart(conv.Sections(msViewPorts), "VPORT");
  // Looked up, not obtained: the save must not add a record to the drawing.
  const TsgDXFGroup* vports = conv.Sections(msViewPorts);
  const auto* vp = vports ? dynamic_cast<const TsgDXFVport*>(vports->FindEntityByName("*ACTIVE"))
                          : nullptr;
  // Null is passed even when vp was found, so the record gets a fresh handle and not that of the
  // model object.
  WriteTableRecordStart(nullptr, "VPORT", 0, 5, "*ACTIVE", "Viewport");
  WritePoint2(10, {0, 0, 0});
  WritePoint2(11, {1, 1, 0});
  const TFPoint centre = vp ? vp->ViewCenterPoint : TFPoint{};
  if (Version() >= acR13)
    WritePoint3(12, centre);
  else
    WritePoint2(12, centre);
  WritePoint2(13, {0, 0, 0});
  WritePoint2(14, {1, 1, 0});
  WritePoint2(15, {1, 1, 0});
  WritePoint3(16, vp ? vp->ViewDirection() : TFPoint{0, 0, 1});
  WritePoint3(17, vp ? vp->ViewTarget : TFPoint{});
  // A missing record or a height of 0 or less gives 1, since readers cannot show a view without
  // height.
  const double height = vp && vp->ViewHeight > 0 ? vp->ViewHeight : 1;
  WriteFloat(40, height);
  WriteFloat(41, vp && vp->ViewAspectRatio > 0 ? vp->ViewAspectRatio : 1);
  WriteFloat(42, 50.0);
  WriteFloat(43, 0.0);
  WriteFloat(44, 0.0);
  WriteFloat(50, 0.0);
  WriteFloat(51, vp ? vp->ViewTwistAngle : 0.0);
  WriteInt(71, 0);
  WriteInt(72, 100);
  WriteInt(73, 1);
  WriteInt(74, 1);
  WriteInt(75, 0);
  WriteInt(76, 0);
  WriteInt(77, 0);
  WriteInt(78, 0);
  WriteTableEnd();
}

// Writes the styles in two forms: before R13 a short one with arrow blocks by name, later a fuller
// one that refers to text styles and block records by handle.
void TsgCADtoDXF::WriteDimStyleTable() {
  TsgDXFConverter& conv = Converter();
  const TsgDXFGroup* table = conv.Sections(msDimStyles);
  WriteTableStart(table, "DIMSTYLE");
  const bool hasStandard = table && table->IndexOfName("STANDARD") >= 0;
  if (Version() >= acR2000) {
    // The count has to include the style added below: three styles without "STANDARD" give 4.
    WriteInt(70, (table ? table->Count() : 0) + (hasStandard ? 0 : 1));
    WriteSubclass("DimStyleTable");
    WriteInt(71, 0);
  }
  if (!hasStandard) {
    WriteTableRecordStart(nullptr, "DIMSTYLE", 0, 105, "STANDARD", "DimStyle");
    if (Version() >= acR13) WriteString(340, "0");
  }
  for (int i = 0; table && i < table->Count(); ++i) {
    auto* style = TableItem<TsgDXFDimensionStyle>(table, i);
    if (!style) continue;
    const TsgDimStyle& d = style->DimProps;
    WriteTableRecordStart(style, "DIMSTYLE", 0, 105, style->GetName(), "DimStyle");
    WriteFloat(40, d.DimScale);
    WriteFloat(41, d.DimAsz);
    WriteFloat(42, d.DimExo);
    WriteFloat(44, d.DimExe);
    WriteInt(73, d.DimTih);
    WriteInt(74, d.DimToh);
    WriteInt(75, d.DimSE1);
    WriteInt(76, d.DimSE2);
    WriteInt(77, d.DimTad);
    WriteFloat(140, d.DimTxt);
    WriteFloat(141, d.DimCen);
    WriteFloat(144, d.DimLFac);
    WriteFloat(147, d.DimGap);
    WriteInt(173, d.DimSah);
    WriteInt(174, d.DimTix);
    // These groups hold colour indexes only, so a true colour is written as its nearest one.
    WriteInt(176, NearestColorIndex(d.DimClrD));
    WriteInt(177, NearestColorIndex(d.DimClrE));
    WriteInt(178, NearestColorIndex(d.DimClrT));
    if (Version() < acR13) {
      // Before R13 the arrow blocks go by name, and a style has no text
      // style, suppressed dimension lines or decimal places of its own.
      const std::pair<int, int> arrows[] = {{5, TsgDXFDimensionStyle::asBlk},
                                            {6, TsgDXFDimensionStyle::asBlk1},
                                            {7, TsgDXFDimensionStyle::asBlk2}};
      for (const auto& [code, slot] : arrows) {
        const TsgDXFBlock* block = style->ArrowBlock(slot);
        if (block && style->ArrowCode(slot) != datClosedFilled) WriteString(code, block->GetName());
      }
      continue;
    }
    WriteInt(281, d.DimSD1);
    WriteInt(282, d.DimSD2);
    WriteInt(271, d.DimDec);
    {
      // The reference goes out only if the style has a text style; the handle is the one
      // WriteStyleTable uses.
      if (style->TextStyle()) WriteHandle(340, HandleOf(style->TextStyle()));
      const std::pair<int, int> arrows[] = {{341, TsgDXFDimensionStyle::asLdrBlk},
                                            {342, TsgDXFDimensionStyle::asBlk},
                                            {343, TsgDXFDimensionStyle::asBlk1},
                                            {344, TsgDXFDimensionStyle::asBlk2}};
      for (const auto& [code, slot] : arrows) {
        const TsgDXFBlock* block = style->ArrowBlock(slot);
        // The closed filled arrow is the default and gets no reference. Others point to the
        // block's record and not to the block, as the handle codes 341 to 344 require.
        if (block && style->ArrowCode(slot) != datClosedFilled)
          WriteHandle(code, HandleOf(&block->BlockRecord()));
      }
    }
    if (Version() >= acR2000) {
      WriteInt(371, LineWeightCode(d.DimLwD));
      WriteInt(372, LineWeightCode(d.DimLwE));
    }
  }
  WriteTableEnd();
}

}  // namespace kestrane
