// One file's conversion: output paths, the temporary-file rule, warnings.
#include "app/file_conversion.h"

#include <gtest/gtest.h>

#include "app/stand_in_engines.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using testing::FileNamesIn;
using testing::ReadFile;
using testing::TScratchFolder;
using testing::TStandInEngines;

TEST(OutputPathFor, FollowsSourceOrFolderAndTakesTheTargetExtension) {
  struct Case {
    const char* source;
    const char* fileName;
    bool sameAsSource;
    const char* folder;
    TDrawingFormat target;
    const char* want;
  };
  // When sameAsSource is true the folder argument has no effect, so "/ignored" appears in no
  // wanted path. Otherwise the name comes from fileName, not from the source path: x.dwg shown as
  // shown.dwg becomes /out/shown.dxf. Only the last extension is replaced, so a.b.dwg keeps its
  // inner dot and becomes a.b.dxf.
  const Case kCases[] = {
      {"/d/plans/A.DWG", "A.DWG", true, "/ignored", dfDxf, "/d/plans/A.dxf"},
      {"/d/plans/a.dxf", "a.dxf", true, "", dfDwg, "/d/plans/a.dwg"},
      {"/d/plans/a.dxf", "a.dxf", false, "/out", dfDwg, "/out/a.dwg"},
      {"/d/plans/a.dxf", "a.dxf", false, "/out/", dfDwg, "/out/a.dwg"},
      {"/d/plans/a.b.dwg", "a.b.dwg", false, "/out", dfDxf, "/out/a.b.dxf"},
      {"/d/plans/x.dwg", "shown.dwg", false, "/out", dfDxf, "/out/shown.dxf"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(OutputPathFor(c.source, c.fileName, c.sameAsSource, c.folder, c.target), fs::path(c.want)) << c.source;
  }
}

TEST(ConvertFile, WritesATemporaryFileBesideTheOutputAndRenamesItOnSuccess) {
  TScratchFolder scratch;
  TStandInEngines engines;
  const fs::path output = scratch.Path() / "out" / "plan.dwg";
  std::vector<std::string> seenDuringSave;
  engines.OnSave = [&](const fs::path& finalName) {
    EXPECT_EQ(finalName, output);
    seenDuringSave = FileNamesIn(output.parent_path());
  };
  // The "out" folder does not exist at this point; the conversion has to create it before it can
  // open the temporary file.
  TFileTask task{scratch.Write("plan.dxf", "warning layer 7 has no name\nbody"), output, dfDxf, dfDwg, acR12};

  const TFileOutcome outcome = ConvertFile(engines, task);

  EXPECT_TRUE(outcome.Converted) << outcome.Error;
  ASSERT_EQ(seenDuringSave.size(), 1u);
  EXPECT_EQ(seenDuringSave[0].front(), '.');
  EXPECT_EQ(fs::path(seenDuringSave[0]).extension(), ".tmp");
  EXPECT_EQ(FileNamesIn(output.parent_path()), (std::vector<std::string>{"plan.dwg"}));
  // Version 6 is acR2000 although the task asks for acR12 (3): a DWG output does not follow the
  // requested version.
  EXPECT_EQ(ReadFile(output), "format dwg\nversion 6\nfinal " + output.string() +
                                  "\nwarning layer 7 has no name\nbody");
  // Load warnings come before those of the writer.
  EXPECT_EQ(outcome.Warnings, (std::vector<std::string>{"layer 7 has no name", "stand-in writer warning"}));
}

TEST(ConvertFile, ReportsLoadWarningsAndTheReasonOfAFailure) {
  TScratchFolder scratch;
  TStandInEngines engines;
  const fs::path input = scratch.Write("a.dwg", "warning odd header\nwrite fails");
  const TFileOutcome outcome = ConvertFile(engines, {input, scratch.Path() / "a.dxf", dfDwg, dfDxf, acR2013});
  EXPECT_FALSE(outcome.Converted);
  EXPECT_EQ(outcome.Error, "stand-in write failure");
  // The writer throws before it adds its own warning, so only the one from the load is left.
  EXPECT_EQ(outcome.Warnings, (std::vector<std::string>{"odd header"}));
  EXPECT_EQ(FileNamesIn(scratch.Path()), (std::vector<std::string>{"a.dwg"}));
}

}  // namespace
}  // namespace kestrane
