// The objects of the shared corpus's R13 to 2000 DWG files: every entity of geometry, text, block references and dimensions decodes without a failure and ends its data where the file's data size says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dwg/dwg_reader.h"
#include "dwg/objects/object_database.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;

fs::path Corpus() { return fs::path(KESTRANE_SHARED_DIR) / "corpus"; }

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  if (fs::is_directory(folder))
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

bool SanitizerBuild() {
  const char* v = std::getenv("KESTRANE_SANITIZER_BUILD");
  return v && *v && std::string(v) != "0";
}

// The kinds of the geometry, text, block reference and dimension decoders.
constexpr int kEntityKinds[] = {1,  2,  3,  4,  7,  8,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 35, 36, 40, 41, 44, 47, 77};

TEST(DwgObjectsCorpus, EntitiesDecodeWithoutFailure) {
  if (!fs::is_directory(Corpus() / "dwg")) GTEST_SKIP() << "no corpus";
  const std::pair<const char*, TsgCADFileVersion> folders[] = {
      {"AC1012", acR13}, {"AC1014", acR14}, {"AC1015", acR2000}};
  const bool sample = SanitizerBuild();
  int files = 0, index = 0;
  std::uint64_t total = 0;
  for (const auto& [folder, version] : folders) {
    for (const fs::path& file : FilesIn(Corpus() / "dwg" / folder)) {
      // Under the sanitizers one file in three is enough.
      if (sample && index++ % 3 != 0) continue;
      ++files;
      const std::string name = std::string(folder) + "/" + file.filename().string();
      const std::string data = ReadFile(file);
      TsgDXFConverter conv(true);
      TdwgReader reader(conv, data, version);
      reader.ReadSections();
      conv.SetLoading(true);
      const TdwgDataBase& objects = reader.BuildDrawing();
      conv.SetLoading(false);
      EXPECT_FALSE(objects.Failed()) << name << ": " << objects.FirstErrorMessage() << " "
                                     << objects.FailureDetail();
      EXPECT_EQ(objects.Visited(), reader.ObjectMap().Count()) << name;
      std::uint64_t decoded = 0;
      for (const int kind : kEntityKinds) {
        decoded += objects.DecodedByKind()[kind];
        EXPECT_EQ(objects.DataSizeMismatches()[kind], 0u) << name << ": objects of kind " << kind
                                                            << " whose fields end before or after their data";
      }
      EXPECT_GT(decoded, 0u) << name;
      total += decoded;
    }
  }
  EXPECT_GT(files, 0);
  EXPECT_GT(total, 1000u);
}

}  // namespace
}  // namespace kestrane
