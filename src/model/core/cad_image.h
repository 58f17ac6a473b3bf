// The drawing image: owns one drawing database and fills it from a file.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/core/converter.h"

namespace kestrane {

class TsgDXFLayout;
class TsgSourceFile;
class TsgDXFVport;

// Base image. Subclasses choose the database (CreateConverter) and override
// LoadFromStream with their reader.
class TsgCADImage {
 public:
  TsgCADImage();
  virtual ~TsgCADImage();
  TsgCADImage(const TsgCADImage&) = delete;
  TsgCADImage& operator=(const TsgCADImage&) = delete;

  // Reads the whole file into memory and calls LoadFromStream. Never changes
  // the process's current directory: the file's folder is given to the
  // database instead (loads may run on several threads at once).
  void LoadFromFile(const std::filesystem::path& fileName);

  // Loads from an in-memory copy of a file. The base records nothing; readers
  // override it.
  virtual void LoadFromStream(std::string_view data);

  // Readers tell how far they have parsed the file LoadFromFile gave them, so
  // that the passed part need not stay in memory (views into it stay valid).
  void ReleaseSourceBefore(const char* position);

  TsgDXFConverter& Converter() { return *converter_; }
  const TsgDXFConverter& Converter() const { return *converter_; }

  const std::filesystem::path& FileName() const { return fileName_; }
  const std::filesystem::path& Folder() const { return folder_; }

  // Non-fatal findings of the last load, in file order ("line 12: ...").
  const std::vector<std::string>& Warnings() const { return warnings_; }
  void AddWarning(std::string text) { warnings_.push_back(std::move(text)); }

  // The file's own version text: a DWG's first six bytes, a DXF's $ACADVER as
  // written; empty when the file has none.
  const std::string& VersionText() const { return versionText_; }
  void SetVersionText(std::string text) { versionText_ = std::move(text); }

  // Short format name reported by tools ("dxf", "dwg").
  virtual std::string_view FormatName() const = 0;

  TsgDXFLayout* CurrentLayout() const { return currentLayout_; }
  void SetCurrentLayout(TsgDXFLayout* layout) { currentLayout_ = layout; }

  // The layout selected before the load, else the model layout.
  void SelectDefaultLayout();

  // A new VPORT record "*ACTIVE" with the given handle that describes the current
  // view (for writers that need one); the caller owns it.
  std::unique_ptr<TsgDXFVport> BuildActiveVPort(THandle handle) const;

  // The image whose database is being filled on the calling thread, or none.
  static TsgCADImage* CurrentLoadingImage();

 protected:
  virtual std::unique_ptr<TsgDXFConverter> CreateConverter();
  // Call from constructors of subclasses that override CreateConverter.
  void RecreateConverter() { converter_ = CreateConverter(); }

  // Marks this image as the calling thread's loading image for its lifetime.
  class LoadingScope {
   public:
    explicit LoadingScope(TsgCADImage& image);
    ~LoadingScope();
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

   private:
    TsgCADImage* previous_;
  };

 private:
  std::unique_ptr<TsgDXFConverter> converter_;
  std::filesystem::path fileName_;
  std::filesystem::path folder_;
  std::vector<std::string> warnings_;
  std::string versionText_;
  TsgDXFLayout* currentLayout_ = nullptr;
  TsgSourceFile* source_ = nullptr;  // the file being loaded by LoadFromFile
};

// Images of the formats that carry handles: items keep the file's handles and
// the ones without get theirs at the end of the load.
class TsgImageWithHandles : public TsgCADImage {
 protected:
  std::unique_ptr<TsgDXFConverter> CreateConverter() override;
};

}  // namespace kestrane
