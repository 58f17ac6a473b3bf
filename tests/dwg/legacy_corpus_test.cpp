// The DWG files before R13 of the shared corpus: each loads, converts to DXF
// R12 and 2013 that ezdxf reads without audit errors and with the entity
// counts of the loaded drawing; the drawings with a DXF twin have its
// model-space counts; files older than R9 are refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dwg/dwg_error.h"
#include "dwg/dwg_image.h"
#include "dwg_corpus_files.h"
#include "dxf/write/cad_to_dxf.h"
#include "model/core/converter.h"
#include "model/objects/dictionary.h"
#include "model/tables/block.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using Counts = std::map<std::string, int>;

// These are the folders whose files must load; "AC1.40" is left out because its files must be
// refused, which FilesBeforeR9AreRefused checks.
constexpr const char* kFolders[] = {"AC2.10", "AC1003", "AC1004", "AC1006", "AC1009"};

// A null block gives an empty map, which compares equal to what ParseCounts returns for a missing
// or empty object.
Counts BlockCounts(const TsgDXFBlock* block) {
  Counts counts;
  if (block)
    for (int i = 0; i < block->Count(); ++i) ++counts[std::string(block->Items(i)->DxfTypeName())];
  return counts;
}

// The object named `key` of one ezsum.py line, as type counts.
Counts ParseCounts(const std::string& line, const std::string& key) {
  Counts counts;
  // The opening quote is part of the search text, so "entities" does not match inside
  // "paper_entities".
  const std::string head = "\"" + key + "\": {";
  const size_t start = line.find(head);
  if (start == std::string::npos) return counts;
  size_t i = start + head.size();
  // The first closing brace ends the object, so its values must be plain numbers, not nested
  // objects. Without a brace, end is npos and the loop stops when no further quote is found.
  const size_t end = line.find('}', i);
  while (i < end) {
    const size_t q1 = line.find('"', i);
    if (q1 >= end) break;
    const size_t q2 = line.find('"', q1 + 1);
    const size_t colon = line.find(':', q2);
    // For {"LINE": 3, "ARC": 1} the first pass stores LINE = 3, since atoi skips the blank and
    // stops at the comma. The next search starts after that comma; after ARC it starts past the
    // brace and the loop ends.
    counts[line.substr(q1 + 1, q2 - q1 - 1)] = std::atoi(line.c_str() + colon + 1);
    i = line.find_first_of(",}", colon);
    if (i == std::string::npos) break;
    ++i;
  }
  return counts;
}

// One line of ezsum.py output per file.
std::vector<std::string> EzSummaries(const std::vector<fs::path>& files) {
  // The process id keeps test processes running at the same time from overwriting each other's
  // list.
  const fs::path list =
      fs::temp_directory_path() / ("kestrane_legacy_list_" + std::to_string(getpid()) + ".txt");
  {
    // The stream lives in its own scope so that it is flushed and closed before the script reads
    // the list.
    std::ofstream out(list);
    for (const fs::path& f : files) out << f.string() << '\n';
  }
  const std::string command = "/usr/bin/python3 '" KESTRANE_SHARED_DIR "/tools/ezsum.py' - < '" +
                              list.string() + "' 2>/dev/null";
  std::vector<std::string> lines;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return lines;
  std::string line;
  // The character is held as an int so that EOF stays distinct from a 0xFF byte.
  for (int c; (c = std::fgetc(pipe.get())) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    // A line counts only once its newline arrives; the callers compare the number of lines with
    // the number of files before they index.
    lines.push_back(line);
    line.clear();
  }
  // pclose waits for the script to end, so the list is not removed while it may still be read.
  pipe.reset();
  fs::remove(list);
  return lines;
}

// Looks for the module with the same interpreter that EzSummaries runs, so a module installed for
// another Python does not count.
bool HaveEzdxf() {
  return fs::exists(fs::path(KESTRANE_SHARED_DIR) / "tools" / "ezsum.py") &&
         std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0;
}

// One DXF file that was written, with the counts of the loaded drawing it must reproduce.
struct Output {
  std::string Source;
  fs::path File;
  Counts Model, Paper;
};

