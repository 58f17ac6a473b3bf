// The installed programs: `cmake --install` into a temporary prefix puts the
// programs, the manual page and the desktop entry in their places, and the
// installed converter runs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/stand_in_engines.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TScratchFolder;

struct TRun {
  int status;
  std::string out;
  std::string err;
};

// Each call writes the same out.txt and err.txt in `scratch`, so both are read back before
// returning and a TRun holds its own copy. The status is -1 when the shell did not exit normally.
TRun Shell(const TScratchFolder& scratch, const std::string& command) {
  const std::string out = (scratch.Path() / "out.txt").string(), err = (scratch.Path() / "err.txt").string();
  const int raw = std::system((command + " >'" + out + "' 2>'" + err + "' </dev/null").c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
}

// A drawing to load: a corpus one when the corpus is there, else an example.
fs::path SomeDrawing() {
  const fs::path corpus = fs::path(KESTRANE_SHARED_DIR) / "corpus" / "dxf";
  std::error_code ec;
  if (fs::is_directory(corpus, ec)) {
    // The order of a directory walk is unspecified, so the drawing may differ between machines;
    // the check of the load below therefore prints its name.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(corpus, ec)) {
      // On an error file_size returns the largest value of its type, which fails the size test, so
      // such an entry is passed over instead of throwing.
      if (entry.path().extension() == ".dxf" && entry.file_size(ec) < 200'000) return entry.path();
    }
  }
  return fs::path(KESTRANE_SOURCE_DIR) / "examples" / "floor_plan_2000.dxf";
}

TEST(Install, PutsProgramsManualAndDesktopEntryInPlaceAndTheProgramRuns) {
  TScratchFolder scratch;
  const fs::path prefix = scratch.Path() / "prefix";
  const TRun install = Shell(scratch, "'" KESTRANE_CMAKE "' --install '" KESTRANE_BINARY_DIR "' --prefix '" +
                                        prefix.string() + "'");
  // Everything below looks inside the prefix, so a failed install ends the test here with the
  // output of cmake.
  ASSERT_EQ(install.status, 0) << install.out << install.err;

  const fs::path program = prefix / "bin" / "kestrane";
  const fs::path manual = prefix / "share" / "man" / "man1" / "kestrane.1.gz";
  ASSERT_TRUE(fs::exists(program));
  ASSERT_TRUE(fs::exists(manual));
  // A plain `if`, not an #if: the block is compiled in builds without the GUI too, and only its
  // running depends on the constant.
  if (KESTRANE_HAS_GUI) {
    EXPECT_TRUE(fs::exists(prefix / "bin" / "kestrane-gui"));
    EXPECT_NE(ReadFile(prefix / "share" / "applications" / "kestrane-gui.desktop").find("Exec=kestrane-gui"),
              std::string::npos);
    const TRun gui = Shell(scratch, "'" + (prefix / "bin" / "kestrane-gui").string() + "' --version");
    EXPECT_EQ(gui.status, 0);
    EXPECT_EQ(gui.out, "kestrane-gui " KESTRANE_VERSION "\n");
  }

  const TRun version = Shell(scratch, "'" + program.string() + "' --version");
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out, "kestrane " KESTRANE_VERSION "\n");

  const fs::path drawing = SomeDrawing();
  const TRun info = Shell(scratch, "'" + program.string() + "' info --json '" + drawing.string() + "'");
  EXPECT_EQ(info.status, 0) << drawing << "\n" << info.err;
  const nlohmann::json report = nlohmann::json::parse(info.out);
  // SomeDrawing returns .dxf files alone, so the format is known whichever drawing was picked.
  EXPECT_EQ(report["format"], "dxf");
  EXPECT_TRUE(report["error"].is_null());

  // The manual carries the version and renders without a warning.
  const TRun page = Shell(scratch, "gzip -dc '" + manual.string() + "'");
  EXPECT_NE(page.out.find("\"Kestrane " KESTRANE_VERSION "\""), std::string::npos);
  // `command -v` fails when groff is not found. Skipping returns from the test at once, but a
  // failed EXPECT above still makes it fail.
  if (Shell(scratch, "command -v groff").status != 0) GTEST_SKIP() << "groff is not installed";
  const TRun render = Shell(scratch, "gzip -dc '" + manual.string() + "' | groff -man -ww -z");
  EXPECT_EQ(render.status, 0);
  EXPECT_EQ(render.err, "");
}

}  // namespace
}  // namespace kestrane
