// One file's conversion: output path rule, load, save through a temporary
// file, and the capture of its failure.
#include "app/file_conversion.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include "model/core/model_error.h"
#include "model/core/spare_thread.h"

namespace kestrane {

namespace fs = std::filesystem;

namespace {

// Converts one drawing: ConvertFile loads the input, makes the output folder and runs the writer
// through SaveThroughTemporaryFile, which writes beside the target and then renames. Failures
// travel as exceptions up to ConvertFile, which turns them into the outcome's error text. Warnings
// are gathered after success and failure alike.
std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

void CreateOutputFolder(const fs::path& folder) {
  if (folder.empty()) return;
  std::error_code ignored;
  if (!fs::exists(folder, ignored)) fs::create_directory(folder, ignored);
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

fs::path OutputPathFor(const fs::path& source, const std::string& fileName, bool sameAsSource,
                       const fs::path& outputFolder, TDrawingFormat target) {
  fs::path output = sameAsSource ? source : outputFolder / fileName;
  // Only the last extension is swapped: "a.b.dxf" becomes "a.b.dwg".
  output.replace_extension(FormatExtension(target));
  return output;
}

fs::path TemporaryPathFor(const fs::path& finalPath) {
  // The process id separates processes and the counter separates calls within one: the first call
  // in process 4100 for plan.dxf gives ".plan.dxf.4100-0.tmp".
  static std::atomic<unsigned> counter{0};
  std::string name = ".";
  name += finalPath.filename().string();
  name += '.';
  name += std::to_string(::getpid());
  name += '-';
  name += std::to_string(counter++);
  name += ".tmp";
  return finalPath.parent_path() / name;
}

void SaveThroughTemporaryFile(TsgCADExport& writer, const fs::path& finalPath) {
  // A bare file name has an empty parent, which is_directory would reject, so "." stands in for
  // it.
  const fs::path folder = finalPath.parent_path().empty() ? fs::path(".") : finalPath.parent_path();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw EsgError("Output folder " + Quoted(folder) + " does not exist");

  const fs::path temporary = TemporaryPathFor(finalPath);
  std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
  if (!stream) {
    throw EsgError("Cannot create a file in " + Quoted(folder) + ": " + std::strerror(errno));
  }
  try {
    writer.SaveToStream(stream, finalPath);
    // Closing flushes the last buffered bytes, so a full disk may show only here; the check has to
    // follow the close and precede the rename.
    stream.close();
    if (stream.fail()) throw EsgError("Cannot write " + Quoted(temporary));
    fs::rename(temporary, finalPath, ec);
    if (ec) throw EsgError("Cannot replace " + Quoted(finalPath) + ": " + ec.message());
  } catch (...) {
    stream.close();
    // Passing ec keeps a failed removal from throwing in place of the error being rethrown.
    fs::remove(temporary, ec);
    throw;
  }
}

TFileOutcome ConvertFile(const TEngineFactory& engines, const TFileTask& task,
                         const std::function<void()>& onLoaded) {
  TFileOutcome outcome;
  const TsgBusyThreadMark busy;
  // Declared outside the try so that warnings from a load or save that failed midway can still be
  // read below.
  std::unique_ptr<TsgCADImage> image;
  std::unique_ptr<TsgCADExport> writer;
  try {
    image = engines.CreateImage(task.From);
    image->LoadFromFile(task.Input);
    CreateOutputFolder(task.Output.parent_path());
    // Runs inside the try, so an exception from the callback ends this conversion as a failure,
    // before a writer exists.
    if (onLoaded) onLoaded();
    writer = engines.CreateWriter(task.To, *image);
    writer->SetVersion(WriterVersion(task.To, task.DxfVersion));
    SaveThroughTemporaryFile(*writer, task.Output);
    outcome.Converted = true;
  } catch (const std::exception& e) {
    outcome.Error = e.what();
  } catch (...) {
    outcome.Error = "unknown failure";
  }
  if (image) Append(outcome.Warnings, image->Warnings());
  if (writer) Append(outcome.Warnings, writer->Warnings());
  // The writer refers to the image: free it first.
  writer.reset();
  return outcome;
}

}  // namespace kestrane
