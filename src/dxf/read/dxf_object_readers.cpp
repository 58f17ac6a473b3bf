// Readers of the non-graphical objects of the OBJECTS section and the placing
// of what they read in the database's collections.
#include <algorithm>

#include "dxf/read/dxf_objects.h"
#include "model/objects/dictionary.h"
#include "model/objects/drawing_variables.h"
#include "model/objects/field.h"
#include "model/objects/mleader_style.h"
#include "model/objects/mline_style.h"
#include "model/entities/underlay.h"
#include "model/objects/plot_settings.h"
#include "model/entities/raster_entities.h"
#include "model/objects/sort_entities.h"
#include "model/tables/table_records.h"
#include "model/objects/table_style.h"

namespace kestrane {

namespace {

// Decodes the value of the current group and returns a copy, because the buffer given to Decode
// ends with this function. Blanks are not trimmed here; a caller that compares or looks up the
// text trims it first.
std::string TextOf(TdxfLoader& l) {
  std::string store;
  return std::string(l.Decode(l.R.GetString(), store));
}

// PLOTSETTINGS on its own: every group of the object is a plot setting.
class TdxfPlotSettings : public TdxfObject {
 public:
  TdxfPlotSettings() { SetModel(std::make_unique<TsgDXFPlotSettings>()); }
  void TakeCode(TdxfLoader& l) override {
    // TakePlotSettingsCode answers false for a code it does not know, and just those groups go on
    // to the base class.
    if (!TakePlotSettingsCode(l, static_cast<TsgDXFPlotSettings&>(*Model).Data()))
      TdxfObject::TakeCode(l);
  }
};

// DICTIONARY: only its entries are kept, as names of the objects they name.
class TdxfDictionary : public TdxfObject {
 public:
  // This reader sets no model. Its result is a handle to name map in the loader, which NameObjects
  // uses after the objects are placed. The groups 3 = "Standard", 350 = 1F store the name
  // "Standard" under handle 1F. Handles inside braces are not entries and go to the base class.
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    if (r.Code == 3) {
      entry_ = TextOf(l);
    } else if ((r.Code == 350 || r.Code == 360) && !InBraces) {
      const THandle h = r.GetHandle();
      // A null handle, or a handle with no name before it, makes no entry. emplace leaves an
      // existing entry alone, so an object named by two dictionaries keeps the name read first.
      if (h != 0 && !entry_.empty()) l.EntryNames.emplace(h, entry_);
      // The name is used up by one handle; otherwise a second handle without its own group 3 would
      // inherit it.
      entry_.clear();
    } else {
      TdxfObject::TakeCode(l);
    }
  }

