// The info command: loads one drawing and reports what it holds.
#include "cli/info_command.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/drawing_format.h"
#include "app/drawing_summary.h"

namespace kestrane {

namespace {

// Holds whatever could be learned, so a failed load can carry an error together with a version,
// warnings and a header.
struct TInfo {
  std::optional<TDrawingFormat> Format;
  std::string Version;  // empty: the file has none
  TDrawingSummary Summary;
  std::vector<std::string> Warnings;
  std::optional<std::string> Error;
  std::optional<std::vector<THeaderVariable>> Header;  // asked for and read
};

TInfo LoadInfo(const std::filesystem::path& file, const TEngineFactory& engines, bool header) {
  TInfo info;
  info.Format = FormatFromPath(file);
  std::error_code ec;
  if (!info.Format) {
    info.Error = "not a .dwg or .dxf file";
  } else if (!std::filesystem::is_regular_file(file, ec)) {
    // A folder whose name ends like a drawing also ends here, since only regular files are loaded.
    info.Error = "no such file";
  } else {
    // Declared outside the try block so that the image survives a failed load and can still be
    // asked for its version and warnings. It stays null if creating it throws.
    std::unique_ptr<TsgCADImage> image;
    try {
      image = engines.CreateImage(*info.Format);
      image->LoadFromFile(file);
      // Reached only after a complete load; otherwise the summary keeps its initial state.
      info.Summary = SummarizeDrawing(*image);
    } catch (const std::exception& e) {
      info.Error = e.what();
    }
    if (image) {
      info.Version = image->VersionText();
      info.Warnings = image->Warnings();
      // The second argument tells LoadedHeader whether loading and summarizing went through
      // without an error.
      if (header) info.Header = LoadedHeader(*image, !info.Error);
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

// A true colour as "#RRGGBB"; index colours are their number.
std::string TrueColorText(const TsgColorCAD& c) {
  // Eight characters hold the hash sign, six digits and the terminating NUL. Zero padding keeps
  // small values at full width: 0x00FF80 gives "#00FF80".
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(TrueColorToRGB(c)));
  return text;
}

nlohmann::ordered_json HeaderJson(const std::vector<THeaderVariable>& header) {
  using nlohmann::ordered_json;
  // Starting from an explicit object makes an empty header print as {} and not as null, which
  // RunInfo uses for a header that was not read.
  ordered_json object = ordered_json::object();
  for (const THeaderVariable& var : header) {
    // Assigning by name keeps the order of first appearance; a repeated name would keep only its
    // last value. Types without a branch of their own go to the library as they are.
    object[std::string(var.Name)] = std::visit(
        [](const auto& v) -> ordered_json {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::monostate>) return nullptr;
          else if constexpr (std::is_same_v<T, TFPoint>) return ordered_json::array({v.X, v.Y, v.Z});
          else if constexpr (std::is_same_v<T, TsgColorCAD>)
            return v.Kind == TsgColorCAD::ckTrue ? ordered_json(TrueColorText(v)) : ordered_json(v.Value);
          else return v;
        },
        var.Value);
  }
  return object;
}

// Shortest text that reads back as the same double.
std::string RealText(double v) {
  // The shortest form of a double takes at most 24 characters, so the buffer cannot run out and
  // the error result needs no test. No NUL is written, which is why the string is built up to
  // result.ptr.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, v);
  return std::string(text, result.ptr);
}

// The text counterpart of HeaderJson. An empty text is shown as a pair of quotes so that it
// differs from an unset value and does not leave the line blank.
std::string HeaderValueText(const THeaderValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) return "(not set)";
        else if constexpr (std::is_same_v<T, bool>) return v ? "1" : "0";
        else if constexpr (std::is_same_v<T, std::int32_t>) return std::to_string(v);
        else if constexpr (std::is_same_v<T, double>) return RealText(v);
        else if constexpr (std::is_same_v<T, TFPoint>)
          return RealText(v.X) + ", " + RealText(v.Y) + ", " + RealText(v.Z);
        else if constexpr (std::is_same_v<T, TsgColorCAD>)
          return v.Kind == TsgColorCAD::ckTrue ? TrueColorText(v) : std::to_string(v.Value);
        else return v.empty() ? "\"\"" : v;
      },
      value);
}

}  // namespace

int RunInfo(const std::string& file, bool json, const TEngineFactory& engines, const TConsole& console,
            bool header) {
  const TInfo info = LoadInfo(file, engines, header);
  const TDrawingSummary& s = info.Summary;
  if (json) {
    using nlohmann::ordered_json;
    // The same keys are written whether or not the load worked. After a failure the counts are not
    // meaningful by themselves, so a reader must look at "error" first.
    ordered_json report = {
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
    // The key appears only when the header was asked for, and is null when none could be read.
    if (header) report["header"] = info.Header ? HeaderJson(*info.Header) : ordered_json(nullptr);
    console.Out << report.dump(2) << "\n";
  } else {
    // Warnings go to the error stream, so standard output carries just the report. In JSON mode
    // they are inside the report instead.
    for (const std::string& warning : info.Warnings) console.Err << "warning " << file << ": " << warning << "\n";
    if (info.Error) {
      console.Err << "kestrane: cannot load " << file << ": " << *info.Error << "\n";
    } else {
      // Format can be dereferenced here because LoadInfo sets an error whenever it is missing.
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
    // This stands outside the error test, so a header read before the load failed is still
    // printed.
    if (info.Header) {
      console.Out << "header:\n";
      for (const THeaderVariable& var : *info.Header)
        console.Out << "  " << var.Name << std::string(var.Name.size() < 14 ? 14 - var.Name.size() : 1, ' ')
                    << HeaderValueText(var.Value) << "\n";
    }
  }
  console.Out.flush();
  return info.Error ? esFailed : esOk;
}

}  // namespace kestrane
