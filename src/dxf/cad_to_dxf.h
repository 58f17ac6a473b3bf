// The DXF writer: saves a drawing database as a DXF file.
#pragma once

#include "model/cad_export.h"

namespace kestrane {

class TsgCADtoDXF : public TsgCADExport {
 public:
  using TsgCADExport::TsgCADExport;
  void SaveToStream(std::ostream& stream, const std::filesystem::path& finalName) override;
};

}  // namespace kestrane