 private:
  // Name from the latest group 3, waiting for the handle that follows it.
  std::string entry_;
};

// IMAGEDEF: the picture's path and stated size; the picture is never opened.
class TdxfImageDef : public TdxfObject {
 public:
  TdxfImageDef() { SetModel(std::make_unique<TsgDXFImageDef>()); }
  void TakeCode(TdxfLoader& l) override {
    auto& d = static_cast<TsgDXFImageDef&>(*Model);
    TdxfReader& r = l.R;
    switch (r.Code) {
      case 1: d.FileName = TextOf(l); break;
      case 10: d.Size.X = r.GetFloat(); break;
      case 20: d.Size.Y = r.GetFloat(); break;
      case 11: d.PixelSize.X = r.GetFloat(); break;
      case 21: d.PixelSize.Y = r.GetFloat(); break;
      case 90: d.ClassVersion = r.GetInteger(); break;
      case 280: d.Loaded = r.GetInteger() != 0; break;
      case 281: d.ResolutionUnits = static_cast<std::uint8_t>(r.GetInteger()); break;
      default: TdxfObject::TakeCode(l);
    }
  }
};

// MLINESTYLE: each 49 starts an element, finished by the next 49 or the end;
// a 62 before the element count (71) is the fill colour.
class TdxfMLStyle : public TdxfObject {
 public:
  TdxfMLStyle() { SetModel(std::make_unique<TsgMLineStyle>()); }
  void TakeCode(TdxfLoader& l) override {
    auto& s = static_cast<TsgMLineStyle&>(*Model);
    TdxfReader& r = l.R;
    switch (r.Code) {
      case 2: s.SetName(TrimDxfValue(r.GetString())); break;
      case 3: s.Description = TextOf(l); break;
      case 70: s.SetFlags(r.GetInteger()); break;
      case 51: s.StartAngle = r.GetFloat(); break;
      case 52: s.EndAngle = r.GetFloat(); break;
      // The colour waits in color_ because its owner is known only later: group 71 makes it the
      // fill colour, and FinishElement makes it an element's colour. When 62 and 420 both come,
      // the later one wins.
      case 62: color_ = ColorFromIndex(r.GetInteger()); break;
      case 420: color_ = ColorFromTrueColor(static_cast<std::uint32_t>(r.GetInteger()) & 0xFFFFFF); break;
      case 6: lineType_ = std::string(TrimDxfValue(r.GetString())); break;
      case 71:
        // The colour collected so far becomes the fill, and color_ goes back to by-layer so that
        // the first element does not inherit it. The count in this group is not read; the number
        // of elements follows from the 49 groups.
        s.Color = color_;
        color_ = ColorFromIndex(clByLayer);
        break;
      case 49:
        // The previous element has to be stored before offset_ is overwritten. The groups 49 =
        // 0.5, 62 = 1, 49 = -0.5, 62 = 3 give the elements (0.5, colour 1) at the second 49 and
        // (-0.5, colour 3) in Apply.
        FinishElement(s);
        element_ = true;
        offset_ = r.GetFloat();
        break;
      default: TdxfObject::TakeCode(l);
    }
  }
  void Apply(TdxfLoader& l) override {
    // No further 49 follows the last element, so it is stored here, before the base class applies
    // the object.
    FinishElement(static_cast<TsgMLineStyle&>(*Model));
    TdxfObject::Apply(l);
  }

 private:
  // Does nothing while no element is open, so it can be called at the first 49 and for a style
  // without elements. After storing one it restores the defaults, so an element that gives no
  // colour or line type gets by-layer and an empty name, not its predecessor's values.
  void FinishElement(TsgMLineStyle& s) {
    if (!element_) return;
    TsgMLineStyleElement e;
    e.Offset = offset_;
    e.Color = color_;
    e.LineTypeName = lineType_;
    s.Elements.push_back(std::move(e));
    element_ = false;
    color_ = ColorFromIndex(clByLayer);
    lineType_.clear();
  }
  // True from a 49 until FinishElement has stored that element.
  bool element_ = false;
  double offset_ = 0;
  TsgColorCAD color_ = ColorFromIndex(clByLayer);
  std::string lineType_;
};

// TABLESTYLE: the style's own values, then the data, title and header cell
// styles in this order, each starting with its text style (group 7).
class TdxfAcadTableStyle : public TdxfObject {
 public:
  TdxfAcadTableStyle() { SetModel(std::make_unique<TsgDXFAcadTableStyle>()); }
  void TakeCode(TdxfLoader& l) override {
    auto& s = static_cast<TsgDXFAcadTableStyle&>(*Model);
    TdxfReader& r = l.R;
    const int code = r.Code;
    // From -1 the 7 groups step through 0, 1 and 2, and further ones stay at 3, so the index
    // cannot run past the three styles of the model.
    if (code == 7) {
      // A fourth cell style has no place in the model: its values are dropped.
      cell_ = cell_ < 3 ? cell_ + 1 : 3;
      // The string from TextOf is a temporary that lives to the end of the statement, and the
      // trimmed value is a view into it. Keeping that view in a variable for later use would leave
      // it dangling. A table item that is not a text style gives a null TextStyle.
      if (cell_ < 3)
        CellStyle(s).TextStyle = dynamic_cast<TsgDXFStyle*>(
            l.FindTableItem(msTextStyles, TrimDxfValue(TextOf(l))));
      return;
    }
    // After the first 7 the cell styles get a group first. Codes they do not take, such as 280 and
    // 281, fall through to the style's own values below.
    if (cell_ >= 0) {
      if (cell_ < 3 && TakeCellStyleCode(l, CellStyle(s))) return;
      if (cell_ >= 3 && IsCellStyleCode(code)) return;
    }
    if (code == 2) {
      s.SetName(TrimDxfValue(r.GetString()));
    } else if (code == 3) {
      s.Description = TextOf(l);
      ownValues_ = true;
    } else if (code == 40) {
      s.HorizontalCellMargin = r.GetFloat();
      ownValues_ = true;
    } else if (code == 41) {
      s.VerticalCellMargin = r.GetFloat();
      ownValues_ = true;
    } else if (code == 70) {
      s.FlowDirection = r.GetInteger();
      ownValues_ = true;
    } else if (code == 71) {
      s.Flags = r.GetInteger();
      ownValues_ = true;
    } else if (code == 280) {
      // Newer files put a version (280) before the description and flags;
      // the 280 after them suppresses the title.
      if (ownValues_) s.TitleSuppressed = r.GetInteger() != 0;
      else s.Version = r.GetInteger();
    } else if (code == 281) {
      s.HeaderSuppressed = r.GetInteger() != 0;
    } else {
      TdxfObject::TakeCode(l);
    }
  }

