// Small stand-ins for the format engines: an image that keeps the file's text
// and a writer that writes it back, each failing when the text asks for it.
//
// A stand-in drawing is a text file. Lines it understands:
//   "load fails"     the load throws "stand-in load failure"
//   "write fails"    the save writes a few bytes, then throws "stand-in write failure"
//   "warning TEXT"   the load reports the warning TEXT
//   "version TEXT"   the file's own version text
// A written file starts with "format F", "version N" (the writer's version
// number) and "final PATH" (the name the writer was told), then the source text.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/engine_factory.h"
#include "model/core/model_error.h"

namespace kestrane::testing {

class TStandInEngines;

class TStandInImage : public TsgCADImage {
 public:
  TStandInImage(TDrawingFormat format, const TStandInEngines& engines) : format_(format), engines_(engines) {}
  void LoadFromStream(std::string_view data) override;
  std::string_view FormatName() const override { return kestrane::FormatName(format_); }
  const std::string& Text() const { return text_; }

 private:
  TDrawingFormat format_;
  const TStandInEngines& engines_;
  std::string text_;
};

class TStandInWriter : public TsgCADExport {
 public:
  TStandInWriter(TDrawingFormat format, TsgCADImage& image, const TStandInEngines& engines)
      : TsgCADExport(image), format_(format), engines_(engines) {}
  void SaveToStream(std::ostream& stream, const std::filesystem::path& finalName) override;

 private:
  TDrawingFormat format_;
  const TStandInEngines& engines_;
};

class TStandInEngines : public TEngineFactory {
 public:
  std::unique_ptr<TsgCADImage> CreateImage(TDrawingFormat format) const override {
    return std::make_unique<TStandInImage>(format, *this);
  }
  std::unique_ptr<TsgCADExport> CreateWriter(TDrawingFormat format, TsgCADImage& image) const override {
    return std::make_unique<TStandInWriter>(format, image, *this);
  }

  // Called at each load with the file's path, on the loading thread.
  std::function<void(const std::filesystem::path&)> OnLoad;
  // Called in the middle of each save with the final path, on the saving thread.
  std::function<void(const std::filesystem::path&)> OnSave;

  std::vector<std::filesystem::path> Loads() const {
    std::lock_guard lock(mutex_);
    return loads_;
  }

 private:
  friend class TStandInImage;
  void RecordLoad(const std::filesystem::path& path) const {
    {
      std::lock_guard lock(mutex_);
      loads_.push_back(path);
    }
    if (OnLoad) OnLoad(path);
  }

  mutable std::mutex mutex_;
  mutable std::vector<std::filesystem::path> loads_;
};

inline void TStandInImage::LoadFromStream(std::string_view data) {
  engines_.RecordLoad(FileName());
  text_ = data;
  std::istringstream lines(text_);
  for (std::string line; std::getline(lines, line);) {
    if (line == "load fails") throw EsgError("stand-in load failure");
    if (line.rfind("warning ", 0) == 0) AddWarning(line.substr(8));
    if (line.rfind("version ", 0) == 0) SetVersionText(line.substr(8));
  }
}

inline void TStandInWriter::SaveToStream(std::ostream& stream, const std::filesystem::path& finalName) {
  const auto& image = static_cast<const TStandInImage&>(Image());
  stream << "format " << kestrane::FormatName(format_) << "\nversion " << static_cast<int>(Version())
         << "\nfinal " << finalName.string() << "\n";
  stream.flush();
  if (engines_.OnSave) engines_.OnSave(finalName);
  if (image.Text().find("write fails") != std::string::npos) throw EsgError("stand-in write failure");
  AddWarning("stand-in writer warning");
  stream << image.Text();
}

// A fresh folder under the system's temporary folder, removed with the object.
class TScratchFolder {
 public:
  TScratchFolder();
  ~TScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Writes `text` to the file `relative` (creating its folders) and returns its path.
  std::filesystem::path Write(const std::filesystem::path& relative, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

// The whole content of a file, "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// The names of the files in `folder`, sorted.
std::vector<std::string> FileNamesIn(const std::filesystem::path& folder);

}  // namespace kestrane::testing
