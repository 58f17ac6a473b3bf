// The names the command line accepts for a DXF version to write.
#include "cli/dxf_version_option.h"

#include <array>
#include <cctype>

namespace kestrane {

namespace {

// Names and texts must be in upper case, because ParseDxfVersion compares them with upper-cased
// input.
struct VersionRow {
  std::string_view name;
  std::string_view text;  // the $ACADVER of such files; R11 shares AC1009 with R12
  TsgCADFileVersion version;
};

// The row order is also the order in which DxfVersionChoices lists the names.
constexpr std::array<VersionRow, 12> kVersions{{
    {"R9", "AC1004", acR09},
    {"R10", "AC1006", acR10},
    {"R11", "", acR11},
    {"R12", "AC1009", acR12},
    {"R13", "AC1012", acR13},
    {"R14", "AC1014", acR14},
    {"2000", "AC1015", acR2000},
    {"2004", "AC1018", acR2004},
    {"2007", "AC1021", acR2007},
    {"2010", "AC1024", acR2010},
    {"2013", "AC1027", acR2013},
    {"2018", "AC1032", acR2018},
}};

std::string Upper(std::string_view text) {
  std::string result(text);
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

}  // namespace

std::optional<TsgCADFileVersion> ParseDxfVersion(std::string_view text) {
  const std::string wanted = Upper(text);
  for (const VersionRow& row : kVersions) {
    // A row without a text is found by name only. Without the emptiness test, an empty argument
    // would match such a row.
    if (wanted == row.name || (!row.text.empty() && wanted == row.text)) return row.version;
  }
  return std::nullopt;
}

std::string DxfVersionChoices() {
  std::string names, texts;
  for (const VersionRow& row : kVersions) {
    if (!names.empty()) names += ' ';
    names += row.name;
    // A row without a text still adds its name but no blank entry to the second list.
    if (row.text.empty()) continue;
    if (!texts.empty()) texts += ' ';
    texts += row.text;
  }
  names += " (or ";
  names += texts;
  names += ')';
  return names;
}

}  // namespace kestrane
