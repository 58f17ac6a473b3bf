// What a loaded drawing holds, counted for reports.
#include "app/drawing_summary.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "dwg/dwg_image.h"
#include "model/core/code_page.h"
#include "model/core/text_encoding.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"
#include "model/core/converter.h"
#include "model/objects/dictionary.h"
#include "model/core/group.h"
#include "model/core/spare_thread.h"

namespace kestrane {

namespace {

// Kinds met and how often, by name views: a drawing has a few kinds and many
// entities, and the last kind met answers most of them.
using TKindCounts = std::vector<std::pair<std::string_view, int>>;

void CountKinds(const TsgDXFEntity& block, std::size_t begin, std::size_t end, TKindCounts& kinds) {
  std::size_t last = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const TsgDXFEntity* entity = block.Items(static_cast<int>(i));
    if (!entity) continue;
    const std::string_view name = entity->DxfTypeName();
    // Names are mostly the classes' constants: the same address is the same name.
    const auto same = [&name](std::string_view kind) {
      return (kind.data() == name.data() && kind.size() == name.size()) || kind == name;
    };
    if (last < kinds.size() && same(kinds[last].first)) {
      ++kinds[last].second;
      continue;
    }
    last = 0;
    while (last < kinds.size() && !same(kinds[last].first)) ++last;
    if (last == kinds.size()) kinds.emplace_back(name, 0);
    ++kinds[last].second;
  }
}

// Entities counted together; a large layout is counted in pieces on a
// spare thread as well.
constexpr std::size_t kCountPiece = 4096;

// Counts the direct children of `block`: vertices, attributes and other
// sub-entities belong to their parent and are not counted on their own.
void CountEntities(const TsgDXFEntity& block, TDrawingSummary::TCounts& counts) {
  const auto n = static_cast<std::size_t>(std::max(0, block.Count()));
  std::vector<TKindCounts> pieces(PieceCount(n, kCountPiece));
  RunInPieces(n, kCountPiece, [&](std::size_t piece, std::size_t begin, std::size_t end) {
    CountKinds(block, begin, end, pieces[piece]);
  });
  for (const TKindCounts& piece : pieces)
    for (const auto& [name, count] : piece) counts[std::string(name)] += count;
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

namespace {

THeaderValue Arrow(std::uint8_t code) {
  if (code == datNotSet) return std::monostate{};
  return std::string(ArrowTypeName(static_cast<TsgDimArrowType>(code)));
}

}  // namespace

std::vector<THeaderVariable> HeaderVariables(const TsgHeadVarStruct& h) {
  const TsgDimStyle& d = h.DimProps;
  auto text = [&h](const std::string& s) -> THeaderValue { return CodePageToUtf8(s, h.CodePage); };
  return {
      {"$CECOLOR", h.CEColor},
      {"$CLAYER", text(h.CLayer)},
      {"$CELTYPE", text(h.CELType)},
      {"$CELTSCALE", h.CELTScale},
      {"$CELWEIGHT", h.CELWeight},
      {"$DWGCODEPAGE", CodePageName(h.CodePage)},
      {"$DIMSTYLE", text(h.DimStyle)},
      {"$DIMTXSTY", text(h.DIMTXSTY)},
      {"$DIMALT", d.DimAlt},
      {"$DIMALTF", d.DimAltF},
      {"$DIMAPOST", text(d.DimAPost)},
      {"$DIMASZ", d.DimAsz},
      {"$DIMSAH", d.DimSah},
      {"$DIMBLK", Arrow(d.DimBlk)},
      {"$DIMBLK1", Arrow(d.DimBlk1)},
      {"$DIMBLK2", Arrow(d.DimBlk2)},
      {"$DIMLDRBLK", Arrow(d.DimLdrBlk)},
      {"$DIMCEN", d.DimCen},
      {"$DIMCLRD", d.DimClrD},
      {"$DIMCLRE", d.DimClrE},
      {"$DIMCLRT", d.DimClrT},
      {"$DIMSD1", d.DimSD1},
      {"$DIMSD2", d.DimSD2},
      {"$DIMSE1", d.DimSE1},
      {"$DIMSE2", d.DimSE2},
      {"$DIMDEC", d.DimDec},
      {"$DIMEXE", d.DimExe},
      {"$DIMEXO", d.DimExo},
      {"$DIMGAP", d.DimGap},
      {"$DIMLFAC", d.DimLFac},
      {"$DIMLWD", d.DimLwD},
      {"$DIMLWE", d.DimLwE},
      {"$DIMPOST", text(d.DimPost)},
      {"$DIMSCALE", d.DimScale},
      {"$DIMTAD", d.DimTad},
      {"$DIMTIH", d.DimTih},
      {"$DIMTIX", d.DimTix},
      {"$DIMTOH", d.DimToh},
      {"$DIMTXT", d.DimTxt},
      {"$EXTMIN", h.EXTMIN},
      {"$EXTMAX", h.ExtMax},
      {"$TEXTSTYLE", text(h.TextStyle)},
      {"$FILLETRAD", h.FILLETRAD},
      {"$INSUNITS", h.InsUnits},
      {"$LTSCALE", h.LTScale},
      {"$MEASUREMENT", h.Measurement},
      {"$PDMODE", h.PDMODE},
      {"$PDSIZE", h.PDSIZE},
      {"$TEXTSIZE", h.TextSize},
      {"$TILEMODE", h.TileMode},
      {"$UCSORG", h.UCSORG},
      {"$UCSXDIR", h.UCSXDir},
      {"$UCSYDIR", h.UCSYDir},
      {"$ACADVER", VersionToText(h.ACADVer)},
      {"$INSBASE", h.InsBase},
      {"$ATTMODE", h.AttributeMode},
  };
}

std::optional<std::vector<THeaderVariable>> LoadedHeader(const TsgCADImage& image, bool loaded) {
  const TsgHeadVarStruct& header = image.Converter().HeadVarStruct;
  bool read = loaded;
  if (!read) {
    if (const auto* dwg = dynamic_cast<const TsgDWGImage*>(&image))
      read = dwg->HeaderRead();
    else
      // A DXF reader stores its header section as a whole when the section
      // ends: a record that differs from the defaults has been read.
      read = !(header == TsgHeadVarStruct{});
  }
  if (!read) return std::nullopt;
  return HeaderVariables(header);
}

}  // namespace kestrane
