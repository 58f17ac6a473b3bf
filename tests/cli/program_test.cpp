// The built kestrane program: usage, usage errors and a failed load, as a shell sees them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app/stand_in_engines.h"

namespace kestrane {
namespace {

using testing::ReadFile;
using testing::TScratchFolder;

struct TProgramRun {
  int status;
  std::string out;
  std::string err;
};

TProgramRun RunProgram(const std::string& args) {
  TScratchFolder scratch;
  const std::string out = (scratch.Path() / "out").string(), err = (scratch.Path() / "err").string();
  const std::string command = "'" KESTRANE_PROGRAM "' " + args + " >'" + out + "' 2>'" + err + "' </dev/null";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
}

TEST(Program, PrintsUsageForEachCommand) {
  for (const char* args : {"--help", "convert --help", "info --help"}) {
    const TProgramRun run = RunProgram(args);
    EXPECT_EQ(run.status, 0) << args;
    EXPECT_NE(run.out.find("Usage: kestrane"), std::string::npos) << args << "\n" << run.out;
  }
}

TEST(Program, WrongOptionExitsTwoWithOneLine) {
  const TProgramRun run = RunProgram("convert --no-such-option x.dxf");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  EXPECT_NE(run.err.find("--no-such-option"), std::string::npos) << run.err;
}

TEST(Program, InfoJsonOnMissingFileReportsTheErrorAndExitsOne) {
  const TProgramRun run = RunProgram("info --json /nonexistent/kestrane/missing.dxf");
  EXPECT_EQ(run.status, 1);
  const nlohmann::json report = nlohmann::json::parse(run.out);
  EXPECT_EQ(report["file"], "/nonexistent/kestrane/missing.dxf");
  EXPECT_TRUE(report["error"].is_string());
}

}  // namespace
}  // namespace kestrane
