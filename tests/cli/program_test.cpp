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

// `args` is shell text, not a list: the shell splits it, so callers must quote paths themselves.
// Each call has its own scratch folder, and both texts are read while it still exists.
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
  // The number is written out as a shell sees it: 2 for a wrong option, against 1 for a failed
  // file. x.dxf is not created here, yet the wrong option decides the status.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  // The first line feed must be the last character. Empty text would pass too, as both sides
  // become npos; the search for the option name below rules that out.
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


// Kinds an old release has no form for are left out of the written file and
// reported with it, in the text report and in the JSON one.
TEST(Program, ConvertReportsWhatAnOlderVersionLeavesOut) {
  TScratchFolder scratch;
  // One LINE, which R12 can hold, and one RAY, which it cannot, in a lone ENTITIES section.
  const std::string input = scratch
                                .Write("lines.dxf",
                                       "0\nSECTION\n2\nENTITIES\n"
                                       "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n5\n21\n5\n31\n0\n"
                                       "0\nRAY\n100\nAcDbEntity\n8\n0\n100\nAcDbRay\n"
                                       "10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
                                       "0\nENDSEC\n0\nEOF\n")
                                .string();
  const std::string out = (scratch.Path() / "out").string();
  const std::string common = "--to dxf --dxf-version R12 -o '" + out + "' '" + input + "'";
  // The number at the end is the count of entities left out, here the single RAY.
  const std::string warning = "RAY entities are not written in R12 DXF: 1";

  const TProgramRun text = RunProgram("convert " + common);
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.err.find("warning " + input + ": " + warning + "\n"), std::string::npos) << text.err;

  // Writes the same lines.dxf again, so the file read below comes from this run.
  const TProgramRun json = RunProgram("convert --json " + common);
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json report = nlohmann::json::parse(json.out);
  ASSERT_EQ(report["files"].size(), 1u);
  EXPECT_EQ(report["files"][0]["status"], "converted");
  EXPECT_EQ(report["files"][0]["warnings"], nlohmann::json::array({warning}));

  const std::string written = ReadFile(scratch.Path() / "out" / "lines.dxf");
  EXPECT_NE(written.find("AC1009"), std::string::npos);
  // The line ends on both sides make this match a whole line, so POLYLINE would not do. It also
  // proves that the file has CRLF line ends, without which the search for RAY below would find
  // nothing whatever was written.
  EXPECT_NE(written.find("\r\nLINE\r\n"), std::string::npos);
  EXPECT_EQ(written.find("\r\nRAY\r\n"), std::string::npos);
}

}  // namespace
}  // namespace kestrane
