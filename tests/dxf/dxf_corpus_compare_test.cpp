// Model-space entity counts per DXF type of every corpus DXF, against ezdxf's
// reading of the same files; the differences the reader has reason for are
// listed with their reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "dxf/read/dxf_image.h"
#include "model/tables/block.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using Counts = std::map<std::string, int>;

fs::path Shared() { return fs::path(KESTRANE_SHARED_DIR); }

// A difference with a reason: for `file` (a corpus path, or "*" for every
// file), `type` is counted `ours` times here where ezdxf counts `theirs`
// (-1: any count on that side).
struct KnownDifference {
  const char* file;
  const char* type;
  int ours;
  int theirs;
  const char* reason;
};

constexpr KnownDifference kKnown[] = {
    // The old 3DLINE has no class of its own: it is a line with Z values.
    {"dxf/AC1006/entities.dxf", "3DLINE", 0, 1, "read as LINE"},
    {"dxf/AC1006/entities.dxf", "LINE", 2, 1, "the 3DLINE among them"},
    // The frame of a framed MTEXT is a LWPOLYLINE of ENTITIES that the text
    // names in its extended data; ezdxf hides it inside the text.
    {"dxf/AC1027/mtext_text_frame.dxf", "LWPOLYLINE", 1, 0, "text frame read as an entity"},
    // ezdxf needs its recover mode for this file (a colour "256QSW") and
    // loses the three dimensions; we read the colour as 256 with a warning.
    {"dxf/AC1015/assorted.dxf", "DIMENSION", 3, 0, "ezdxf's recover mode drops them"},
};

bool Matches(const KnownDifference& k, const std::string& file, const std::string& type, int ours,
             int theirs) {
  return (std::string_view(k.file) == "*" || file == k.file) && type == k.type &&
         (k.ours < 0 || k.ours == ours) && (k.theirs < 0 || k.theirs == theirs);
}

// The model-space walk of `kestrane info`: direct children of the model-space
// block by DXF type name.
Counts ModelCounts(const TsgCADImage& image) {
  Counts counts;
  if (const TsgDXFBlock* model = image.Converter().ModelSpaceBlock())
    for (int i = 0; i < model->Count(); ++i)
      if (const TsgDXFEntity* e = model->Items(i)) ++counts[std::string(e->DxfTypeName())];
  return counts;
}

// The "entities" object of one line of ezsum.py output; nullopt-like empty
// result with ok = false when ezdxf could not load the file.
Counts ParseEntities(const std::string& line, bool& ok) {
  Counts counts;
  ok = line.find("\"ok\": true") != std::string::npos;
  const size_t start = line.find("\"entities\": {");
  if (!ok || start == std::string::npos) return counts;
  size_t i = start + 13;
  const size_t end = line.find('}', i);
  while (i < end) {
    const size_t q1 = line.find('"', i);
    if (q1 >= end) break;
    const size_t q2 = line.find('"', q1 + 1);
    const size_t colon = line.find(':', q2);
    counts[line.substr(q1 + 1, q2 - q1 - 1)] = std::atoi(line.c_str() + colon + 1);
    i = line.find_first_of(",}", colon);
    if (i == std::string::npos) break;
    ++i;
  }
  return counts;
}

std::vector<fs::path> ComparedFiles() {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(Shared() / "corpus" / "dxf")) {
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (e.is_regular_file() && ext == ".dxf") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(DxfCorpusCompare, ModelSpaceCountsMatchEzdxf) {
  const fs::path tool = Shared() / "tools" / "ezsum.py";
  if (!fs::is_directory(Shared() / "corpus" / "dxf") || !fs::exists(tool))
    GTEST_SKIP() << "no corpus";
  if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-ezdxf is not installed";
  std::vector<fs::path> files = ComparedFiles();
  // Sanitizer builds are slow: a sample is enough there.
  const char* san = std::getenv("KESTRANE_SANITIZER_BUILD");
  if (san && std::string(san) == "1") {
    std::vector<fs::path> sample;
    for (size_t i = 0; i < files.size(); i += 8) sample.push_back(files[i]);
    files.swap(sample);
  }

  const fs::path list =
      fs::temp_directory_path() / ("kestrane_corpus_compare_" + std::to_string(getpid()) + ".txt");
  {
    std::ofstream out(list);
    for (const fs::path& f : files) out << f.string() << '\n';
  }
  const std::string command = "/usr/bin/python3 '" + tool.string() + "' - < '" + list.string() + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe) << command;
  std::vector<std::string> lines;
  std::string line;
  for (int c; (c = std::fgetc(pipe.get())) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  pipe.reset();
  fs::remove(list);
  ASSERT_EQ(lines.size(), files.size()) << "ezsum.py gives one line per file";

  int compared = 0;
  for (size_t n = 0; n < files.size(); ++n) {
    bool ok = false;
    const Counts theirs = ParseEntities(lines[n], ok);
    if (!ok) continue;  // ezdxf itself cannot load it: nothing to compare with
    const std::string rel = fs::relative(files[n], Shared() / "corpus").generic_string();
    TsgCADdxfImage image;
    try {
      image.LoadFromFile(files[n]);
    } catch (const std::exception& e) {
      ADD_FAILURE() << rel << ": " << e.what();
      continue;
    }
    ++compared;
    const Counts ours = ModelCounts(image);
    Counts types = ours;
    types.insert(theirs.begin(), theirs.end());
    for (const auto& [type, unused] : types) {
      const int a = ours.count(type) ? ours.at(type) : 0;
      const int b = theirs.count(type) ? theirs.at(type) : 0;
      if (a == b) continue;
      const bool known = std::any_of(std::begin(kKnown), std::end(kKnown), [&](const KnownDifference& k) {
        return Matches(k, rel, type, a, b);
      });
      EXPECT_TRUE(known) << rel << ": " << type << " ours " << a << ", ezdxf " << b;
    }
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace kestrane
