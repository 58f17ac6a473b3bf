// The built kestrane program on DWG files: info with and without --header, as a shell sees it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/stand_in_engines.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;  // keys in report order

// Tests that need the corpus check their folder or file first and skip when it is absent, so a
// checkout without it still passes.
const fs::path kCorpus = fs::path(KESTRANE_SHARED_DIR) / "corpus";

// What one run left behind: status is the exit code, or -1 when the program did not exit normally,
// and report stays null unless JSON was asked for.
struct TRun {
  int status;
  json report;
  std::string out;
};

// Runs the program through the shell and collects its standard output from a scratch file. The
// arguments are pasted in as they are, so callers put single quotes around paths. Standard input
// is /dev/null, so the program cannot wait for a terminal.
TRun Info(const std::string& args) {
  testing::TScratchFolder scratch;
  const std::string out = (scratch.Path() / "out").string();
  const std::string command = "'" KESTRANE_PROGRAM "' info " + args + " >'" + out + "' 2>/dev/null </dev/null";
  const int raw = std::system(command.c_str());
  // std::system gives a wait status, not an exit code: on Linux an exit with 1 arrives as 256, and
  // WEXITSTATUS turns it back into 1. The output must be read here, while the scratch folder still
  // exists.
  TRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, nullptr, testing::ReadFile(out)};
  // Output that is not valid JSON makes parse throw, which fails the calling test.
  if (args.find("--json") != std::string::npos) run.report = json::parse(run.out);
  return run;
}

// The keys come in the order of the report, because json is the ordered kind; comparing two lists
// therefore checks order as well as presence.
std::vector<std::string> Keys(const json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

bool UnderSanitizers() {
  const char* flag = std::getenv("KESTRANE_SANITIZER_BUILD");
  return flag && std::string(flag) == "1";
}

// "error" is listed even for a successful load, where its value is null.
const std::vector<std::string> kReportKeys = {"file", "format", "version", "entities", "paper_entities",
                                              "block_entities", "layers", "blocks", "layouts", "warnings",
                                              "error"};

// A load of these releases reads the whole drawing; the report shows the
// version and the header.
TEST(DwgProgram, InfoOfR13To2000FilesShowsTheHeader) {
  if (!fs::is_directory(kCorpus / "dwg")) GTEST_SKIP() << "no corpus";
  int files = 0;
  for (const char* folder : {"AC1012", "AC1014", "AC1015"}) {
    std::vector<fs::path> paths;
    for (const auto& e : fs::directory_iterator(kCorpus / "dwg" / folder)) paths.push_back(e.path());
    // Directory iteration has no fixed order; sorting makes the sample below the same on each run.
    std::sort(paths.begin(), paths.end());
    // With a step of 5, a folder of 12 drawings gives indexes 0, 5 and 10. Counting restarts in
    // each folder, so each release with a drawing is tried.
    for (size_t i = 0; i < paths.size(); i += UnderSanitizers() ? 5 : 1) {
      ++files;
      const TRun run = Info("--json --header '" + paths[i].string() + "'");
      EXPECT_EQ(run.status, 0) << paths[i];
      EXPECT_EQ(run.report["format"], "dwg");
      EXPECT_EQ(run.report["version"], folder) << paths[i];
      EXPECT_TRUE(run.report["error"].is_null()) << paths[i];
      const json& header = run.report["header"];
      ASSERT_TRUE(header.is_object()) << paths[i];
      EXPECT_EQ(header.size(), 56u) << paths[i];
      EXPECT_TRUE(header["$EXTMAX"].is_array()) << paths[i];
      EXPECT_EQ(header["$TILEMODE"], 1) << paths[i];
    }
  }
  // Empty folders would run no checks at all, so the count keeps the test from passing on nothing.
  EXPECT_GE(files, 7);

  // Without the option the report keeps its keys.
  const TRun plain = Info("--json '" + (kCorpus / "dwg" / "AC1015" / "Arc.dwg").string() + "'");
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(Keys(plain.report), kReportKeys);

  // The text report lists the header after the counts.
  const TRun text = Info("--header '" + (kCorpus / "dwg" / "AC1015" / "Arc.dwg").string() + "'");
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("header:\n  $CECOLOR      256\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\n  $ACADVER      AC1015\n"), std::string::npos) << text.out;
}

