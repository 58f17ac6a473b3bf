// The conversion job: directions, output folders, cancellation and failed files.
#include "app/thread_taf.h"

#include <gtest/gtest.h>

#include <mutex>

#include "app/stand_in_engines.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using testing::FileNamesIn;
using testing::ReadFile;
using testing::TScratchFolder;
using testing::TStandInEngines;

// Records the window calls as lines: "0 converting", "0 completed",
// "1 failed: reason", "end", "enable".
class TRecordingListener : public TConversionListener {
 public:
  // The status is used as an index into kNames, so the names must stay in the order of the
  // TRowStatus values. The reason is added for failed rows only.
  void ShowStatus(int row, TRowStatus status, const std::string& error) override {
    static const char* const kNames[] = {"converting", "completed", "failed"};
    std::string line = std::to_string(row) + " " + kNames[status];
    if (status == rsFailed) line += ": " + error;
    Add(line);
    // The extra line makes every exact comparison of events fail if the flag is down while a row
    // is reported.
    if (!ConversionRunning) Add("ConversionRunning was false during the run");
  }
  void ShowEndMessage(bool, const fs::path&) override { Add("end"); }
  void EnableControls() override { Add("enable"); }

  std::vector<std::string> Events() const {
    // The list is copied under the lock, so the caller can read it without holding the mutex.
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  void Add(std::string line) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(line));
  }
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};

using Events = std::vector<std::string>;

class ThreadTafTest : public ::testing::Test {
 protected:
  // Fills the job's list with `sources` (relative to the scratch folder).
  void AddFiles(const std::vector<std::pair<std::string, std::string>>& sources) {
    // FilePaths and FileNames are parallel lists: entry i of both describes row i, the number seen
    // in the events.
    for (const auto& [name, text] : sources) {
      const fs::path path = scratch.Write(name, text);
      job.FilePaths.push_back(path);
      job.FileNames.push_back(path.filename().string());
    }
  }
  void RunJob() {
    job.Start();
    job.WaitFor();
    // The flag must be down again by the time WaitFor returns, or the next Start would be refused.
    EXPECT_FALSE(ConversionRunning);
  }

  TScratchFolder scratch;
  TStandInEngines engines;
  TRecordingListener listener;
  // The job is declared last because it is built from the listener and the engines; it is also
  // destroyed first, while both still exist.
  TThreadTaf job{listener, engines};
};

TEST_F(ThreadTafTest, ExtensionSelectsDirectionInAnyCaseAndDwgIsAlwaysAC1015) {
  // The version reaches the DXF outputs only: they get 3 (acR12), while part.dwg gets 6 (acR2000).
  job.TargetVersion = acR12;
  AddFiles({{"PLAN.DWG", "a"}, {"part.Dxf", "b"}, {"notes.txt", "c"}, {"shaft.dwg", "d"}});
  RunJob();

  // notes.txt is neither kind: skipped without a status.
  EXPECT_EQ(listener.Events(), (Events{"0 converting", "0 completed", "1 converting", "1 completed", "3 converting",
                                       "3 completed", "end", "enable"}));
  struct Case {
    const char* output;
    const char* head;  // format and version the writer was given
  };
  const Case kCases[] = {{"PLAN.dxf", "format dxf\nversion 3\n"},
                         {"part.dwg", "format dwg\nversion 6\n"},
                         {"shaft.dxf", "format dxf\nversion 3\n"}};
  for (const Case& c : kCases) {
    const fs::path output = scratch.Path() / c.output;
    // rfind with position 0 returns 0 only when the text starts with the given head, so the body
    // after it is not compared.
    EXPECT_EQ(ReadFile(output).rfind(std::string(c.head) + "final " + output.string() + "\n", 0), 0u) << c.output;
  }
  // The run empties the list, including the skipped notes.txt.
  EXPECT_TRUE(job.FilePaths.empty());
}

