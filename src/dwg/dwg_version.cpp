// The version text at the start of a DWG file and the release it names.
#include "dwg/dwg_version.h"

#include "dwg/dwg_error.h"
#include "model/core/converter.h"

namespace kestrane {

TsgCADFileVersion DwgVersionFromText(TsgDXFConverter& conv, std::string_view text) {
  TsgCADFileVersion version = acR09;
  int result = vtError;
  try {
    result = conv.TsgDXFConverter::VersionFromText(text, version);
  } catch (const std::exception&) {
    result = vtError;  // counts as a newer version
  }
  if (result == vtOk) return version;
  const bool old = result == vtNoVersion || result == vtTooOld;
  throw EdwgError(std::string(old ? "Unsupported old DWG version ID:" : "Unsupported new DWG version ID:") +
                  " \"" + PrintableVersionText(text) + "\"");
}

std::string PrintableVersionText(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    }
  }
  return out;
}

}  // namespace kestrane
