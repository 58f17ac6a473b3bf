// Entry points that run one untrusted buffer through the DXF reader and both DXF writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestrane {
class TsgCADImage;
}

namespace kestrane::fuzz {

// Which reader a buffer is meant for. The binary form adds the binary DXF
// sentinel in front of a buffer that does not start with it, so that every
// input reaches the binary pair reader.
enum class TDxfInputForm { Ascii, Binary };

// Loads `data` as a DXF file through the image's load path, then writes the
// drawing as DXF 2013 and as R12 into memory. A load or save that fails with
// the drawing errors (EsgError, ENotAvailable) is a clean outcome; any other
// exception escapes and is a fault.
void LoadAndWriteDxf(std::string_view data, TDxfInputForm form);

// Writes a loaded drawing as DXF 2013 and as R12 into memory; a save the
// writer refuses with the drawing error is a clean outcome.
void WriteDxfToMemory(TsgCADImage& image);

}  // namespace kestrane::fuzz
