// Corpus check of the DXF writer: every readable corpus DXF written in every version is read back
// by our reader and by ezdxf with the same model-space content.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dxf/write/cad_to_dxf.h"
#include "dxf/read/dxf_image.h"
#include "model/tables/block.h"
#include "model/core/converter.h"
#include "model/core/model_error.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using Counts = std::map<std::string, int>;

// The kinds that came with 2000, and what each is written as before it: one
// entity of that kind, or several (a multileader: its leaders and its content).
struct NewerKind {
  const char* type;
  const char* replacement;
  bool one;
};
constexpr NewerKind kNewerKinds[] = {{"ARC_DIMENSION", "INSERT", true},
                                     {"LARGE_RADIAL_DIMENSION", "INSERT", true},
                                     {"MESH", "POLYLINE", true},
                                     {"MULTILEADER", "LEADER", false},
                                     {"PDFUNDERLAY", "POLYLINE", true},
                                     {"DWFUNDERLAY", "POLYLINE", true},
                                     {"DGNUNDERLAY", "POLYLINE", true}};

// What a source entity is written as from R14 on, where the writer replaces a
// kind by one entity; "" where it becomes several.
std::string WrittenType(std::string_view type, TsgCADFileVersion version) {
  if (type == "HELIX") return version < acR2007 ? "SPLINE" : "HELIX";
  // Tables are ACAD_TABLE from 2004 and the block reference that shows them before.
  if (type == "ACAD_TABLE" && version < acR2004) return "INSERT";
  if (type == "MPOLYGON") return "HATCH";
  if (version < acR2000)
    for (const NewerKind& k : kNewerKinds)
      if (type == k.type) return k.one ? k.replacement : "";
  return std::string(type);
}

// The entity kinds of R9 to R12 files.
const std::set<std::string, std::less<>> kR12Types = {
    "LINE", "POINT", "CIRCLE", "ARC", "TRACE", "SOLID", "TEXT", "SHAPE", "INSERT",
    "ATTDEF", "ATTRIB", "POLYLINE", "3DFACE", "DIMENSION", "VIEWPORT"};

// Kinds named by the writer's warnings "<TYPE> entities are not written...: N".
std::set<std::string> LeftOutTypes(const std::vector<std::string>& warnings) {
  std::set<std::string> types;
  for (const std::string& w : warnings) {
    const std::size_t end = w.find(" entities are not written");
    if (end != std::string::npos) types.insert(w.substr(0, end));
  }
  return types;
}

// The warnings "<TYPE> entities are not written in <version> DXF: N" of kinds
// the version lacks and that have no replacement, with their counts.
std::map<std::string, int> LeftOutCounts(const std::vector<std::string>& warnings, TsgCADFileVersion version) {
  std::map<std::string, int> counts;
  if (version >= acR2000) return counts;
  for (const std::string& w : warnings) {
    const std::size_t end = w.find(" entities are not written in ");
    const std::size_t colon = w.rfind(": ");
    if (end != std::string::npos && colon != std::string::npos && colon > end)
      counts[w.substr(0, end)] += std::atoi(w.c_str() + colon + 2);
  }
  return counts;
}

// Kinds written as the entities they are made of: counts cannot be compared.
bool IsDecomposed(std::string_view type) {
  return type == "REGION" || type == "BODY" || type == "3DSOLID" || type == "ACAD_PROXY_ENTITY" ||
         type.ends_with("SURFACE");
}

// Model-space counts by type; with a target version, by the type each entity is written as.
Counts ModelCounts(TsgCADImage& image, const TsgCADFileVersion* target, bool& comparable) {
  Counts counts;
  const TsgDXFBlock* model = image.Converter().ModelSpaceBlock();
  for (int i = 0; model && i < model->Count(); ++i) {
    const std::string_view type = model->Items(i)->DxfTypeName();
    if (IsDecomposed(type)) comparable = false;
    const std::string written = target ? WrittenType(type, *target) : std::string(type);
    if (written.empty()) comparable = false;
    ++counts[written];
  }
  return counts;
}

