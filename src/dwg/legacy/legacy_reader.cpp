// The load of a DWG file before R13: the reader of its version, then the
// completion of the database the image needs.
#include "dwg/legacy/legacy_reader.h"

#include <memory>

#include "dwg/dwg_image.h"
#include "dwg/legacy/legacy_drawing.h"
#include "model/core/converter.h"
#include "model/core/section.h"
#include "model/objects/dictionary.h"
#include "model/tables/block.h"

namespace kestrane {

namespace {

// Layout blocks whose layout was dropped at the end of the load for being
// empty go with it.
void DropEmptyLayoutBlocks(TsgDXFConverter& conv, const std::vector<TsgDXFBlock*>& layoutBlocks) {
  TsgDXFGroup* blocks = conv.Sections(msBlocks);
  if (!blocks) return;
  for (int i = blocks->Count() - 1; i >= 0; --i) {
    auto* b = dynamic_cast<TsgDXFBlock*>(blocks->Items(i));
    if (!b || b->IsLayoutBlock() || b->Count() != 0 || !b->Inserts().empty()) continue;
    if (std::find(layoutBlocks.begin(), layoutBlocks.end(), b) != layoutBlocks.end())
      blocks->DeleteEntity(i);
  }
}

}  // namespace

void LoadLegacyDwg(TsgDWGImage& image, std::string_view data, TsgCADFileVersion version) {
  TsgDXFConverter& conv = image.Converter();
  conv.Clear();
  conv.ResetHeadVars();
  conv.HeadVarStruct.ACADVer = version;
  conv.SetLoading(true);
  std::unique_ptr<Tdwg11Reader> reader;
  if (version >= acR11) reader = std::make_unique<Tdwg12Reader>(conv, data, version);
  else reader = std::make_unique<Tdwg11Reader>(conv, data, version);
  auto report = [&] {
    for (std::string& w : conv.Warnings) image.AddWarning(std::move(w));
    conv.Warnings.clear();
  };
  std::vector<TsgDXFBlock*> layoutBlocks;
  try {
    reader->ReadSections();
    reader->BuildDrawing();
    layoutBlocks = reader->LayoutList();
    reader.reset();
    conv.ObtainLayer("0");
    conv.LinkLoadedItems();
    conv.CompleteLoadedItems();
    conv.SetLoading(false);
  } catch (...) {
    reader.reset();
    conv.SetLoading(false);
    report();
    throw;
  }
  DropEmptyLayoutBlocks(conv, layoutBlocks);
  conv.RequestDrawOrder();
  report();
  image.SelectDefaultLayout();
}

}  // namespace kestrane
