// The decoders of the DWG non-graphical objects: dictionaries, layouts, plot settings, multiline styles, image definitions, display variables, colours, sort tables and table styles.
#pragma once

#include <string>
#include <vector>

#include "dwg/objects/object_decoder.h"
#include "model/core/standard_section.h"
#include "model/entities/raster_entities.h"
#include "model/objects/dictionary.h"
#include "model/objects/drawing_variables.h"
#include "model/objects/mline_style.h"
#include "model/objects/plot_settings.h"
#include "model/objects/sort_entities.h"
#include "model/objects/table_style.h"
#include "model/tables/table_records.h"

namespace kestrane {

#define KESTRANE_DWG_MODEL(T) \
  using Model = T;            \
  Model& M() const { return static_cast<Model&>(*item_); }

// An object kept in a dictionary: owner, reactors and extended dictionary
// after its fields; without an owner it goes to a collection of the database.
class TdwgDictionaryObject : public TdwgObject {
 public:
  using TdwgObject::TdwgObject;
  TsgDXFEntity* GetOwner() override;

 protected:
  void ReadOwnerHandles();
  // Where the object goes when its owner is not found.
  virtual TsgDXFEntity* FallbackOwner();
};

class TdwgDictionary : public TdwgDictionaryObject {
 public:
  KESTRANE_DWG_MODEL(TsgDXFDictionary)
  using TdwgDictionaryObject::TdwgDictionaryObject;
  void Resolve() override;
  TsgDXFEntity* GetOwner() override;

 protected:
  void ReadData() override;

 private:
  std::vector<std::string> keys_;
  std::vector<THandle> entries_;
};

class TdwgDictionaryVar : public TdwgDictionaryObject {
 public:
  KESTRANE_DWG_MODEL(TsgDXFDictionaryVar)
  using TdwgDictionaryObject::TdwgDictionaryObject;

 protected:
  void ReadData() override;
};

// The plot settings part of PLOTSETTINGS and LAYOUT objects.
void ReadDwgPlotSettings(const TdwgBitReader& r, TdwgStreams& s, TsgPlotSettingsData& d);

class TdwgPlotSettings : public TdwgDictionaryObject {
 public:
  KESTRANE_DWG_MODEL(TsgDXFPlotSettings)
  using TdwgDictionaryObject::TdwgDictionaryObject;

 protected:
  void ReadData() override;
  TsgDXFEntity* FallbackOwner() override;
};

class TdwgLayout : public TdwgDictionaryObject {
 public:
  KESTRANE_DWG_MODEL(TsgDXFLayout)
  using TdwgDictionaryObject::TdwgDictionaryObject;
  void Resolve() override;

 protected:
  void ReadData() override;
  TsgDXFEntity* FallbackOwner() override;

 private:
  THandle record_ = 0, lastViewport_ = 0;
  std::vector<THandle> viewports_;
};

class TdwgMLStyle : public TdwgDictionaryObject {
 public:
  KESTRANE_DWG_MODEL(TsgMLineStyle)
  using TdwgDictionaryObject::TdwgDictionaryObject;
  void Resolve() override;

 protected:
  void ReadData() override;
  TsgDXFEntity* FallbackOwner() override;

 private:
  std::vector<std::int32_t> lineTypes_;     // indices, before 2018
  std::vector<THandle> lineTypeHandles_;    // from 2018 on
};

class TdwgImageDef : public TdwgDictionaryObject {
 public:
  KESTRANE_DWG_MODEL(TsgDXFImageDef)
  using TdwgDictionaryObject::TdwgDictionaryObject;

 protected:
  void ReadData() override;
  TsgDXFEntity* FallbackOwner() override;
};

class TdwgRasterVariables : public TdwgDictionaryObject {
 public:
  KESTRANE_DWG_MODEL(TsgCADRasterVariables)
  using TdwgDictionaryObject::TdwgDictionaryObject;

 protected:
  void ReadData() override;
};

class TdwgWipeoutVar : public TdwgDictionaryObject {
 public:
  KESTRANE_DWG_MODEL(TsgCADWipeoutVariables)
  using TdwgDictionaryObject::TdwgDictionaryObject;

 protected:
  void ReadData() override;
};

class TdwgDbColor : public TdwgDictionaryObject {
 public:
  KESTRANE_DWG_MODEL(TsgDXFPenTableItem)
  using TdwgDictionaryObject::TdwgDictionaryObject;

 protected:
  void ReadData() override;
};

// Sort-entities tables always go to the "SORTENTS" dictionary.
class TdwgSortEntsTable : public TdwgDictionaryObject {
 public:
  KESTRANE_DWG_MODEL(TsgDXFSortEntsTable)
  using TdwgDictionaryObject::TdwgDictionaryObject;
  TsgDXFEntity* GetOwner() override { return FallbackOwner(); }
  void Resolve() override;

 protected:
  void ReadData() override;
  TsgDXFEntity* FallbackOwner() override;

 private:
  THandle block_ = 0;
};

// Table styles are read before 2010; later ones keep the model's defaults.
class TdwgAcadTableStyle : public TdwgDictionaryObject {
 public:
  KESTRANE_DWG_MODEL(TsgDXFAcadTableStyle)
  using TdwgDictionaryObject::TdwgDictionaryObject;
  void Resolve() override;

 protected:
  void ReadData() override;
  TsgDXFEntity* FallbackOwner() override;

 private:
  TsgColorCAD ReadStyleColor();
  THandle textStyles_[3] = {0, 0, 0};
};

#undef KESTRANE_DWG_MODEL

// The dictionary of that name among the database's objects, made when missing.
TsgDXFEntity* DwgObjectsDictionary(TsgDXFConverter& conv, std::string_view name);

}  // namespace kestrane