 private:
  // Serves the cell styles beyond the third, whose groups must be swallowed. A code added to
  // TakeCellStyleCode has to be covered here too, or it would be taken for a value of the whole
  // style.
  static bool IsCellStyleCode(int code) {
    return code == 140 || code == 170 || code == 62 || code == 63 || code == 283 || code == 90 ||
           code == 91 || code == 1 || (code >= 274 && code <= 289) || (code >= 64 && code <= 69);
  }
  // Needs cell_ in 0 to 2, which the callers test beforehand. kFileOrder translates the position
  // in the file into the model's own cell style key.
  TsgAcadTableCellStyle& CellStyle(TsgDXFAcadTableStyle& s) const {
    return s.CellStyle(TsgDXFAcadTableStyle::kFileOrder[static_cast<size_t>(cell_)]);
  }
  // Returns true when the group was used, and false leaves it to the caller.
  static bool TakeCellStyleCode(TdxfLoader& l, TsgAcadTableCellStyle& cell) {
    TdxfReader& r = l.R;
    const int code = r.Code;
    switch (code) {
      case 140: cell.TextHeight = r.GetFloat(); return true;
      case 170: cell.Alignment = r.GetInteger(); return true;
      case 62: cell.ContentColor = ColorFromIndex(r.GetInteger()); return true;
      case 63: cell.FillColor = ColorFromIndex(r.GetInteger()); return true;
      case 283: cell.FillOn = r.GetInteger() != 0; return true;
      case 90: cell.DataType = r.GetInteger(); return true;
      case 91: cell.UnitType = r.GetInteger(); return true;
      case 1: cell.Format = TextOf(l); return true;
      default: break;
    }
    // Three runs of six codes describe the same six borders, and the index is the distance from
    // the start of the run: 276, 286 and 66 give the line weight, visibility and colour of
    // Borders[2]. Codes 283 and 63 stand just before two of the runs and are handled in the switch
    // above.
    if (code >= 274 && code <= 279) {
      cell.Borders[static_cast<size_t>(code - 274)].LineWeight = LineWeightFromHundredths(r.GetInteger());
    } else if (code >= 284 && code <= 289) {
      cell.Borders[static_cast<size_t>(code - 284)].Visible = r.GetInteger() != 0;
    } else if (code >= 64 && code <= 69) {
      cell.Borders[static_cast<size_t>(code - 64)].Color = ColorFromIndex(r.GetInteger());
    } else {
      return false;
    }
    return true;
  }

