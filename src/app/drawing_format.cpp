// The two drawing file formats and the conversion directions between them.
#include "app/drawing_format.h"

#include <array>
#include <cctype>
#include <string>

namespace kestrane {

namespace {

// Maps file extensions to formats and formats to conversion directions. One table serves the
// lookups both ways: it is searched by extension for a path and indexed by enum value for a name
// or extension. The direction functions rest on there being two formats, so a source settles its
// target.
struct FormatRow {
  TDrawingFormat format;
  std::string_view name;
  std::string_view extension;
};

// Rows must stand in the order of the TDrawingFormat values, because FormatName and
// FormatExtension use the enum as an index: dfDxf is 1 and finds the second row.
constexpr std::array<FormatRow, 2> kFormats{{
    {dfDwg, "dwg", ".dwg"},
    {dfDxf, "dxf", ".dxf"},
}};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter: a byte above 127 may be a negative char, which tolower does not accept.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

std::optional<TDrawingFormat> FormatFromPath(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  for (const FormatRow& row : kFormats) {
    if (EqualsIgnoringCase(extension, row.extension)) return row.format;
  }
  return std::nullopt;
}

std::string_view FormatName(TDrawingFormat format) { return kFormats.at(format).name; }

std::string_view FormatExtension(TDrawingFormat format) { return kFormats.at(format).extension; }

TConversionKind KindFromFormat(TDrawingFormat source) {
  return source == dfDwg ? ckDwgToDxf : ckDxfToDwg;
}

TDrawingFormat SourceFormat(TConversionKind kind) { return kind == ckDwgToDxf ? dfDwg : dfDxf; }

TDrawingFormat TargetFormat(TConversionKind kind) { return kind == ckDwgToDxf ? dfDxf : dfDwg; }

TsgCADFileVersion WriterVersion(TDrawingFormat target, TsgCADFileVersion dxfVersion) {
  return target == dfDwg ? acR2000 : dxfVersion;
}

}  // namespace kestrane
