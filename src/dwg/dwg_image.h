// The DWG drawing image: loads a DWG file into a drawing database.
#pragma once

#include "model/core/cad_image.h"

namespace kestrane {

class TsgDWGImage : public TsgImageWithHandles {
 public:
  void LoadFromStream(std::string_view data) override;
  std::string_view FormatName() const override { return "dwg"; }
};

}  // namespace kestrane
