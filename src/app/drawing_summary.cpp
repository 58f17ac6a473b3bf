// What a loaded drawing holds, counted for reports.
#include "app/drawing_summary.h"

#include <set>

#include "model/tables/block.h"
#include "model/core/converter.h"
#include "model/objects/dictionary.h"
#include "model/core/group.h"

namespace kestrane {

namespace {

// Counts the direct children of `block`: vertices, attributes and other
// sub-entities belong to their parent and are not counted on their own.
void CountEntities(const TsgDXFEntity& block, TDrawingSummary::TCounts& counts) {
  for (int i = 0; i < block.Count(); ++i) {
    if (const TsgDXFEntity* entity = block.Items(i)) ++counts[std::string(entity->DxfTypeName())];
  }
}

}  // namespace

TDrawingSummary SummarizeDrawing(const TsgCADImage& image) {
  const TsgDXFConverter& conv = image.Converter();
  TDrawingSummary summary;

  const TsgDXFBlock* model = conv.ModelSpaceBlock();
  std::set<const TsgDXFBlock*> layoutBlocks{model};
  if (model) CountEntities(*model, summary.ModelEntities);

  summary.Layouts = conv.LayoutCount();
  for (int i = 0; i < summary.Layouts; ++i) {
    const TsgDXFLayout* layout = conv.Layouts(i);
    const TsgDXFBlock* block = layout ? layout->BlockIfAny() : nullptr;
    if (!block || !layoutBlocks.insert(block).second) continue;
    CountEntities(*block, summary.PaperEntities);
  }

  if (const TsgDXFGroup* blocks = conv.Sections(msBlocks)) {
    for (int i = 0; i < blocks->Count(); ++i) {
      const auto* block = dynamic_cast<const TsgDXFBlock*>(blocks->Items(i));
      if (!block || block->IsLayoutBlock() || layoutBlocks.count(block)) continue;
      ++summary.Blocks;
      CountEntities(*block, summary.BlockEntities);
    }
  }

  if (const TsgDXFGroup* layers = conv.Sections(msLayers)) summary.Layers = layers->Count();
  return summary;
}

}  // namespace kestrane
