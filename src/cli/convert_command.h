// The convert command: turns drawing files and folders into converted files.
#pragma once

#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "app/file_conversion.h"
#include "cli/cli_app.h"

namespace kestrane {

struct TConvertOptions {
  std::vector<std::string> Inputs;      // files, or folders of .dwg and .dxf files
  bool Recursive = false;               // folders: descend into sub-folders
  std::optional<TDrawingFormat> To;     // none: the other format of each input
  TsgCADFileVersion DxfVersion = acR2013;
  std::optional<std::filesystem::path> OutputFolder;  // none: beside each input
  int Jobs = 1;
  bool Json = false;
  bool Quiet = false;
};

// Appends the inputs of a list, one per line: a line is a path as written
// (a carriage return at its end dropped), empty lines are skipped.
void AppendInputList(std::istream& list, std::vector<std::string>& inputs);

// The files named by the inputs, in order: a file as given, a folder's .dwg
// and .dxf files sorted by path (with `recursive`, those of sub-folders too).
std::vector<std::filesystem::path> CollectInputs(const std::vector<std::string>& inputs, bool recursive);

// One input after planning: its task, or the reason it fails before loading.
struct TPlannedFile {
  std::filesystem::path Input;
  std::optional<std::filesystem::path> Output;
  std::optional<TFileTask> Task;
  std::string Error;
};

std::vector<TPlannedFile> PlanConversions(const std::vector<std::filesystem::path>& inputs,
                                          const TConvertOptions& options);

int RunConvert(const TConvertOptions& options, const TEngineFactory& engines, const TConsole& console);

}  // namespace kestrane
