// Broken drawings through the built kestrane program: damaged files, truncated good drawings and (DWG) drawings with a changed byte fail cleanly or warn.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/stand_in_engines.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TScratchFolder;

const fs::path kShared = KESTRANE_SHARED_DIR;
const fs::path kSource = KESTRANE_SOURCE_DIR;

struct TConvertRun {
  int status;  // exit status, or -1 when the program died of a signal
  std::string out;
  std::string err;
};

// `kestrane convert --json --to dxf -o OUT INPUT...`. The sanitizers report with
// their own exit statuses, so that a fault never passes for a failed file.
TConvertRun RunConvert(const std::vector<fs::path>& inputs, const fs::path& outFolder) {
  TScratchFolder scratch;
  const fs::path out = scratch.Path() / "out", err = scratch.Path() / "err";
  std::string command =
      "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=86\" "
      "UBSAN_OPTIONS=\"${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}exitcode=87\" "
      "'" KESTRANE_PROGRAM "' convert --json --to dxf -o '" + outFolder.string() + "'";
  for (const fs::path& input : inputs) command += " '" + input.string() + "'";
  command += " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
}

// Texts of library internals that mean an error escaped without its own message.
constexpr const char* kUnclearMarkers[] = {"basic_string", "vector::", "std::", "stoi", "stod",
                                           "bad_alloc", "bad_array_new_length", "_M_"};

// Every file of the run failed with a clear error and left no output, or was
// converted (with at least one warning when `warned`); the exit status says
// whether any failed; the output folder holds exactly the converted files.
void ExpectCleanOutcome(const TConvertRun& run, const fs::path& outFolder, const std::string& label,
                        bool warned = true) {
  ASSERT_TRUE(run.status == 0 || run.status == 1) << label << ": exit status " << run.status << "\n"
                                                  << run.err.substr(0, 4000);
  nlohmann::json report;
  ASSERT_NO_THROW(report = nlohmann::json::parse(run.out)) << label << "\n" << run.out.substr(0, 2000);
  std::set<fs::path> converted;
  int failed = 0;
  for (const nlohmann::json& file : report["files"]) {
    const std::string input = file["input"].get<std::string>();
    if (file["status"] == "failed") {
      ++failed;
      ASSERT_TRUE(file["error"].is_string()) << input;
      const std::string error = file["error"].get<std::string>();
      EXPECT_FALSE(error.empty()) << input;
      for (const char* marker : kUnclearMarkers)
        EXPECT_EQ(error.find(marker), std::string::npos) << input << ": " << error;
    } else {
      EXPECT_EQ(file["status"], "converted") << input;
      if (warned) {
        EXPECT_FALSE(file["warnings"].empty()) << input << ": a damaged drawing was read without a warning";
      }
      converted.insert(fs::path(file["output"].get<std::string>()).filename());
    }
  }
  EXPECT_EQ(run.status, failed > 0 ? 1 : 0) << label;
  std::set<fs::path> written;
  if (fs::exists(outFolder))
    for (const fs::directory_entry& entry : fs::directory_iterator(outFolder)) written.insert(entry.path().filename());
  EXPECT_EQ(written, converted) << label << ": the output folder holds files of failed conversions";
}

bool UnderSanitizers() {
  const char* flag = std::getenv("KESTRANE_SANITIZER_BUILD");
  return flag && std::string(flag) == "1";
}

TEST(BrokenInput, DamagedCorpusFilesFailCleanly) {
  const fs::path bad = kShared / "corpus" / "bad";
  if (!fs::is_directory(bad)) GTEST_SKIP() << "no corpus at " << bad;
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(bad))
    if (entry.is_regular_file()) files.push_back(entry.path());
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    TScratchFolder scratch;
    const fs::path outFolder = scratch.Path() / "out";
    ExpectCleanOutcome(RunConvert({file}, outFolder), outFolder, file.filename().string());
  }
}

TEST(BrokenInput, DwgFilesSayWhyTheyFail) {
  const fs::path file = kShared / "corpus" / "bad" / "truncated50_Arc.dwg";
  if (!fs::exists(file)) GTEST_SKIP() << "no corpus file " << file;
  TScratchFolder scratch;
  const TConvertRun run = RunConvert({file}, scratch.Path() / "out");
  ASSERT_EQ(run.status, 1) << run.err;
  const nlohmann::json report = nlohmann::json::parse(run.out);
  ASSERT_EQ(report["files"].size(), 1u);
  EXPECT_FALSE(report["files"][0]["error"].get<std::string>().empty());
}