TEST_F(ThreadTafTest, OutputFolderIsCreatedOneLevelDeepWithOrWithoutTrailingDelimiter) {
  for (const char* typed : {"out", "out/"}) {
    SCOPED_TRACE(typed);
    // Each pass has its own folder, listener and job, so a file written for "out" cannot make the
    // "out/" pass succeed.
    TScratchFolder sources;
    TRecordingListener rowListener;
    TThreadTaf run(rowListener, engines);
    run.SameAsSource = false;
    run.OutputFolder = (sources.Path() / typed).string();
    run.FilePaths = {sources.Write("a/x.dwg", "first"), sources.Write("b/x.dwg", "second")};
    run.FileNames = {"x.dwg", "x.dwg"};
    run.Start();
    run.WaitFor();
    EXPECT_EQ(FileNamesIn(sources.Path() / "out"), (std::vector<std::string>{"x.dxf"}));
    // Two sources of the same name: the later output replaces the earlier.
    const std::string written = ReadFile(sources.Path() / "out" / "x.dxf");
    EXPECT_NE(written.find("final " + (sources.Path() / "out" / "x.dxf").string() + "\n"), std::string::npos);
    // The written file ends with the source text, and "second" has six letters.
    EXPECT_EQ(written.substr(written.size() - 6), "second");
  }
}

TEST_F(ThreadTafTest, MissingParentOfOutputFolderFailsEveryFileAndStillEnds) {
  job.SameAsSource = false;
  // Only the last level of the output folder is created, so a missing parent makes the conversion
  // of each file fail.
  job.OutputFolder = scratch.Path() / "missing" / "out";
  AddFiles({{"a.dxf", "a"}, {"b.dwg", "b"}});
  RunJob();

  const Events events = listener.Events();
  // Two events for each of the two files plus "end" and "enable" make six; the failures are
  // therefore at 1 and 3.
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[1].rfind("0 failed: ", 0), 0u) << events[1];
  EXPECT_EQ(events[3].rfind("1 failed: ", 0), 0u) << events[3];
  EXPECT_NE(events[1].find("missing"), std::string::npos) << "the reason names the folder: " << events[1];
  EXPECT_EQ((Events{events[4], events[5]}), (Events{"end", "enable"}));
  EXPECT_FALSE(fs::exists(scratch.Path() / "missing"));
}

TEST_F(ThreadTafTest, CancelDuringThirdOfFiveFinishesItAndTouchesNoMore) {
  AddFiles({{"1.dxf", "1"}, {"2.dxf", "2"}, {"3.dxf", "3"}, {"4.dxf", "4"}, {"5.dxf", "5"}});
  // Terminate arrives while the third file is loading. That file is still converted and reported,
  // the fourth is not loaded, and the run closes with "enable" but without "end".
  engines.OnLoad = [&](const fs::path& path) {
    if (path.filename() == "3.dxf") job.Terminate();
  };
  RunJob();

  EXPECT_EQ(listener.Events(), (Events{"0 converting", "0 completed", "1 converting", "1 completed", "2 converting",
                                       "2 completed", "enable"}));
  EXPECT_EQ(engines.Loads().size(), 3u);
  EXPECT_TRUE(fs::exists(scratch.Path() / "3.dwg"));
  EXPECT_FALSE(fs::exists(scratch.Path() / "4.dwg"));
}

TEST_F(ThreadTafTest, FailedFilesKeepTheirReasonAndLeaveNoHalfFile) {
  // An earlier good output of the file whose write fails must survive.
  scratch.Write("b.dwg", "earlier output");
  AddFiles({{"a.dxf", "load fails"}, {"b.dxf", "write fails"}, {"c.dxf", "fine"}});
  RunJob();

  // Row 0 has no "converting" line, since that status is shown only after a successful load. Row 1
  // gets past the load and fails in the save. Neither failure stops the rows after it.
  EXPECT_EQ(listener.Events(),
            (Events{"0 failed: stand-in load failure", "1 converting", "1 failed: stand-in write failure",
                    "2 converting", "2 completed", "end", "enable"}));
  // The failed save had already written some bytes, but to the temporary file, so the earlier
  // output is untouched.
  EXPECT_EQ(ReadFile(scratch.Path() / "b.dwg"), "earlier output");
  // The full listing also proves that no temporary file and no a.dwg remain.
  EXPECT_EQ(FileNamesIn(scratch.Path()),
            (std::vector<std::string>{"a.dxf", "b.dwg", "b.dxf", "c.dwg", "c.dxf"}));
}

TEST_F(ThreadTafTest, SecondRunIsRefusedWhileOneIsActive) {
  // Setting the flag by hand imitates another active run. It must be lowered again, because it is
  // shared beyond this job and would block the next Start.
  ConversionRunning = true;
  EXPECT_THROW(job.Start(), EConversionRunning);
  ConversionRunning = false;
  // The refused job is still usable, and with an empty list it reports just the two closing
  // events.
  RunJob();
  EXPECT_EQ(listener.Events(), (Events{"end", "enable"}));
}

}  // namespace
}  // namespace kestrane
