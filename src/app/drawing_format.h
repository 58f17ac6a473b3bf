// The two drawing file formats and the conversion directions between them.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "model/core/types.h"

namespace kestrane {

enum TDrawingFormat : std::uint8_t { dfDwg, dfDxf };

// The direction of one file of a conversion job.
enum TConversionKind : std::uint8_t { ckDwgToDxf, ckDxfToDwg };

// The format named by a path's extension (".dwg", ".dxf", in any case), or
// none for any other extension.
std::optional<TDrawingFormat> FormatFromPath(const std::filesystem::path& path);

// "dwg" or "dxf".
std::string_view FormatName(TDrawingFormat format);

// ".dwg" or ".dxf".
std::string_view FormatExtension(TDrawingFormat format);

// The direction that turns a file of `source` format into the other format.
TConversionKind KindFromFormat(TDrawingFormat source);
TDrawingFormat SourceFormat(TConversionKind kind);
TDrawingFormat TargetFormat(TConversionKind kind);

// The version a writer of `target` format is set to: DWG is always written as
// AutoCAD 2000 (AC1015), DXF in the version chosen.
TsgCADFileVersion WriterVersion(TDrawingFormat target, TsgCADFileVersion dxfVersion);

}  // namespace kestrane
