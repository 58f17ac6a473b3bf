// Entry points that run one untrusted buffer through the DXF reader and both DXF writers.
#include "dxf_fuzz_entry.h"

#include <sstream>
#include <string>

#include "dxf/write/cad_to_dxf.h"
#include "dxf/read/dxf_binary_reader.h"
#include "dxf/read/dxf_image.h"
#include "model/core/model_error.h"

namespace kestrane::fuzz {

namespace {

void WriteDxf(TsgCADImage& image, TsgCADFileVersion version) {
  TsgCADtoDXF writer(image);
  writer.SetVersion(version);
  std::ostringstream out;
  try {
    writer.SaveToStream(out, "fuzz-output.dxf");
  } catch (const EsgError&) {
    // Content the writer refuses (kinds not written yet, names it cannot
    // express) stops the save with a message: that is how it should fail.
  }
}

}  // namespace

void LoadAndWriteDxf(std::string_view data, TDxfInputForm form) {
  std::string withSentinel;
  if (form == TDxfInputForm::Binary && !data.starts_with(kBinaryDxfSentinel)) {
    withSentinel.reserve(kBinaryDxfSentinel.size() + data.size());
    withSentinel.append(kBinaryDxfSentinel).append(data);
    data = withSentinel;
  }
  TsgCADdxfImage image;
  try {
    image.LoadFromStream(data);
  } catch (const EsgError&) {
    return;
  }
  WriteDxfToMemory(image);
}

void WriteDxfToMemory(TsgCADImage& image) {
  WriteDxf(image, acR2013);
  WriteDxf(image, acR12);
}

}  // namespace kestrane::fuzz
