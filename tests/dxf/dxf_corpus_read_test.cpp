// Every DXF of the shared corpus loads; the damaged ones of bad/ fail or warn as they should.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dxf/read/dxf_image.h"
#include "model/core/model_error.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;

fs::path Corpus() { return fs::path(KESTRANE_SHARED_DIR) / "corpus"; }

// The directory must exist, since the recursive iterator throws otherwise; the tests check for it
// first. Extensions are compared in lower case, so "A.DXF" is found too.
std::vector<fs::path> CorpusDxfFiles() {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(Corpus() / "dxf")) {
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (e.is_regular_file() && ext == ".dxf") files.push_back(e.path());
  }
  // Directory iteration has no specified order; sorting keeps the sampled files and the order of
  // failures the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(DxfCorpusRead, EveryCorpusDxfLoads) {
  if (!fs::is_directory(Corpus() / "dxf")) GTEST_SKIP() << "no corpus";
  std::vector<fs::path> files = CorpusDxfFiles();
  // Sanitizer builds are slow: a sample is enough there.
  const char* san = std::getenv("KESTRANE_SANITIZER_BUILD");
  // Only the exact value "1" selects sampling, which then takes files 0, 10, 20 and so on.
  const size_t step = san && std::string(san) == "1" ? 10 : 1;
  for (size_t i = 0; i < files.size(); i += step) {
    const fs::path& f = files[i];
    // A text dump of an old drawing, not a DXF.
    const bool notDxf = f.parent_path().filename() == "no-ACADVER" && f.filename() == "entities.dxf";
    TsgCADdxfImage image;
    if (notDxf) {
      EXPECT_THROW(image.LoadFromFile(f), EsgError) << f;
      continue;
    }
    // Catching here reports the failing file by name and lets the loop go on to the rest.
    try {
      image.LoadFromFile(f);
      EXPECT_NE(image.Converter().ModelSpaceBlock(), nullptr) << f;
    } catch (const std::exception& e) {
      ADD_FAILURE() << f << ": " << e.what();
    }
  }
}

TEST(DxfCorpusRead, BadFiles) {
  const fs::path bad = Corpus() / "bad";
  if (!fs::is_directory(bad)) GTEST_SKIP() << "no corpus";
  for (const char* name : {"zero_bytes.dxf", "cut_mid_entities_Leader.dxf",
                           "cut_short_sample_AC1015_binary.dxf", "dxf-rs_diamond-bin.dxf"}) {
    TsgCADdxfImage image;
    try {
      image.LoadFromFile(bad / name);
      ADD_FAILURE() << name << " loaded";
    } catch (const EsgError& e) {
      // Searching backwards from position 0 can match only at the start, so 0 means the message
      // begins with this prefix.
      EXPECT_EQ(std::string(e.what()).rfind("DXF read error on line ", 0), 0u) << e.what();
    }
  }
  TsgCADdxfImage image;
  image.LoadFromFile(bad / "non_numeric_value_text_mirror_true_type_font.dxf");
  // Must stop the test on a mismatch, because the next line indexes the first warning.
  ASSERT_EQ(image.Warnings().size(), 1u);
  // The whole value becomes 0; its leading 12.5 is not kept.
  EXPECT_EQ(image.Warnings()[0], "line 2018: group 10 value '12.5abc' is not a number, read as 0");
}

}  // namespace
}  // namespace kestrane
