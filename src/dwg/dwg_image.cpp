// The DWG drawing image: loads a DWG file into a drawing database.
#include "dwg/dwg_image.h"

#include "dwg/dwg_error.h"
#include "dwg/dwg_reader.h"
#include "dwg/dwg_version.h"
#include "dwg/legacy/legacy_reader.h"
#include "dwg/objects/object_database.h"
#include "dwg/objects/table_decoders.h"
#include "model/tables/block.h"

namespace kestrane {

namespace {

// Every DWG file starts with its version text ("AC1015").
constexpr size_t kVersionTextSize = 6;

// Layout blocks left without a layout and without entities (their layouts
// were empty) are no blocks of the drawing's user.
void DropEmptyLayoutBlocks(TsgDXFConverter& conv) {
  TsgDXFGroup* blocks = conv.Sections(msBlocks);
  if (!blocks) return;
  for (int i = blocks->Count() - 1; i >= 0; --i) {
    auto* b = dynamic_cast<TsgDXFBlock*>(blocks->Items(i));
    if (b && !b->IsLayoutBlock() && b->Count() == 0 && IsPaperSpaceBlockName(b->GetName())) blocks->DeleteEntity(i);
  }
}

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
  auto report = [&] {
    for (std::string& w : conv.Warnings) AddWarning(std::move(w));
    conv.Warnings.clear();
  };
  conv.SetLoading(true);
  try {
    reader.ReadSections();
    headerRead_ = reader.HeaderRead();
    TdwgDataBase& objects = reader.BuildDrawing();
    objects.RaiseFirstError();
  } catch (...) {
    headerRead_ = reader.HeaderRead();
    conv.SetLoading(false);
    report();
    throw;
  }
  // The end of a load, as for every drawing: links by handle, completion of
  // every item, the standard items, and the draw order.
  conv.LinkLoadedItems();
  conv.CompleteLoadedItems();
  conv.SetLoading(false);
  DropEmptyLayoutBlocks(conv);
  conv.RequestDrawOrder();
  report();
  SelectDefaultLayout();
}

}  // namespace kestrane