  // -1 before the first group 7, 0 to 2 for the cell style being read, 3 for those that are
  // dropped.
  int cell_ = -1;
  // Tells the two meanings of 280 apart. In the order 280 = 0, 3, 70, 71, 280 = 1 the first is the
  // version, and the second, after the flag is set, suppresses the title. A new value that
  // precedes the second 280 may set it as well.
  bool ownValues_ = false;
};

// SORTENTSTABLE: after its subclass marker, 331 names an entity and 5 the
// handle it is drawn as; the last owner (330) is the ordered block's record.
class TdxfSortEntsTable : public TdxfObject {
 public:
  TdxfSortEntsTable() {
    SetModel(std::make_unique<TsgDXFSortEntsTable>());
    // The tables share this fixed name. PlaceObject therefore exempts them from its test for
    // duplicate names, and NameObjects passes over them because their name is not empty.
    Model->SetName("ACAD_SORTENTS");
  }
  void TakeCode(TdxfLoader& l) override {
    auto& t = static_cast<TsgDXFSortEntsTable&>(*Model);
    TdxfReader& r = l.R;
    if (r.Code == 100) {
      // Until this marker a group 5 goes to the base class; after it, 5 is a sort handle. The two
      // lists are filled separately and belong together by position, which holds as long as the
      // file gives 331 and 5 in pairs.
      pairs_ = SameName(TrimDxfValue(r.GetString()), "AcDbSortentsTable");
    } else if (pairs_ && r.Code == 5) {
      t.SortHandles.push_back(r.GetHandle());
    } else if (pairs_ && r.Code == 331) {
      t.EntityHandles.push_back(r.GetHandle());
    } else {
      TdxfObject::TakeCode(l);
    }
  }
  void Apply(TdxfLoader& l) override {
    static_cast<TsgDXFSortEntsTable&>(*Model).BlockRecordHandle = OwnerHandle;
    TdxfObject::Apply(l);
  }

 private:
  bool pairs_ = false;
};

// DICTIONARYVAR: a named text value.
class TdxfDictionaryVar : public TdxfObject {
 public:
  TdxfDictionaryVar() { SetModel(std::make_unique<TsgDXFDictionaryVar>()); }
  void TakeCode(TdxfLoader& l) override {
    auto& v = static_cast<TsgDXFDictionaryVar&>(*Model);
    if (l.R.Code == 1) v.DictValue = TextOf(l);
    else if (l.R.Code == 280) v.SchemaNumber = l.R.GetInteger();
    else TdxfObject::TakeCode(l);
  }
};

// RASTERVARIABLES and WIPEOUTVARIABLES: the frame setting, and for pictures
// the display quality and units.
class TdxfRasterVariables : public TdxfObject {
 public:
  explicit TdxfRasterVariables(bool raster) {
    if (raster) SetModel(std::make_unique<TsgCADRasterVariables>());
    else SetModel(std::make_unique<TsgCADWipeoutVariables>());
  }
  void TakeCode(TdxfLoader& l) override {
    // The raster model is used through the wipeout type as well, so it has to stay derived from
    // it. For a plain wipeout object the dynamic_cast gives null, and the groups 71, 72 and 90
    // then go to the base class.
    auto& w = static_cast<TsgCADWipeoutVariables&>(*Model);
    auto* raster = dynamic_cast<TsgCADRasterVariables*>(Model);
    TdxfReader& r = l.R;
    // Any value but 0 is stored as 1, so a 2 in the file is not kept.
    if (r.Code == 70) w.DisplayFrame = r.GetInteger() != 0 ? 1 : 0;
    else if (raster && r.Code == 71) raster->DisplayQuality = r.GetInteger() != 0 ? 1 : 0;
    else if (raster && r.Code == 72) raster->Units = static_cast<std::uint8_t>(r.GetInteger());
    else if (raster && r.Code == 90) raster->ClassVersion = r.GetInteger();
    else TdxfObject::TakeCode(l);
  }
};

// FIELD: evaluator, code, format, cached text and the objects it refers to.
class TdxfField : public TdxfObject {
 public:
  TdxfField() {
    SetModel(std::make_unique<TsgDXFField>());
    // Fields share this name on purpose; PlaceObject leaves them out of the duplicate test, so
    // many of them can stand in one list.
    Model->SetName("FIELD");
  }
  void TakeCode(TdxfLoader& l) override {
    auto& f = static_cast<TsgDXFField&>(*Model);
    TdxfReader& r = l.R;
    switch (r.Code) {
      case 1: f.EvaluatorID = TextOf(l); break;
      // Long codes continue in group 3 after the first part in group 2.
      case 2: f.FieldCode = TextOf(l); break;
      // Parts are appended in file order: 2 = "AB", 3 = "CD" gives "ABCD". Group 2 assigns, so it
      // has to come first.
      case 3: f.FieldCode += TextOf(l); break;
      case 4: f.FormatString = TextOf(l); break;
      case 91: f.EvaluationOptions = r.GetInteger(); break;
      case 92: f.FilingOptions = r.GetInteger(); break;
      case 94: f.FieldState = r.GetInteger(); break;
      case 95: f.EvaluationStatus = r.GetInteger(); break;
      case 96: f.EvaluationErrorCode = r.GetInteger(); break;
      case 300: f.EvaluationErrorMessage = TextOf(l); break;
      case 301: f.ValueString = TextOf(l); break;
      case 331: f.ObjectHandles.push_back(r.GetHandle()); break;
      default: TdxfObject::TakeCode(l);
    }
  }
};

// FIELDLIST: after "AcDbIdSet", every 330 is a listed field.
class TdxfFieldList : public TdxfObject {
 public:
  // Like the dictionary, this reader has no model of its own. The handles gather in the loader,
  // over several lists if there are any, until NameObjects passes them to the model's list. A 330
  // before the marker is left to the base class.
  void TakeCode(TdxfLoader& l) override {
    TdxfReader& r = l.R;
    if (r.Code == 100) ids_ = SameName(TrimDxfValue(r.GetString()), "AcDbIdSet");
    else if (ids_ && r.Code == 330) l.FieldHandles.push_back(r.GetHandle());
    else TdxfObject::TakeCode(l);
  }

