// Creation of the drawing image and the writer for each file format.
#pragma once

#include <memory>

#include "app/drawing_format.h"
#include "model/export/cad_export.h"
#include "model/core/cad_image.h"

namespace kestrane {

// Makes the reader side (an empty image of a format) and the writer side (a
// writer of a format over a loaded image). The conversion job and the command
// line only meet the format engines through this.
class TEngineFactory {
 public:
  virtual ~TEngineFactory() = default;
  virtual std::unique_ptr<TsgCADImage> CreateImage(TDrawingFormat format) const = 0;
  virtual std::unique_ptr<TsgCADExport> CreateWriter(TDrawingFormat format, TsgCADImage& image) const = 0;
};

// The engines of this build: TsgDWGImage and TsgCADdxfImage, TsgCADtoDXF and TsgCADtoDWG.
const TEngineFactory& StandardEngines();

}  // namespace kestrane
