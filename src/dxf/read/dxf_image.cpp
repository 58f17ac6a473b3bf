// The DXF drawing image: loads a DXF file into a drawing database.
#include "dxf/read/dxf_image.h"

#include <memory>

#include "dxf/read/dxf_binary_reader.h"
#include "dxf/read/dxf_objects.h"
#include "model/core/model_error.h"

namespace kestrane {

void TsgCADdxfImage::LoadFromStream(std::string_view data) {
  LoadingScope scope(*this);
  SetVersionText({});
  if (data.empty()) throw EsgError("DXF read error on line 0: \r\nthe file is empty");
  int codeWidth = 2;
  std::unique_ptr<TdxfReader> reader;
  try {
    if (IsBinaryDXF(data, codeWidth))
      reader = std::make_unique<TdxfBinReader>(data.substr(kBinaryDxfSentinel.size()), codeWidth);
    else
      reader = std::make_unique<TdxfReader>(data);
  } catch (const std::exception& e) {
    throw EsgError(std::string("DXF read error on line 0: \r\n") + e.what());
  }
  TsgDXFConverter& conv = Converter();
  TdxfLoader loader(conv, *reader);
  auto report = [&] {
    for (std::string& w : reader->Warnings) AddWarning(std::move(w));
    reader->Warnings.clear();
    for (std::string& w : conv.Warnings) AddWarning(std::move(w));
    conv.Warnings.clear();
    SetVersionText(loader.VersionText);
  };
  try {
    loader.Read();
  } catch (...) {
    // The warnings and version text gathered so far are saved before the error goes on to the
    // caller.
    report();
    throw;
  }
  report();
  SelectDefaultLayout();
}

}  // namespace kestrane