 private:
  bool ids_ = false;
};

// Make is a plain function pointer, so the table can be constexpr; the lambdas in it convert
// because they capture nothing.
struct ObjectReaderName {
  std::string_view Name;
  std::unique_ptr<TdxfObject> (*Make)();
};

template <class T>
std::unique_ptr<TdxfObject> MakeReader() { return std::make_unique<T>(); }

// CreateObjectReader searches this table from the top. An entry whose reader owns a model also
// needs a branch in CollectionFor, or PlaceObject will refuse what it reads.
constexpr ObjectReaderName kObjectReaders[] = {
    {"DICTIONARY", &MakeReader<TdxfDictionary>},
    {"DGNDEFINITION", [] { return MakeUnderlayDefinitionReader(TsgUnderlayFormat::Dgn); }},
    {"DICTIONARYVAR", &MakeReader<TdxfDictionaryVar>},
    {"DWFDEFINITION", [] { return MakeUnderlayDefinitionReader(TsgUnderlayFormat::Dwf); }},
    {"FIELD", &MakeReader<TdxfField>},
    {"FIELDLIST", &MakeReader<TdxfFieldList>},
    {"IMAGEDEF", &MakeReader<TdxfImageDef>},
    {"MLEADERSTYLE", &MakeMLeaderStyleReader},
    {"MLINESTYLE", &MakeReader<TdxfMLStyle>},
    {"PDFDEFINITION", [] { return MakeUnderlayDefinitionReader(TsgUnderlayFormat::Pdf); }},
    {"PLOTSETTINGS", &MakeReader<TdxfPlotSettings>},
    {"RASTERVARIABLES", [] { return std::unique_ptr<TdxfObject>(new TdxfRasterVariables(true)); }},
    {"SORTENTSTABLE", &MakeReader<TdxfSortEntsTable>},
    {"TABLESTYLE", &MakeReader<TdxfAcadTableStyle>},
    {"WIPEOUTVARIABLES", [] { return std::unique_ptr<TdxfObject>(new TdxfRasterVariables(false)); }},
};

// The dictionary of that name among the children of OBJECTS, made when missing.
template <class T = TsgDXFDictionary>
TsgDXFEntity* ObjectsDictionary(TsgDXFConverter& conv, std::string_view name) {
  TsgDXFGroup* objects = conv.Sections(msObjects);
  if (!objects) return nullptr;
  // An entry that already has the name is returned whatever its type, so a caller that needs a T
  // has to cast and test the result.
  if (TsgDXFEntity* d = objects->FindEntityByName(name)) return d;
  auto fresh = std::make_unique<T>();
  fresh->SetName(name);
  // The pointer is taken before the move, which empties fresh. A negative index from AddEntity
  // counts as a refusal and gives null.
  TsgDXFEntity* raw = fresh.get();
  return objects->AddEntity(std::move(fresh)) >= 0 ? raw : nullptr;
}

// The collection an object read from OBJECTS belongs to, if any.
TsgDXFEntity* CollectionFor(TdxfLoader& l, const TsgDXFEntity& item) {
  TsgDXFConverter& conv = l.Conv;
  // Returns the section's table and asks the converter to add the standard one when it is missing.
  auto section = [&](TsgModelSection s) -> TsgDXFEntity* {
    TsgDXFGroup* g = conv.Sections(s);
    return g ? g : conv.AddStandardTable(s);
  };
  if (dynamic_cast<const TsgDXFImageDef*>(&item)) return section(msImageDefs);
  if (dynamic_cast<const TsgMLineStyle*>(&item)) return section(msMLineStyles);
  if (dynamic_cast<const TsgDXFAcadTableStyle*>(&item)) return section(msTableStyles);
  if (dynamic_cast<const TsgDXFSortEntsTable*>(&item)) return ObjectsDictionary(conv, "SORTENTS");
  if (dynamic_cast<const TsgDXFField*>(&item))
    return ObjectsDictionary<TsgDXFFieldList>(conv, "FIELDLIST");
  if (dynamic_cast<const TsgDXFDictionaryVar*>(&item))
    return ObjectsDictionary(conv, "AcDbVariableDictionary");
  // Raster variables are derived from this type and are caught here too. Both go straight into the
  // OBJECTS section, with no dictionary between.
  if (dynamic_cast<const TsgCADWipeoutVariables*>(&item)) return conv.Sections(msObjects);
  if (dynamic_cast<const TsgDXFPlotSettings*>(&item)) return ObjectsDictionary(conv, "PLOTSETTINGS");
  if (dynamic_cast<const TsgCADMLeaderStyle*>(&item)) return ObjectsDictionary(conv, kMLeaderStyleDictionary);
  if (const auto* def = dynamic_cast<const TsgCADUnderlayDefinition*>(&item))
    return ObjectsDictionary(conv, UnderlayDictionaryName(def->Format));
  return nullptr;
}

}  // namespace