// ezdxf's reading of one file: audit errors (-1: not read), whether every one
// shown is about a name escaped as \U+XXXX, and model-space counts.
struct EzSummary {
  int errors = -1;
  bool onlyEscapedNames = false;
  Counts counts;
};

// ezdxf's reading of many files in one process, by file.
std::map<std::string, EzSummary> EzdxfSummaries(const std::vector<fs::path>& files,
                                                             const fs::path& listFile) {
  std::map<std::string, EzSummary> result;
  {
    std::ofstream list(listFile);
    for (const fs::path& f : files) list << f.string() << "\n";
  }
  const std::string command = "/usr/bin/python3 " KESTRANE_SHARED_DIR "/tools/ezsum.py - < \"" +
                              listFile.string() + "\" 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  const std::regex fileRe("\"file\": \"([^\"]*)\""), auditRe("\"audit_errors\": (\\d+)"),
      entitiesRe("\"entities\": \\{([^}]*)\\}"), pairRe("\"([^\"]+)\": (\\d+)"),
      firstRe("\"audit_first\": \\[(.*?)\\]"), messageRe("\"((?:[^\"\\\\]|\\\\.)*)\"");
  char buffer[1 << 16];
  std::string line;
  while (fgets(buffer, sizeof buffer, pipe)) {
    line += buffer;
    if (line.empty() || line.back() != '\n') continue;
    std::smatch m;
    if (std::regex_search(line, m, fileRe)) {
      EzSummary& entry = result[m[1]];
      std::smatch a;
      entry.errors = std::regex_search(line, a, auditRe) ? std::stoi(a[1]) : -1;
      std::smatch f;
      if (std::regex_search(line, f, firstRe)) {
        const std::string shown = f[1];
        entry.onlyEscapedNames = true;
        for (std::sregex_iterator it(shown.begin(), shown.end(), messageRe), end; it != end; ++it)
          if ((*it)[1].str().find("name \\\"\\\\U+") == std::string::npos)
            entry.onlyEscapedNames = false;
      }
      std::smatch e;
      if (std::regex_search(line, e, entitiesRe)) {
        const std::string body = e[1];
        for (std::sregex_iterator it(body.begin(), body.end(), pairRe), end; it != end; ++it)
          entry.counts[(*it)[1]] = std::stoi((*it)[2]);
      }
    }
    line.clear();
  }
  pclose(pipe);
  return result;
}