// Cuts of good drawings at every 7th byte from their first SECTION to their
// last ENDSEC (a sample of them under the sanitizers), converted in one run per
// drawing. `warned`: a cut that still converts must say that it is damaged.
void ConvertTruncations(bool warned) {
  std::vector<fs::path> drawings = {kSource / "examples" / "flange_r12.dxf",
                                    kSource / "examples" / "floor_plan_2000.dxf"};
  for (const char* name : {"dxf/AC1027/additional-entities.dxf", "dxf/AC1006/entities.dxf",
                           "dxf/binary/bin_dxf_r12.dxf"})
    if (fs::exists(kShared / "corpus" / name)) drawings.push_back(kShared / "corpus" / name);
  const size_t stride = UnderSanitizers() ? 7 * 5 : 7;

  for (const fs::path& drawing : drawings) {
    const std::string data = ReadFile(drawing);
    const size_t first = data.find("SECTION"), last = data.rfind("ENDSEC");
    ASSERT_NE(first, std::string::npos) << drawing;
    ASSERT_NE(last, std::string::npos) << drawing;
    TScratchFolder scratch;
    const fs::path cuts = scratch.Path() / "cuts", outFolder = scratch.Path() / "out";
    fs::create_directories(cuts);
    for (size_t at = first; at <= last; at += stride)
      scratch.Write(fs::path("cuts") / (drawing.stem().string() + "_" + std::to_string(at) + ".dxf"),
                    data.substr(0, at));
    ExpectCleanOutcome(RunConvert({cuts}, outFolder), outFolder, drawing.filename().string(), warned);
  }
}

TEST(BrokenInput, TruncatedDrawingsFailCleanly) { ConvertTruncations(false); }

// A drawing cut between two sections (after a whole ENDSEC, or inside the next
// SECTION line) loads, but must say that it ends without EOF.
TEST(BrokenInput, TruncatedDrawingsThatLoadAreReportedDamaged) { ConvertTruncations(true); }

// One small drawing of each DWG reader path: R13 to 2000, the 2004 paged
// container, the 2010 and later paged containers with data storage, the 2007
// container, and the files before R13.
std::vector<fs::path> SmallDwgDrawings() {
  std::vector<fs::path> drawings;
  for (const char* name : {"dwg/AC1015/entities-2d.dwg", "dwg/AC1018/HatchG.dwg", "dwg/AC1032/large_radial.dwg",
                           "dwg/AC1021/Spline.dwg", "dwg/AC1009/POINT1.DWG"})
    if (fs::exists(kShared / "corpus" / name)) drawings.push_back(kShared / "corpus" / name);
  return drawings;
}

// Writes `copies` (name and bytes) of `drawing` into one folder and converts
// them in one run: each fails with a clear error or converts.
template <class TMakeCopy>
void ConvertDamagedCopies(const fs::path& drawing, size_t copies, TMakeCopy makeCopy) {
  TScratchFolder scratch;
  const fs::path outFolder = scratch.Path() / "out";
  fs::create_directories(scratch.Path() / "copies");
  for (size_t i = 0; i < copies; ++i) {
    const auto [name, bytes] = makeCopy(i);
    scratch.Write(fs::path("copies") / (drawing.stem().string() + "_" + name + ".dwg"), bytes);
  }
  ExpectCleanOutcome(RunConvert({scratch.Path() / "copies"}, outFolder), outFolder, drawing.filename().string(),
                     false);
}

// Cuts at points spread evenly over the whole file, from the empty file on.
TEST(BrokenInput, TruncatedDwgDrawingsFailCleanly) {
  const std::vector<fs::path> drawings = SmallDwgDrawings();
  if (drawings.empty()) GTEST_SKIP() << "no corpus at " << kShared;
  const size_t cuts = UnderSanitizers() ? 60 : 300;
  for (const fs::path& drawing : drawings) {
    const std::string data = ReadFile(drawing);
    ConvertDamagedCopies(drawing, cuts, [&](size_t i) {
      const size_t at = data.size() * i / cuts;
      return std::pair{std::to_string(at), data.substr(0, at)};
    });
  }
}

// One byte changed at pseudo-random places of a fixed seed; a change the
// readers cannot see (inside a text, a coordinate) converts without a word.
TEST(BrokenInput, DwgDrawingsWithOneChangedByteFailCleanly) {
  const std::vector<fs::path> drawings = SmallDwgDrawings();
  if (drawings.empty()) GTEST_SKIP() << "no corpus at " << kShared;
  const size_t changes = UnderSanitizers() ? 40 : 200;
  for (const fs::path& drawing : drawings) {
    const std::string data = ReadFile(drawing);
    std::mt19937 random(27);  // the engine's sequence is fixed by the standard
    ConvertDamagedCopies(drawing, changes, [&](size_t) {
      const size_t at = random() % data.size();
      const auto flip = static_cast<char>(1 + random() % 255);
      std::string copy = data;
      copy[at] = static_cast<char>(copy[at] ^ flip);
      return std::pair{std::to_string(at) + "_" + std::to_string(static_cast<unsigned char>(flip)), copy};
    });
  }
}

}  // namespace
}  // namespace kestrane
