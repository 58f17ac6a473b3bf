// The info command: loads one drawing and reports what it holds.
#include "cli/info_command.h"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/drawing_format.h"
#include "app/drawing_summary.h"

namespace kestrane {

namespace {

struct TInfo {
  std::optional<TDrawingFormat> Format;
  std::string Version;  // empty: the file has none
  TDrawingSummary Summary;
  std::vector<std::string> Warnings;
  std::optional<std::string> Error;
};

TInfo LoadInfo(const std::filesystem::path& file, const TEngineFactory& engines) {
  TInfo info;
  info.Format = FormatFromPath(file);
  std::error_code ec;
  if (!info.Format) {
    info.Error = "not a .dwg or .dxf file";
  } else if (!std::filesystem::is_regular_file(file, ec)) {
    info.Error = "no such file";
  } else {
    std::unique_ptr<TsgCADImage> image;
    try {
      image = engines.CreateImage(*info.Format);
      image->LoadFromFile(file);
      info.Summary = SummarizeDrawing(*image);
    } catch (const std::exception& e) {
      info.Error = e.what();
    }
    if (image) {
      info.Version = image->VersionText();
      info.Warnings = image->Warnings();
    }
  }
  return info;
}

std::string CountsText(const TDrawingSummary::TCounts& counts) {
  std::string text;
  for (const auto& [name, count] : counts) {
    if (!text.empty()) text += ", ";
    text += name;
    text += ' ';
    text += std::to_string(count);
  }
  return text.empty() ? "none" : text;
}

}  // namespace

int RunInfo(const std::string& file, bool json, const TEngineFactory& engines, const TConsole& console) {
  const TInfo info = LoadInfo(file, engines);
  const TDrawingSummary& s = info.Summary;
  if (json) {
    using nlohmann::ordered_json;
    const ordered_json report = {
        {"file", file},
        {"format", info.Format ? ordered_json(FormatName(*info.Format)) : ordered_json(nullptr)},
        {"version", info.Version.empty() ? ordered_json(nullptr) : ordered_json(info.Version)},
        {"entities", s.ModelEntities},
        {"paper_entities", s.PaperEntities},
        {"block_entities", s.BlockEntities},
        {"layers", s.Layers},
        {"blocks", s.Blocks},
        {"layouts", s.Layouts},
        {"warnings", info.Warnings},
        {"error", info.Error ? ordered_json(*info.Error) : ordered_json(nullptr)},
    };
    console.Out << report.dump(2) << "\n";
  } else {
    for (const std::string& warning : info.Warnings) console.Err << "warning " << file << ": " << warning << "\n";
    if (info.Error) {
      console.Err << "kestrane: cannot load " << file << ": " << *info.Error << "\n";
    } else {
      console.Out << "file:           " << file << "\n"
                  << "format:         " << FormatName(*info.Format) << "\n"
                  << "version:        " << (info.Version.empty() ? "(none)" : info.Version) << "\n"
                  << "layers:         " << s.Layers << "\n"
                  << "blocks:         " << s.Blocks << "\n"
                  << "layouts:        " << s.Layouts << "\n"
                  << "model space:    " << CountsText(s.ModelEntities) << "\n"
                  << "paper space:    " << CountsText(s.PaperEntities) << "\n"
                  << "other blocks:   " << CountsText(s.BlockEntities) << "\n";
    }
  }
  console.Out.flush();
  return info.Error ? esFailed : esOk;
}

}  // namespace kestrane