// Returns false and leaves p untouched for a code outside the list, so that the caller can try its
// own codes. The function stands outside the unnamed namespace because it is shared by way of the
// header.
bool TakePlotSettingsCode(TdxfLoader& l, TsgPlotSettingsData& p) {
  TdxfReader& r = l.R;
  switch (r.Code) {
    case 1: p.PageSetupName = TextOf(l); break;
    case 2: p.PrinterName = TextOf(l); break;
    case 4: p.PaperSize = TextOf(l); break;
    case 6: p.PlotViewName = TextOf(l); break;
    case 7: p.CurrentStyleSheet = TextOf(l); break;
    case 40: p.UnprintableMarginLeft = r.GetFloat(); break;
    case 41: p.UnprintableMarginBottom = r.GetFloat(); break;
    case 42: p.UnprintableMarginRight = r.GetFloat(); break;
    case 43: p.UnprintableMarginTop = r.GetFloat(); break;
    case 44: p.PlotPaperWidth = r.GetFloat(); break;
    case 45: p.PlotPaperHeight = r.GetFloat(); break;
    case 46: p.PlotOriginX = r.GetFloat(); break;
    case 47: p.PlotOriginY = r.GetFloat(); break;
    case 48: p.PlotWindowLowerLeftX = r.GetFloat(); break;
    case 49: p.PlotWindowLowerLeftY = r.GetFloat(); break;
    case 140: p.PlotWindowUpperRightX = r.GetFloat(); break;
    case 141: p.PlotWindowUpperRightY = r.GetFloat(); break;
    case 142: p.NumeratorOfCustomPrintScale = r.GetFloat(); break;
    case 143: p.DenominatorOfCustomPrintScale = r.GetFloat(); break;
    case 147: p.ScaleFactor = r.GetFloat(); break;
    case 148: p.PaperImageOriginX = r.GetFloat(); break;
    case 149: p.PaperImageOriginY = r.GetFloat(); break;
    // The casts keep just the low bits and do not check the range: 65535 here becomes -1, and a
    // 257 in one of the 8-bit values below becomes 1.
    case 70: p.PlotLayoutFlags = static_cast<std::int16_t>(r.GetInteger()); break;
    case 72: p.PaperUnits = static_cast<std::uint8_t>(r.GetInteger()); break;
    case 73: p.PlotRotation = static_cast<std::uint8_t>(r.GetInteger()); break;
    case 74: p.PlotType = static_cast<std::uint8_t>(r.GetInteger()); break;
    case 75: p.StandardScaleType = static_cast<std::uint8_t>(r.GetInteger()); break;
    case 76: p.ShadePlotMode = r.GetInteger(); break;
    case 77: p.ShadePlotResolutionLevel = r.GetInteger(); break;
    case 78: p.ShadePlotCustomDPI = r.GetInteger(); break;
    default: return false;
  }
  return true;
}