// A 2018 drawing loads: the report gives its version as the file does.
TEST(DwgProgram, InfoOf2018FileGivesItsVersion) {
  const fs::path file = kCorpus / "dwg" / "AC1032" / "Leader.dwg";
  if (!fs::exists(file)) GTEST_SKIP() << "no corpus";
  const TRun run = Info("--json --header '" + file.string() + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.report["version"], "AC1032");
  EXPECT_TRUE(run.report["error"].is_null());
  EXPECT_EQ(run.report["header"]["$ACADVER"], "AC1032");
}

TEST(DwgProgram, RefusedFilesHaveNoHeader) {
  if (!fs::is_directory(kCorpus / "dwg")) GTEST_SKIP() << "no corpus";
  struct TCase {
    fs::path file;
    const char* error;
  };
  // The errors are compared after JSON decoding, so \\x01 here stands for four visible characters
  // in the message, not for one control byte.
  const TCase kCases[] = {
      {kCorpus / "bad" / "unknown_version_AC1099.dwg", "Unsupported new DWG version ID: \"AC1099\""},
      {kCorpus / "dwg" / "AC1.40" / "BLANK.DWG", "Unsupported old DWG version ID: \"AC1.40\""},
      {kCorpus / "bad" / "garbage_version.dwg", "Unsupported old DWG version ID: \"Z\\x01Q\\xFFx#\""},
  };
  for (const TCase& c : kCases) {
    const TRun run = Info("--json --header '" + c.file.string() + "'");
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_EQ(run.report["error"], c.error) << c.file;
    EXPECT_TRUE(run.report["header"].is_null()) << c.file;
  }
}

// Drawings older than Release 9 are refused one by one: the batch goes on and
// ends with status 1.
TEST(DwgProgram, ConvertRefusesEveryDrawingBeforeRelease9) {
  const fs::path folder = kCorpus / "dwg" / "AC1.40";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no corpus";
  testing::TScratchFolder scratch;
  const std::string out = (scratch.Path() / "report.json").string();
  const std::string command = "'" KESTRANE_PROGRAM "' convert --json --to dxf -o '" + (scratch.Path() / "out").string() +
                              "' '" + folder.string() + "' >'" + out + "' 2>/dev/null </dev/null";
  const int raw = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
  const json report = json::parse(testing::ReadFile(out));
  EXPECT_EQ(report["converted"], 0);
  // Without at least one failure, the loop below could pass on an empty list.
  EXPECT_GT(report["failed"].get<int>(), 0);
  for (const json& file : report["files"])
    EXPECT_EQ(file["error"], "Unsupported old DWG version ID: \"AC1.40\"") << file["input"];
  // The output folder may be missing or empty; either way no drawing was written.
  EXPECT_FALSE(fs::exists(scratch.Path() / "out") && !fs::is_empty(scratch.Path() / "out"));
}

// The drawing comes from the source tree, so this test needs no corpus and never skips.
TEST(DwgProgram, InfoOfADxfFileShowsItsHeaderToo) {
  const fs::path file = fs::path(KESTRANE_SOURCE_DIR) / "examples" / "floor_plan_2000.dxf";
  const TRun run = Info("--json --header '" + file.string() + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.report["header"]["$ACADVER"], "AC1015");
  std::vector<std::string> keys = kReportKeys;
  // The header has to be the last key, after "error".
  keys.push_back("header");
  EXPECT_EQ(Keys(run.report), keys);
}

}  // namespace
}  // namespace kestrane
