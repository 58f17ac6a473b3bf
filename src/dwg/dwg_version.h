// The version text at the start of a DWG file and the release it names.
#pragma once

#include <string>
#include <string_view>

#include "model/core/types.h"

namespace kestrane {

class TsgDXFConverter;

// The release of a DWG version text (the file's first six bytes), mapped by the
// database's version table. Texts it cannot map raise EdwgError with
// "Unsupported old DWG version ID:" (texts older than the oldest release) or
// "Unsupported new DWG version ID:" (any other), a blank and the text in
// double quotes.
TsgCADFileVersion DwgVersionFromText(TsgDXFConverter& conv, std::string_view text);

// The text with every byte outside printable ASCII written as \xNN, so that a
// version text of a damaged file is safe in a terminal and in JSON.
std::string PrintableVersionText(std::string_view text);

}  // namespace kestrane
