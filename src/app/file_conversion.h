// One file's conversion: output path rule, load, save through a temporary
// file, and the capture of its failure. Shared by the job and the command line.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/drawing_format.h"
#include "app/engine_factory.h"

namespace kestrane {

struct TFileTask {
  std::filesystem::path Input;
  std::filesystem::path Output;
  TDrawingFormat From = dfDxf;
  TDrawingFormat To = dfDwg;
  TsgCADFileVersion DxfVersion = acR2013;  // applies when To is dfDxf
};

struct TFileOutcome {
  bool Converted = false;
  std::string Error;                  // the failure's message when not converted
  std::vector<std::string> Warnings;  // of the load, then of the save
};

// Where the output of `source` goes: beside it when `sameAsSource`, else in
// `outputFolder` under `fileName`; either way with the extension of `target`.
// A folder with or without a trailing delimiter gives the same path.
std::filesystem::path OutputPathFor(const std::filesystem::path& source, const std::string& fileName,
                                    bool sameAsSource, const std::filesystem::path& outputFolder,
                                    TDrawingFormat target);

// The hidden file beside `finalPath` that a save writes before it is renamed
// over `finalPath`; unique within the process.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& finalPath);

// Saves through a temporary file in the output's folder and renames it over
// `finalPath` only when the whole save succeeded: a failed save leaves no half
// file and keeps an earlier output. The writer is given `finalPath` as the name
// its side files derive from.
void SaveThroughTemporaryFile(TsgCADExport& writer, const std::filesystem::path& finalPath);

// Loads task.Input with the image of task.From, creates the output's folder
// when it is missing (one level; a failure shows at the save), calls
// `onLoaded`, and writes task.Output with the writer of task.To. Every
// exception is caught and reported in the outcome.
TFileOutcome ConvertFile(const TEngineFactory& engines, const TFileTask& task,
                         const std::function<void()>& onLoaded = {});

}  // namespace kestrane