TEST(DxfCorpusWrite, EveryVersionReadsBackWithTheSameContent) {
  const fs::path corpus = fs::path(KESTRANE_SHARED_DIR) / "corpus" / "dxf";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no python3 with ezdxf";
  const fs::path out = fs::temp_directory_path() / ("kestrane_corpus_write_" + std::to_string(getpid()));
  fs::create_directories(out);

  struct Target { TsgCADFileVersion version; const char* tag; };
  const Target versions[] = {{acR09, "r9"},      {acR10, "r10"},     {acR11, "r11"},
                             {acR12, "r12"},     {acR13, "r13"},     {acR14, "r14"},
                             {acR2000, "r2000"}, {acR2004, "r2004"}, {acR2007, "r2007"},
                             {acR2010, "r2010"}, {acR2013, "r2013"}, {acR2018, "r2018"}};
  // Sanitizer builds are slow: a sample is enough there.
  const char* san = std::getenv("KESTRANE_SANITIZER_BUILD");
  const std::size_t step = san && std::string(san) == "1" ? 9 : 1;
  std::vector<fs::path> sources;
  for (const auto& entry : fs::recursive_directory_iterator(corpus))
    if (entry.is_regular_file() && entry.path().extension() == ".dxf" &&
        entry.path().parent_path().filename() != "binary")
      sources.push_back(entry.path());
  std::sort(sources.begin(), sources.end());

  struct Written {
    fs::path source, output;
    TsgCADFileVersion version;
    Counts want;  // model-space counts ezdxf and our reader must find, when comparable
    bool comparable;
    Counts sourceCounts;  // the source's own model-space counts
  };
  std::vector<Written> written;
  for (std::size_t n = 0; n < sources.size(); n += step) {
    const fs::path& source = sources[n];
    TsgCADdxfImage image;
    try {
      image.LoadFromFile(source);
    } catch (const std::exception&) {
      continue;  // only files our reader loads
    }
    bool sourceComparable = true;
    const Counts sourceCounts = ModelCounts(image, nullptr, sourceComparable);
    for (const auto& [version, tag] : versions) {
      bool comparable = true;
      const Counts replaced = ModelCounts(image, &version, comparable);
      const fs::path output =
          out / (source.parent_path().filename().string() + "_" + source.stem().string() + "_" +
                 tag + ".dxf");
      TsgCADtoDXF writer(image);
      writer.SetVersion(version);
      ASSERT_NO_THROW(writer.SaveToFile(output)) << source << " as " << tag;
      Counts want = replaced;
      for (const std::string& type : LeftOutTypes(writer.Warnings())) want.erase(type);
      // A newer kind left out has no replacement either (an underlay whose
      // frame lies in the file it shows).
      for (const auto& [type, n] : LeftOutCounts(writer.Warnings(), version))
        for (const NewerKind& k : kNewerKinds)
          if (k.one && type == k.type && (want[k.replacement] -= n) <= 0) want.erase(k.replacement);
      // Before R14 more kinds become their replacement entities: only the kinds are checked.
      written.push_back({source, output, version, want, comparable && version >= acR14, sourceCounts});
    }
  }
  if (written.empty()) GTEST_SKIP() << "no corpus drawing loads";

  std::vector<fs::path> toRead;
  for (const Written& w : written)
    if (w.version >= acR12) toRead.push_back(w.output);
  for (const fs::path& s : sources) toRead.push_back(s);
  const auto ez = EzdxfSummaries(toRead, out / "list.txt");
  for (const Written& w : written) {
    SCOPED_TRACE(w.output.string());
    TsgCADdxfImage back;
    ASSERT_NO_THROW(back.LoadFromFile(w.output));
    bool comparable = true;
    const Counts got = ModelCounts(back, nullptr, comparable);
    if (w.comparable) {
      EXPECT_EQ(got, w.want);
    }
    // Before 2000 the newer kinds are written as their replacement entities: a
    // multileader's leaders are polylines themselves before R13.
    for (const NewerKind& k : kNewerKinds) {
      const auto had = w.sourceCounts.find(k.type);
      if (w.version >= acR2000 || had == w.sourceCounts.end()) continue;
      EXPECT_FALSE(got.contains(k.type)) << k.type;
      const std::string replacement = w.version < acR13 && !k.one ? "POLYLINE" : k.replacement;
      const auto found = got.find(replacement);
      EXPECT_GE(found == got.end() ? 0 : found->second, k.one ? had->second : 1) << k.type;
    }
    if (w.version < acR13) {
      for (const auto& [type, count] : got) EXPECT_TRUE(kR12Types.contains(type)) << type;
    }
    if (w.version < acR12) continue;  // ezdxf reads R12 and newer
    const auto it = ez.find(w.output.string());
    ASSERT_NE(it, ez.end()) << "ezdxf did not read it";
    const auto src = ez.find(w.source.string());
    const int sourceErrors = src != ez.end() ? std::max(src->second.errors, 0) : 0;
    EXPECT_GE(it->second.errors, 0) << "ezdxf could not read it";
    // Before 2007 a character outside the drawing's code page is written as
    // \U+XXXX, which ezdxf's audit does not accept in names.
    if (!(w.version < acR2007 && it->second.onlyEscapedNames)) {
      EXPECT_LE(it->second.errors, sourceErrors);
    }
    if (w.comparable) {
      EXPECT_EQ(it->second.counts, w.want);
    }
  }
  fs::remove_all(out);
}

}  // namespace
}  // namespace kestrane
