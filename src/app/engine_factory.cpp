// Creation of the drawing image and the writer for each file format.
#include "app/engine_factory.h"

#include "dwg/write/cad_to_dwg.h"
#include "dwg/write/entities/dwg_entity_encoder.h"
#include "dwg/write/objects/dwg_object_writer.h"
#include "dwg/dwg_image.h"
#include "dxf/write/cad_to_dxf.h"
#include "dxf/read/dxf_image.h"

namespace kestrane {

namespace {

// Chooses the concrete reader and writer by format: dfDwg gets the DWG classes, any other value
// the DXF ones. A writer is built over the image it will save, so the image must outlive it.
class TStandardEngines final : public TEngineFactory {
 public:
  std::unique_ptr<TsgCADImage> CreateImage(TDrawingFormat format) const override {
    if (format == dfDwg) return std::make_unique<TsgDWGImage>();
    return std::make_unique<TsgCADdxfImage>();
  }

  std::unique_ptr<TsgCADExport> CreateWriter(TDrawingFormat format, TsgCADImage& image) const override {
    if (format == dfDwg) {
      auto writer = std::make_unique<TsgCADtoDWG>(image);
      // The DWG writer is handed out with its object writer, itself built around an entity
      // encoder, already set.
      writer->SetObjectWriter(CreateDwgObjectWriter(CreateDwgEntityEncoder()));
      return writer;
    }
    return std::make_unique<TsgCADtoDXF>(image);
  }
};

}  // namespace

const TEngineFactory& StandardEngines() {
  // Built once, on the first call; it has no data members, so callers can share it.
  static const TStandardEngines engines;
  return engines;
}

}  // namespace kestrane
