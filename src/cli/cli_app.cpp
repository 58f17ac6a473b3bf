// The kestrane command line: argument parsing and the dispatch to its commands.
#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "cli/convert_command.h"
#include "cli/dxf_version_option.h"
#include "cli/info_command.h"

namespace kestrane {

namespace {

// CLI11 takes an empty string from a validator as acceptance and any other string as the error
// message. The check discards the parsed version, so RunKestrane parses the text again after the
// command line is accepted.
const CLI::Validator kDxfVersionValidator(
    [](std::string& text) -> std::string {
      return ParseDxfVersion(text) ? std::string() : "unknown DXF version \"" + text + "\"; use one of " +
                                                         DxfVersionChoices();
    },
    "VERSION");

}  // namespace

std::string VersionLine() { return std::string("kestrane ") + KESTRANE_VERSION; }

int RunKestrane(int argc, const char* const* argv, const TEngineFactory& engines, const TConsole& console) {
  CLI::App app("Kestrane converts CAD drawings between DWG and DXF.", "kestrane");
  // Exactly one command must be given, so once parsing succeeds, a run that is not info is
  // convert.
  app.require_subcommand(1);
  app.set_version_flag("--version", VersionLine(), "Print the version and exit");
  app.footer(
      "Examples:\n"
      "  kestrane convert drawing.dwg                        drawing.dxf beside it, as 2013 DXF\n"
      "  kestrane convert --dxf-version R12 -o out plans/    every drawing of plans/ into out/\n"
      "  kestrane info --json drawing.dxf                    what the drawing holds\n"
      "Exit status: 0 all converted, 1 a file failed, 2 usage error.");

  // The options below write into these locals by reference, so the locals must live until
  // app.parse returns. Values that need translating are held as text first.
  TConvertOptions convert;
  // The default of dxfVersion does not pass through the validator when the option is absent. It
  // must therefore be a name ParseDxfVersion knows, because its result is dereferenced below
  // without a test.
  std::string to, dxfVersion = "2013", outputFolder, filesFrom;
  CLI::App* convertCommand = app.add_subcommand(
      "convert", "Convert drawings: DWG to DXF, DXF to DWG (AC1015), or either re-written in its own format");
  convertCommand->add_option("INPUT", convert.Inputs, "Drawing files, or folders whose .dwg and .dxf files to convert");
  convertCommand->add_option("--files-from", filesFrom,
                             "Also convert the inputs listed in FILE, one per line (- for standard input)");
  convertCommand->add_flag("-r,--recursive", convert.Recursive, "Also take the drawings of sub-folders");
  convertCommand->add_option("--to", to, "Format to write: dxf or dwg (default: the other format of each input)")
      ->check(CLI::IsMember({"dxf", "dwg"}, CLI::ignore_case));
  convertCommand
      ->add_option("--dxf-version", dxfVersion,
                   "DXF version to write: " + DxfVersionChoices() + "; default 2013. DWG is always AC1015")
      ->check(kDxfVersionValidator);
  convertCommand->add_option("-o,--output", outputFolder, "Folder for all outputs (default: beside each input)");
  convertCommand->add_option("-j,--jobs", convert.Jobs, "Number of files converted at once (default 1)")
      ->check(CLI::Range(1, 256));
  convertCommand->add_flag("--json", convert.Json, "Print a JSON report on standard output");
  convertCommand->add_flag("-q,--quiet", convert.Quiet, "Print only failures");

  bool infoJson = false, infoHeader = false;
  std::string infoFile;
  CLI::App* infoCommand = app.add_subcommand("info", "Load one drawing and print what it holds");
  infoCommand->add_flag("--json", infoJson, "Print a JSON report on standard output");
  infoCommand->add_flag("--header", infoHeader, "Also print the header variables the drawing keeps");
  infoCommand->add_option("FILE", infoFile, "A .dwg or .dxf file")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also reports --help and --version by throwing, with the exit code for success. Real
    // errors return esUsage rather than the library's own codes, which keeps to the statuses
    // listed in the footer.
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      // --help: the usage of the command asked about.
      app.exit(e, console.Out, console.Err);
      return esOk;
    }
    console.Err << "kestrane: " << e.what() << " (see kestrane --help)\n";
    return esUsage;
  }

  if (infoCommand->parsed()) return RunInfo(infoFile, infoJson, engines, console, infoHeader);

  // This counts uses of the option instead of testing its text. An empty list is therefore
  // accepted: RunConvert notes that no files were found and the run ends with status 0.
  if (convertCommand->count("--files-from") != 0) {
    std::ifstream file;
    std::istream* list = console.In;
    if (filesFrom != "-") {
      file.open(filesFrom);
      if (!file) {
        console.Err << "kestrane: cannot read the input list " << filesFrom << ": " << std::strerror(errno)
                    << " (see kestrane --help)\n";
        return esUsage;
      }
      list = &file;
    }
    // The pointer is null when the list is to come from standard input and the console has none.
    // Listed inputs go after those given as arguments.
    if (list) AppendInputList(*list, convert.Inputs);
  } else if (convert.Inputs.empty()) {
    console.Err << "kestrane: convert: INPUT is required unless --files-from is given (see kestrane --help)\n";
    return esUsage;
  }
  // The membership check accepts "DWG" but leaves the text as typed, so it is lowered before
  // comparing. Without --to the option stays unset and each input gets its own target.
  if (!to.empty()) convert.To = CLI::detail::to_lower(to) == "dwg" ? dfDwg : dfDxf;
  convert.DxfVersion = *ParseDxfVersion(dxfVersion);
  if (!outputFolder.empty()) convert.OutputFolder = outputFolder;
  return RunConvert(convert, engines, console);
}

}  // namespace kestrane
