// The DWG drawing image: loads a DWG file into a drawing database.
#include "dwg/dwg_image.h"

#include "dwg/dwg_error.h"
#include "dwg/dwg_reader.h"
#include "dwg/dwg_version.h"
#include "dwg/legacy/legacy_reader.h"
#include "dwg/objects/object_database.h"

namespace kestrane {

namespace {

// Every DWG file starts with its version text ("AC1015").
constexpr size_t kVersionTextSize = 6;

}  // namespace

// The database of a DWG drawing keeps the handles of the file.
TsgDWGImage::TsgDWGImage() { RecreateConverter(); }

void TsgDWGImage::LoadFromStream(std::string_view data) {
  LoadingScope scope(*this);
  headerRead_ = false;
  SetVersionText({});
  if (data.empty()) throw EdwgError("DWG file is empty");
  const std::string_view text = data.substr(0, kVersionTextSize);
  SetVersionText(PrintableVersionText(text));
  TsgDXFConverter& conv = Converter();
  const TsgCADFileVersion version = DwgVersionFromText(conv, text);
  conv.HeadVarStruct.ACADVer = version;
  if (version < acR13) {
    LoadLegacyDwg(*this, data, version);
    return;
  }

  TdwgReader reader(conv, data, version);
  conv.SetLoading(true);
  try {
    reader.ReadSections();
    headerRead_ = reader.HeaderRead();
    TdwgDataBase& objects = reader.BuildDrawing();
    objects.RaiseFirstError();
  } catch (...) {
    headerRead_ = reader.HeaderRead();
    conv.SetLoading(false);
    throw;
  }
  conv.SetLoading(false);
  // The control objects, dictionaries and layouts that make the drawing's
  // tables and blocks come next; until then the load stops here.
  throw ENotAvailable("DWG tables and objects are not read yet");
}

}  // namespace kestrane
