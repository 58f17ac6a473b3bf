// The DWG drawing image: loads a DWG file into a drawing database.
#pragma once

#include "model/core/cad_image.h"

namespace kestrane {

class TsgDWGImage : public TsgImageWithHandles {
 public:
  TsgDWGImage();

  void LoadFromStream(std::string_view data) override;
  std::string_view FormatName() const override { return "dwg"; }

  // True when the last load read the header variables into the database,
  // also when it failed afterwards.
  bool HeaderRead() const { return headerRead_; }

 private:
  bool headerRead_ = false;
};

}  // namespace kestrane
