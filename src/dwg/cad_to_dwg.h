// The DWG writer: saves a drawing database as a DWG file.
#pragma once

#include "model/export/cad_export.h"

namespace kestrane {

class TsgCADtoDWG : public TsgCADExport {
 public:
  using TsgCADExport::TsgCADExport;
  void SaveToStream(std::ostream& stream, const std::filesystem::path& finalName) override;
};

}  // namespace kestrane
