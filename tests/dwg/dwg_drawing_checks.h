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

#include <gtest/gtest.h>

#include <span>

#include "app/drawing_summary.h"
#include "dwg/dwg_image.h"
#include "dwg_corpus_files.h"
#include "dxf/read/dxf_image.h"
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

// Every drawing of the folders converts to DXF 2013 and R12; the 2013 output
// reads back with the drawing's counts (unless the drawing holds kinds
// written as their parts), the R12 output with its layers; ezdxf reads every
// output without audit errors. Under the sanitizers one drawing in three.
inline void CheckDxfConversions(std::span<const char* const> folders, const std::string& tag) {
  namespace fs = std::filesystem;
  if (!fs::is_directory(Corpus() / "dwg")) GTEST_SKIP() << "no corpus";
  const fs::path out = fs::temp_directory_path() / ("kestrane_" + tag + "_drawings");
  fs::remove_all(out);
  fs::create_directories(out);
  std::vector<fs::path> outputs;
  size_t n = 0;
  for (const char* folder : folders) {
    for (const fs::path& file : FilesIn(Corpus() / "dwg" / folder)) {
      if (SanitizerBuild() && n++ % 3 != 0) continue;
      const std::string name = std::string(folder) + "/" + file.filename().string();
      TsgDWGImage dwg;
      ASSERT_EQ(LoadError(dwg, file), "") << name;
      const TDrawingSummary s = SummarizeDrawing(dwg);
      EXPECT_GT(s.ModelEntities.size() + s.PaperEntities.size(), 0u) << name;
      for (const auto& [version, suffix] : {std::pair{acR2013, "2013"}, std::pair{acR12, "R12"}}) {
        const fs::path target = out / (file.stem().string() + "_" + folder + "_" + suffix + ".dxf");
        WriteDxf(dwg, version, target);
        outputs.push_back(target);
        TsgCADdxfImage back;
        ASSERT_EQ(LoadError(back, target), "") << name << " " << suffix;
        const TDrawingSummary b = SummarizeDrawing(back);
        EXPECT_EQ(b.Layers, s.Layers) << name << " " << suffix;
        if (version != acR2013) continue;
        EXPECT_EQ(b.Blocks, s.Blocks) << name;
        EXPECT_EQ(b.Layouts, s.Layouts) << name;
        if (HasDecomposedKinds(s.ModelEntities) || HasDecomposedKinds(s.PaperEntities) ||
            HasDecomposedKinds(s.BlockEntities))
          continue;
        EXPECT_EQ(b.ModelEntities, s.ModelEntities) << name;
        EXPECT_EQ(b.PaperEntities, s.PaperEntities) << name;
        EXPECT_EQ(b.BlockEntities, s.BlockEntities) << name;
      }
    }
  }
  const std::map<std::string, int> audit = EzdxfAuditErrors(outputs, tag);
  if (audit.empty()) GTEST_SKIP() << "ezdxf is not available";
  for (const fs::path& f : outputs) {
    const auto it = audit.find(f.string());
    ASSERT_NE(it, audit.end()) << f;
    EXPECT_EQ(it->second, 0) << f;
  }
}

}  // namespace kestrane