std::unique_ptr<TdxfObject> CreateObjectReader(std::string_view name) {
  for (const ObjectReaderName& o : kObjectReaders)
    if (SameName(o.Name, name)) {
      std::unique_ptr<TdxfObject> reader = o.Make();
      // The reader gets the table's spelling of the name, whichever spelling SameName accepted. An
      // unknown name gives null from this function, and the caller has to expect that.
      reader->Name = o.Name;
      return reader;
    }
  return nullptr;
}

bool PlaceObject(TdxfLoader& l, TdxfObject& child) {
  // Readers without a model, such as those of dictionaries and field lists, have nothing to place,
  // so the answer is the state they already carry.
  if (!child.Owned) return child.InDatabase;
  // Kept as a plain pointer because the ownership moves to the collection below while the item is
  // still needed. On the returns before that move, child remains the owner.
  TsgDXFEntity* item = child.Owned.get();
  TsgDXFEntity* collection = CollectionFor(l, *item);
  if (!collection) return false;
  // Named collections keep the first item of a name (the standard
  // multiline style the database may already hold, for one).
  if (!item->GetName().empty() && !dynamic_cast<TsgDXFField*>(item) &&
      !dynamic_cast<TsgDXFSortEntsTable*>(item))
    if (auto* table = dynamic_cast<TsgDXFTable*>(collection); table && table->FindByName(item->GetName()))
      return false;
  if (collection->AddEntity(std::move(child.Owned)) < 0) return false;
  // NameObjects works through this list later, so a placed item must not be freed before that.
  l.Placed.push_back(item);
  TsgDXFConverter::Complete(*item, l.Conv);
  return true;
}

// Objects without a name of their own take the name their dictionary entry
// gives them; the field list learns its fields' handles.
void TdxfLoader::NameObjects() {
  // This has to run when the objects are placed and the dictionaries read, since a dictionary may
  // come before or after the objects it names. An item that has a name keeps it, and one without
  // an entry stays unnamed.
  for (TsgDXFEntity* item : Placed) {
    if (!item->GetName().empty()) continue;
    const auto it = EntryNames.find(item->Handle());
    if (it != EntryNames.end()) item->SetName(it->second);
  }
  // With no handles read, no list is made just for this. Otherwise the list is found or created,
  // and its handles are replaced by the collected ones.
  if (!FieldHandles.empty())
    if (auto* list = dynamic_cast<TsgDXFFieldList*>(ObjectsDictionary<TsgDXFFieldList>(Conv, "FIELDLIST")))
      list->FieldHandles = FieldHandles;
}

}  // namespace kestrane
