// The export frame's file step: the whole output goes through one stream.
#include "model/export/cad_export.h"

#include <fstream>

#include "model/core/model_error.h"

namespace kestrane {

void TsgCADExport::SaveToFile(const std::filesystem::path& fileName) {
  warnings_.clear();
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  if (!out) throw EsgError("Cannot create file \"" + fileName.string() + "\"");
  SaveToStream(out, fileName);
  out.flush();
  if (!out) throw EsgError("Cannot write file \"" + fileName.string() + "\"");
}

}  // namespace kestrane
