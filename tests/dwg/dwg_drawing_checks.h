// What the DWG end-to-end corpus tests share: a load that gives its error as
// text, DXF outputs, the kinds written as their parts, and ezdxf's audit.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/drawing_summary.h"
#include "dxf/write/cad_to_dxf.h"
#include "model/core/cad_image.h"

namespace kestrane {

// The load's error message, empty when the file loaded.
inline std::string LoadError(TsgCADImage& image, const std::filesystem::path& file) {
  try {
    image.LoadFromFile(file);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

inline void WriteDxf(TsgCADImage& image, TsgCADFileVersion version, const std::filesystem::path& file) {
  TsgCADtoDXF writer(image);
  writer.SetVersion(version);
  writer.SaveToFile(file);
}

inline std::string DxfText(TsgCADImage& image, TsgCADFileVersion version = acR2013) {
  TsgCADtoDXF writer(image);
  writer.SetVersion(version);
  std::ostringstream out;
  writer.SaveToStream(out, "drawing.dxf");
  return out.str();
}

// Kinds the writer gives as the entities they are made of, so that their
// output holds other kinds than the drawing.
inline bool HasDecomposedKinds(const TDrawingSummary::TCounts& counts) {
  for (const char* kind : {"ACAD_PROXY_ENTITY", "3DSOLID", "REGION", "BODY"})
    if (counts.count(kind)) return true;
  return false;
}

// ezdxf's reading of DXF files: audit errors by file (-1: not read). Empty
// when ezdxf cannot be run. `tag` names the list file, one per test.
inline std::map<std::string, int> EzdxfAuditErrors(const std::vector<std::filesystem::path>& files,
                                                   const std::string& tag) {
  std::map<std::string, int> result;
  const std::filesystem::path list = std::filesystem::temp_directory_path() / ("kestrane_" + tag + "_list.txt");
  {
    std::ofstream out(list);
    for (const std::filesystem::path& f : files) out << f.string() << "\n";
  }
  const std::string command =
      "/usr/bin/python3 " KESTRANE_SHARED_DIR "/tools/ezsum.py - < \"" + list.string() + "\" 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  const std::regex fileRe("\"file\": \"([^\"]*)\""), okRe("\"ok\": true"), auditRe("\"audit_errors\": (\\d+)");
  std::string line;
  for (int c; (c = fgetc(pipe)) != EOF;) {
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    std::smatch f, a;
    if (std::regex_search(line, f, fileRe))
      result[f[1]] = std::regex_search(line, okRe) && std::regex_search(line, a, auditRe) ? std::stoi(a[1]) : -1;
    line.clear();
  }
  pclose(pipe);
  return result;
}

}  // namespace kestrane