TEST(LegacyCorpus, ConvertsToDxfThatEzdxfReads) {
  if (!fs::is_directory(Corpus() / "dwg" / "AC1009")) GTEST_SKIP() << "no corpus";
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  std::vector<fs::path> files;
  for (const char* folder : kFolders)
    for (const fs::path& f : FilesIn(Corpus() / "dwg" / folder)) files.push_back(f);
  // Sanitizer builds take every eighth file: of 20 files, those at 0, 8 and 16.
  if (SanitizerBuild()) {
    std::vector<fs::path> sample;
    for (size_t i = 0; i < files.size(); i += 8) sample.push_back(files[i]);
    files.swap(sample);
  }
  const fs::path dir = fs::temp_directory_path() / ("kestrane_legacy_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::vector<Output> outputs;
  int n = 0;
  for (const fs::path& file : files) {
    const std::string rel = fs::relative(file, Corpus()).generic_string();
    TsgDWGImage image;
    try {
      image.LoadFromFile(file);
    } catch (const std::exception& e) {
      // A failure is recorded and the loop goes on, so one bad drawing does not hide the results
      // of the rest.
      ADD_FAILURE() << rel << ": " << e.what();
      continue;
    }
    const TsgDXFConverter& conv = image.Converter();
    const Counts model = BlockCounts(conv.ModelSpaceBlock());
    // Only the layout at index 1 is compared as paper space; entities in further layouts are not
    // counted here.
    const Counts paper = conv.LayoutCount() > 1 ? BlockCounts(conv.Layouts(1)->BlockIfAny()) : Counts{};
    for (const TsgCADFileVersion version : {acR12, acR2013}) {
      // The number grows with each attempt, so the two versions of a drawing get separate files.
      const fs::path out = dir / (std::to_string(n++) + ".dxf");
      TsgCADtoDXF writer(image);
      writer.SetVersion(version);
      try {
        writer.SaveToFile(out);
      } catch (const std::exception& e) {
        ADD_FAILURE() << rel << " as " << ReleaseLabel(version) << ": " << e.what();
        continue;
      }
      // Only files that were saved are listed, which keeps outputs and the summary lines paired by
      // index.
      outputs.push_back({rel + " as " + ReleaseLabel(version), out, model, paper});
    }
  }
  std::vector<fs::path> written;
  for (const Output& o : outputs) written.push_back(o.File);
  const std::vector<std::string> lines = EzSummaries(written);
  ASSERT_EQ(lines.size(), outputs.size()) << "ezsum.py gives one line per file";
  for (size_t i = 0; i < outputs.size(); ++i) {
    const Output& o = outputs[i];
    const std::string& line = lines[i];
    // These are plain text matches, so they depend on the script's exact spacing and on a comma
    // after the audit count.
    EXPECT_NE(line.find("\"ok\": true"), std::string::npos) << o.Source << ": " << line;
    EXPECT_NE(line.find("\"audit_errors\": 0,"), std::string::npos) << o.Source << ": " << line;
    EXPECT_EQ(ParseCounts(line, "entities"), o.Model) << o.Source;
    EXPECT_EQ(ParseCounts(line, "paper_entities"), o.Paper) << o.Source;
  }
  fs::remove_all(dir);
}

// Types the reader has no class for (shapes, R10's record 18 that ezdxf
// sees as a closed polyline) are not read; the 3D lines of R10 files are lines.
TEST(LegacyCorpus, ModelSpaceMatchesTheDxfTwins) {
  if (!fs::is_directory(Corpus() / "dwg" / "AC1009")) GTEST_SKIP() << "no corpus";
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  struct Twin {
    const char* dwg;
    const char* dxf;
    Counts differences;  // ezdxf's count minus ours, by type
  };
  const Twin twins[] = {
      {"dwg/AC1003/dim.dwg", "dxf/AC1003/dim.dxf", {}},
      {"dwg/AC1006/entities.dwg", "dxf/AC1006/entities.dxf",
       {{"SHAPE", 1}, {"POLYLINE", 1}, {"3DLINE", 1}, {"LINE", -1}}},
      {"dwg/AC1009/entities-2d.dwg", "dxf/AC1009/entities-2d.dxf", {{"SHAPE", 1}}},
  };
  std::vector<fs::path> dxfs;
  for (const Twin& t : twins) dxfs.push_back(Corpus() / t.dxf);
  const std::vector<std::string> lines = EzSummaries(dxfs);
  ASSERT_EQ(lines.size(), dxfs.size());
  for (size_t i = 0; i < dxfs.size(); ++i) {
    TsgDWGImage image;
    image.LoadFromFile(Corpus() / twins[i].dwg);
    Counts ours = BlockCounts(image.Converter().ModelSpaceBlock());
    for (const auto& [type, extra] : twins[i].differences) {
      // A type missing from ours starts at 0, so SHAPE becomes 1.
      ours[type] += extra;
      // ParseCounts has no entry for a type absent from the twin, and maps compare by key as well.
      // A LINE count of 1 with a difference of -1 must therefore vanish, not stay as 0.
      if (ours[type] == 0) ours.erase(type);
    }
    EXPECT_EQ(ours, ParseCounts(lines[i], "entities")) << twins[i].dwg;
  }
}

TEST(LegacyCorpus, FilesBeforeR9AreRefused) {
  const std::vector<fs::path> files = FilesIn(Corpus() / "dwg" / "AC1.40");
  if (files.empty()) GTEST_SKIP() << "no corpus";
  for (const fs::path& file : files) {
    TsgDWGImage image;
    try {
      image.LoadFromFile(file);
      ADD_FAILURE() << file << " loads";
    } catch (const EdwgError& e) {
      // The whole message is compared, so a change in its wording or quotes fails this test.
      EXPECT_STREQ(e.what(), "Unsupported old DWG version ID: \"AC1.40\"") << file;
    }
  }
}

}  // namespace
}  // namespace kestrane
