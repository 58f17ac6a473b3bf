// The frame of writers that produce a file format themselves: handles, block enumeration, names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/export/cad_export.h"
#include "model/core/types.h"

namespace kestrane {

class TsgDXFBlock;
class TsgDXFConverter;
class TsgDXFLayout;
class TsgDXFViewport;
class TsgLTypePattern;

class TsgCADDirectExport : public TsgCADExport {
 public:
  explicit TsgCADDirectExport(TsgCADImage& image);
  ~TsgCADDirectExport() override;

  // Remembers the handle mark, writes, and puts the mark back also on failure,
  // so that handles given out for the file never change the drawing.
  void SaveToStream(std::ostream& stream, const std::filesystem::path& finalName) override;

  TsgDXFConverter& Converter() const;

  // A handle above every one in use; the mark is restored after the save.
  THandle NewHandle();

  // Called for every block to write: the block, the name to write and the
  // layout position (-1 for ordinary blocks). Before 2000 the paper layouts
  // other than the current one are named blocks "LAYOUT_<name>".
  using TBlockCallback = std::function<void(TsgDXFBlock&, const std::string&, int)>;
  void EnumBlocks(const TBlockCallback& callback);

  virtual std::string ExportBlockName(std::string_view name) const;
  std::string ModelSpaceBlockName() const;
  std::string PaperSpaceBlockName() const;
  // The current layout when it is a paper layout, else the second layout, else none.
  TsgDXFLayout* CurrentPaperLayout() const;

  // Names of layers, linetypes and text styles as the target version allows them.
  std::string CleanName(std::string_view name) const;
  // Whether CleanName leaves the name as it is.
  bool IsCleanName(std::string_view name) const;
  static bool IsExcludedName(std::string_view name);

  // "_" per dash, " " per space, "." per dot; `length` gets the sum of the
  // absolute element lengths.
  static std::string LineTypePatternText(const TsgLTypePattern& pattern, double& length);

  // The overall viewport of a paper layout that has none of its own: centred on
  // the layout's box and as large as it.
  std::unique_ptr<TsgDXFViewport> MakePaperViewport(TsgDXFLayout& layout, THandle handle) const;

  // The 128-byte block written in front of the data of an OLE frame.
  static std::vector<std::uint8_t> BuildOleDescription(const class TsgDXFOle2Frame& frame);

  // The output's folder and base name (empty when not writing to a named file).
  const std::filesystem::path& OutputFolder() const { return outputFolder_; }
  const std::string& OutputBaseName() const { return outputBaseName_; }

 protected:
  // Resets state kept between saves; writers extend it.
  virtual void PrepareExport();
  virtual void WriteToStream(std::ostream& stream) = 0;
  virtual int LineWeightCode(double weight) const = 0;
  // Progress: stage 0 started, 1 running, 2 finished.
  virtual void DoProgress(int /*stage*/, int /*percent*/) {}

  int pictureCounter_ = -1;

 private:
  std::filesystem::path outputFolder_;
  std::string outputBaseName_;
};

}  // namespace kestrane
