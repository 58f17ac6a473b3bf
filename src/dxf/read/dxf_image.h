// The DXF drawing image: loads a DXF file into a drawing database.
#pragma once

#include "model/core/cad_image.h"

namespace kestrane {

class TsgCADdxfImage : public TsgImageWithHandles {
 public:
  void LoadFromStream(std::string_view data) override;
  std::string_view FormatName() const override { return "dxf"; }
};

}  // namespace kestrane
