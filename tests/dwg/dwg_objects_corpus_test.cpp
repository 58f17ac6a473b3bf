// The objects of the shared corpus's R13 to 2000 DWG files: every entity of geometry, text, block references and dimensions decodes without a failure and ends its data where the file's data size says.
#include <gtest/gtest.h>

#include "dwg_corpus_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dwg/dwg_image.h"
#include "dwg/dwg_reader.h"
#include "dwg/objects/object_database.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;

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

namespace kestrane {
namespace {

std::string LoadError(const std::string& data) {
  TsgDWGImage image;
  try {
    image.LoadFromStream(data);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(loaded)";
}

// Bytes of the objects of real R14 and 2000 files set to 0x00 and 0xFF, one
// at a time: every load ends as the good file does or with the reader error
// of an object. Under the sanitizers every 7th byte is enough.
TEST(DwgObjectsCorpus, DamagedObjectsFailWithAReaderError) {
  if (!fs::is_directory(Corpus() / "dwg")) GTEST_SKIP() << "no corpus";
  const std::pair<const char*, TsgCADFileVersion> files[] = {{"AC1014/v.dwg", acR14},
                                                              {"AC1015/entities-2d.dwg", acR2000}};
  const size_t stride = SanitizerBuild() ? 7 : 1;
  for (const auto& [name, version] : files) {
    const std::string good = ReadFile(Corpus() / "dwg" / name);
    ASSERT_EQ(LoadError(good), "(loaded)") << name;
    TsgDXFConverter conv;
    TdwgReader reader(conv, good, version);
    reader.ReadSections();
    TdwgBitReader bits(std::span(reinterpret_cast<const std::uint8_t*>(good.data()), good.size()));
    int failed = 0, loads = 0;
    for (const ObjectMapEntry& e : reader.ObjectMap().Entries()) {
      std::uint64_t at = static_cast<std::uint64_t>(e.Location);
      const std::uint64_t end = at + 2 + static_cast<std::uint64_t>(bits.ReadMS(at));
      for (std::uint64_t i = static_cast<std::uint64_t>(e.Location); i < end && i < good.size(); i += stride) {
        for (const char b : {'\x00', '\xFF'}) {
          if (good[i] == b) continue;
          std::string bad = good;
          bad[i] = b;
          ++loads;
          const std::string error = LoadError(bad);
          if (error == "(loaded)") continue;
          ++failed;
          EXPECT_EQ(error.rfind("EReadError: Entity handle = $", 0), 0u) << name << " byte " << i << ": " << error;
        }
      }
    }
    EXPECT_GT(failed, 0) << name;
    EXPECT_GT(loads, static_cast<int>(1000 / stride)) << name;
  }
}

}  // namespace
}  // namespace kestrane
