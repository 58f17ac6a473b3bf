// The bytes of a file during a load (mapped or read), the pages given back
// behind the parser, and drawings freed by the background thread.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "model/core/converter.h"
#include "model/core/drawing_release.h"
#include "model/core/model_error.h"
#include "model/core/source_file.h"
#include "model/entities/point_entities.h"
#include "model/tables/block.h"

namespace kestrane {
namespace {

std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) {
  const auto path = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Bytes that differ from page to page, so that a page read back wrong shows.
std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('A' + (i / 4093 + i) % 26);
  return s;
}

TEST(SourceFile, MappedBytesStayReadableAfterTheyAreGivenBack) {
  const std::string bytes = Pattern(std::size_t{24} << 20);
  const auto path = WriteFile("kestrane-source", bytes);
  {
    TsgSourceFile source(path);
    const std::string_view view = source.View();
    ASSERT_EQ(view.size(), bytes.size());
    // Given back in steps, as a parser moving through the file does.
    for (std::size_t at = 0; at <= view.size(); at += std::size_t{3} << 20) source.ReleaseBefore(view.data() + at);
    source.ReleaseBefore(view.data() + view.size());
    EXPECT_TRUE(view == bytes) << "a page given back reads the file again";
  }
  std::filesystem::remove(path);
}

TEST(SourceFile, FilesThatCannotBeMappedAreRead) {
  // An empty file has nothing to map; a pipe cannot be mapped at all.
  const auto empty = WriteFile("kestrane-empty", "");
  EXPECT_TRUE(TsgSourceFile(empty).View().empty());
  std::filesystem::remove(empty);

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string bytes = Pattern(200000);
  std::thread writer([&] {
    for (std::size_t at = 0; at < bytes.size();) {
      const ssize_t n = ::write(fds[1], bytes.data() + at, bytes.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(fds[1]);
  });
  {
    TsgSourceFile source("/dev/fd/" + std::to_string(fds[0]));
    EXPECT_TRUE(source.View() == bytes);
    source.ReleaseBefore(source.View().data() + source.View().size());  // a copy keeps its bytes
    EXPECT_TRUE(source.View() == bytes);
  }
  writer.join();
  ::close(fds[0]);
}

TEST(SourceFile, MissingFilesAndFoldersRaise) {
  const auto folder = std::filesystem::temp_directory_path();
  EXPECT_THROW(TsgSourceFile(folder / "kestrane-no-such-file.dxf"), EsgError);
  try {
    TsgSourceFile source(folder);
    FAIL() << "a folder was read";
  } catch (const EsgError& e) {
    EXPECT_NE(std::string(e.what()).find("it is a folder"), std::string::npos) << e.what();
  }
}

// A line that tells when it is freed.
std::atomic<int> gFreedLines{0};
class TCountedLine : public TsgDXFLine {
 public:
  ~TCountedLine() override { ++gFreedLines; }
};

TEST(DrawingRelease, BackgroundReleaseFreesEveryDrawing) {
  SetDrawingRelease(TsgDrawingRelease::drBackground);
  gFreedLines = 0;
  for (int i = 0; i < 3; ++i) {
    auto drawing = std::make_unique<TsgDXFConverter>(false);
    drawing->ModelSpaceBlock()->AddEntity(std::make_unique<TCountedLine>());
    ReleaseDrawing(std::move(drawing));
  }
  SetDrawingRelease(TsgDrawingRelease::drNow);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (gFreedLines < 3 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(gFreedLines, 3);

  auto drawing = std::make_unique<TsgDXFConverter>(false);
  drawing->ModelSpaceBlock()->AddEntity(std::make_unique<TCountedLine>());
  ReleaseDrawing(std::move(drawing));
  EXPECT_EQ(gFreedLines, 4) << "freed at once by default";
}

}  // namespace
}  // namespace kestrane
