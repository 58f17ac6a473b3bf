// The kestrane command line over stand-in engines: exit statuses, reports, output rules.
#include "cli/cli_app.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/stand_in_engines.h"
#include "cli/dxf_version_option.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::ReadFile;
using testing::TScratchFolder;
using testing::TStandInEngines;

struct TRun {
  int status;
  std::string out;
  std::string err;
};

// Calls RunKestrane inside the test process, with string streams in place of the three standard
// ones. `errIsTerminal` merely claims that the error stream is a terminal, so progress output can
// be tested without one.
TRun RunCli(const std::vector<std::string>& args, const TEngineFactory& engines, bool errIsTerminal = false,
           const std::string& in = "") {
  // The program name takes index 0, as in a real argv. The pointers borrow from the strings of
  // `args`, and no null pointer closes the array, so argc is its only bound.
  std::vector<const char*> argv{"kestrane"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::ostringstream out, err;
  std::istringstream input(in);
  const int status =
      RunKestrane(static_cast<int>(argv.size()), argv.data(), engines, {out, err, errIsTerminal, &input});
  return {status, out.str(), err.str()};
}

// json keeps object members sorted by key, so the names come out alphabetically whatever order was
// printed. This proves which keys exist; a test of the printed order needs ordered_json.
std::vector<std::string> Keys(const json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

class CliTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name, const std::string& text) { return scratch.Write(name, text).string(); }
  std::string Path(const std::string& name) const { return (scratch.Path() / name).string(); }

  TScratchFolder scratch;
  TStandInEngines engines;
};

TEST_F(CliTest, ExitStatusesAndOneLineUsageErrors) {
  const std::string good = File("good.dxf", "fine"), bad = File("bad.dxf", "load fails");
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // One bad file among good ones is enough for esFailed. The rows run in order in one scratch
  // folder, so what an earlier row wrote is still there for the later ones.
  const Case kCases[] = {
      {{"--help"}, esOk},
      {{"convert", "--help"}, esOk},
      {{"info", "--help"}, esOk},
      {{}, esUsage},
      {{"convert"}, esUsage},
      {{"convert", "--bogus", good}, esUsage},
      {{"convert", "--to", "svg", good}, esUsage},
      {{"convert", "--dxf-version", "R15", good}, esUsage},
      {{"convert", "-j", "0", good}, esUsage},
      {{"info", good, good}, esUsage},
      {{"convert", good}, esOk},
      {{"convert", "--dxf-version", "ac1009", "-o", Path("out"), "--to", "dxf", good}, esOk},
      {{"convert", good, bad}, esFailed},
      {{"info", good}, esOk},
      {{"info", bad}, esFailed},
      {{"info", Path("missing.dxf")}, esFailed},
  };
  for (const Case& c : kCases) {
    std::string line;
    for (const std::string& arg : c.args) line += arg + " ";
    const TRun run = RunCli(c.args, engines);
    EXPECT_EQ(run.status, c.status) << line << "\n" << run.err;
    if (c.status == esUsage) {
      EXPECT_EQ(run.out, "") << line;
      EXPECT_EQ(run.err.rfind("kestrane: ", 0), 0u) << line;
      // The first line feed must be the last character, which allows exactly one line. On an empty
      // text both sides would be npos and agree, so the prefix check above is needed as well.
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << line << "\n" << run.err;
    }
    if (!c.args.empty() && c.args.back() == "--help") {
      EXPECT_NE(run.out.find("Usage: kestrane"), std::string::npos) << line;
    }
  }
}

// Release names and version texts in any case; 2018 is the newest.
TEST(DxfVersionOption, NamesAndVersionTexts) {
  const std::pair<const char*, std::optional<TsgCADFileVersion>> kCases[] = {
      {"2018", acR2018}, {"ac1032", acR2018}, {"AC1027", acR2013}, {"2013", acR2013}, {"r12", acR12},
      {"AC1009", acR12}, {"R11", acR11},      {"AC1099", std::nullopt}, {"2019", std::nullopt}, {"", std::nullopt}};
  for (const auto& [text, version] : kCases) EXPECT_EQ(ParseDxfVersion(text), version) << text;
  EXPECT_NE(DxfVersionChoices().find(" 2013 2018 (or "), std::string::npos) << DxfVersionChoices();
  EXPECT_NE(DxfVersionChoices().find(" AC1027 AC1032)"), std::string::npos) << DxfVersionChoices();
}

TEST_F(CliTest, VersionIsOneLine) {
  const TRun run = RunCli({"--version"}, engines);
  EXPECT_EQ(run.status, esOk);
  EXPECT_EQ(run.out, VersionLine() + "\n");
  EXPECT_EQ(run.out.rfind("kestrane ", 0), 0u);
}

// Inputs listed in a file or on standard input join those of the command line,
// in order; empty lines and carriage returns of DOS line ends are dropped.
TEST_F(CliTest, FilesFromAFileOrStandardInput) {
  const std::string a = File("a.dxf", "fine"), b = File("b.dxf", "fine"), c = File("c.dxf", "fine");
  // Three line ends: one with a carriage return, one of an empty line, one plain. A carriage
  // return that was kept would make a file name that does not exist.
  const std::string list = File("list.txt", a + "\r\n\n" + b + "\n");
  const auto inputsOf = [](const TRun& run) {
    std::vector<std::string> inputs;
    // The parsed report needs a name: before C++23, a range-for over a member of the temporary
    // would walk memory already freed.
    const json report = json::parse(run.out);
    for (const json& file : report["files"]) inputs.push_back(file["input"]);
    return inputs;
  };
  const std::vector<std::string> base = {"convert", "--json", "--to", "dxf", "-o", Path("out")};

  auto args = base;
  args.insert(args.end(), {c, "--files-from", list});
  TRun run = RunCli(args, engines);
  EXPECT_EQ(run.status, esOk) << run.err;
  EXPECT_EQ(inputsOf(run), (std::vector<std::string>{c, a, b}));

  args = base;
  args.insert(args.end(), {"--files-from", "-"});
  // The last line has no line feed and must still count. Giving b before a shows that the list is
  // not sorted.
  run = RunCli(args, engines, false, b + "\n" + a);
  EXPECT_EQ(run.status, esOk) << run.err;
  EXPECT_EQ(inputsOf(run), (std::vector<std::string>{b, a}));

  args = base;
  args.insert(args.end(), {"--files-from", Path("missing.txt")});
  run = RunCli(args, engines);
  // An unreadable list is a usage error for the whole run, whereas a missing drawing named as an
  // input gets its own failed entry.
  EXPECT_EQ(run.status, esUsage);
  EXPECT_EQ(run.err.rfind("kestrane: cannot read the input list ", 0), 0u) << run.err;

  // An empty list converts nothing and says so.
  args = base;
  args.insert(args.end(), {"--files-from", "-"});
  // One empty line leaves no inputs, which is a success with an empty `files` array; `convert`
  // without inputs or a list is a usage error.
  run = RunCli(args, engines, false, "\n");
  EXPECT_EQ(run.status, esOk) << run.err;
  EXPECT_TRUE(inputsOf(run).empty());
}

TEST_F(CliTest, ConvertJsonReportHasOneEntryPerInputInOrder) {
  const std::vector<std::string> inputs = {File("good.dxf", "warning w1\nfine"), File("bad.dxf", "load fails"),
                                           File("write.dxf", "write fails"), Path("ghost.dxf")};
  std::vector<std::string> args = {"convert", "--json", "--to", "dxf", "--dxf-version", "R12", "-o", Path("out")};
  args.insert(args.end(), inputs.begin(), inputs.end());

  const TRun run = RunCli(args, engines);

  EXPECT_EQ(run.status, esFailed);
  EXPECT_EQ(run.err, "");
  const json report = json::parse(run.out);
  EXPECT_EQ(Keys(report), (std::vector<std::string>{"converted", "failed", "files"}));
  EXPECT_EQ(report["converted"], 1);
  EXPECT_EQ(report["failed"], 3);
  struct Want {
    json output, status, error, warnings;
  };
  // The output path is named also for a file that failed to load or write, and is null for the
  // missing input. The warning from loading comes before the writer's. An empty list is spelled
  // json::array() because `{}` would make a null.
  const Want kWant[] = {
      {Path("out/good.dxf"), "converted", nullptr, {"w1", "stand-in writer warning"}},
      {Path("out/bad.dxf"), "failed", "stand-in load failure", json::array()},
      {Path("out/write.dxf"), "failed", "stand-in write failure", json::array()},
      {nullptr, "failed", "no such file or folder", json::array()},
  };
  ASSERT_EQ(report["files"].size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const json& file = report["files"][i];
    SCOPED_TRACE(inputs[i]);
    EXPECT_EQ(Keys(file), (std::vector<std::string>{"error", "input", "output", "status", "warnings"}));
    EXPECT_EQ(file["input"], inputs[i]);
    EXPECT_EQ(file["output"], kWant[i].output);
    EXPECT_EQ(file["status"], kWant[i].status);
    EXPECT_EQ(file["error"], kWant[i].error);
    EXPECT_EQ(file["warnings"], kWant[i].warnings);
  }
  EXPECT_EQ(ReadFile(Path("out/good.dxf")).rfind("format dxf\nversion 3\n", 0), 0u);
}

TEST_F(CliTest, TextReportPrintsEachFileFailuresOnStderrAndProgressOnlyOnATerminal) {
  const std::string good = File("good.dwg", "fine"), bad = File("bad.dwg", "warning w2\nload fails");
  // In the second pass good.dxf already stands beside good.dwg from the first. The same report is
  // expected, so replacing an earlier output counts as a normal conversion.
  for (bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "stderr is a terminal" : "stderr is not a terminal");
    const TRun run = RunCli({"convert", good, bad}, engines, terminal);
    EXPECT_EQ(run.status, esFailed);
    EXPECT_EQ(run.out, "converted " + good + " -> " + Path("good.dxf") + "\n1 converted, 1 failed\n");
    EXPECT_NE(run.err.find("warning " + bad + ": w2\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("failed " + bad + ": stand-in load failure\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("\r[1/2] ") != std::string::npos, terminal) << run.err;
  }
  // Claims a terminal on purpose: -q must silence progress there too, along with the warning w2
  // and the summary, and leave just the failure.
  const TRun quiet = RunCli({"convert", "-q", good, bad}, engines, true);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "failed " + bad + ": stand-in load failure\n");
}

TEST_F(CliTest, OutputRulesForFormatsVersionsAndClashes) {
  const std::string dxf = File("a/plan.dxf", "A"), dwg = File("b/plan.dwg", "B"), dxf2 = File("c/plan.dxf", "C");

  // Re-writing a DXF as DXF beside itself would replace it.
  TRun run = RunCli({"convert", "--json", "--to", "dxf", dxf}, engines);
  EXPECT_EQ(json::parse(run.out)["files"][0]["error"], "output would replace the input; use -o");
  EXPECT_EQ(ReadFile(dxf), "A");

  // DWG output is AC1015 whatever DXF version is asked; a DWG re-written as DWG too.
  run = RunCli({"convert", "--to", "dwg", "--dxf-version", "R12", "-o", Path("dwgs"), dwg}, engines);
  EXPECT_EQ(run.status, esOk) << run.err;
  EXPECT_EQ(ReadFile(Path("dwgs/plan.dwg")).rfind("format dwg\nversion 6\n", 0), 0u);

  // Inputs that write the same output: noted, and the later one wins, also in parallel.
  run = RunCli({"convert", "-j", "2", "-o", Path("out"), dxf, dxf2}, engines);
  EXPECT_EQ(run.status, esOk) << run.err;
  EXPECT_NE(run.err.find("note: " + dxf + " and " + dxf2 + " both write " + Path("out/plan.dwg")), std::string::npos)
      << run.err;
  const std::string written = ReadFile(Path("out/plan.dwg"));
  // C is the text of the later input. With two workers, this could fail if whichever finishes last
  // decided the output.
  EXPECT_EQ(written.back(), 'C') << written;
}

TEST_F(CliTest, FoldersAddTheirDrawingsAndParallelRunsReportInInputOrder) {
  // B.DWG shows that the extension is matched in upper case too, and that upper case sorts before
  // a.dxf. notes.txt must be left out, and sub/c.dxf may appear only with -r.
  for (const char* name : {"d/B.DWG", "d/a.dxf", "d/notes.txt", "d/sub/c.dxf", "d/e.dxf", "d/f.dwg", "d/g.dxf"})
    File(name, "fine");
  auto inputsOf = [&](std::vector<std::string> args) {
    const TRun run = RunCli(args, engines);
    EXPECT_EQ(run.status, esOk) << run.err;
    std::vector<std::string> inputs;
    const json report = json::parse(run.out);
    for (const json& file : report["files"])
      inputs.push_back(fs::relative(file["input"].get<std::string>(), scratch.Path()).string());
    return inputs;
  };
  EXPECT_EQ(inputsOf({"convert", "--json", "-o", Path("o1"), Path("d")}),
            (std::vector<std::string>{"d/B.DWG", "d/a.dxf", "d/e.dxf", "d/f.dwg", "d/g.dxf"}));
  // Three workers may finish in any order; the report must still follow the input order.
  EXPECT_EQ(inputsOf({"convert", "--json", "-r", "-j", "3", "-o", Path("o2"), Path("d")}),
            (std::vector<std::string>{"d/B.DWG", "d/a.dxf", "d/e.dxf", "d/f.dwg", "d/g.dxf", "d/sub/c.dxf"}));
}

TEST_F(CliTest, InfoJsonHasItsKeysInOrderAlsoWhenTheLoadFails) {
  const std::vector<std::string> kKeys = {"file",   "format", "version", "entities", "paper_entities", "block_entities",
                                          "layers", "blocks", "layouts", "warnings", "error"};
  struct Case {
    std::string file;
    int status;
    json format, version, warnings, error;
  };
  // The format is known from the extension even for missing.dxf, while the version needs the
  // file's content and is null there. q.dxf shows that a version found before the load failed is
  // still reported.
  const Case kCases[] = {
      {File("p.dwg", "version AC1015\nwarning w3\n"), esOk, "dwg", "AC1015", {"w3"}, nullptr},
      {File("q.dxf", "version AC1009\nload fails\n"), esFailed, "dxf", "AC1009", json::array(),
       "stand-in load failure"},
      {Path("missing.dxf"), esFailed, "dxf", nullptr, json::array(), "no such file"},
      {File("r.txt", ""), esFailed, nullptr, nullptr, json::array(), "not a .dwg or .dxf file"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    const TRun run = RunCli({"info", "--json", c.file}, engines);
    EXPECT_EQ(run.status, c.status);
    // ordered_json keeps members as printed; plain json would sort them and hide a change of
    // order.
    const nlohmann::ordered_json report = nlohmann::ordered_json::parse(run.out);
    std::vector<std::string> keys;
    for (const auto& item : report.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, kKeys);
    EXPECT_EQ(report["file"], c.file);
    EXPECT_EQ(report["format"], c.format);
    EXPECT_EQ(report["version"], c.version);
    EXPECT_EQ(report["warnings"], c.warnings);
    EXPECT_EQ(report["error"], c.error);
    // The counts keep their types on a failed load too, so a consumer need not handle null.
    for (const char* counts : {"entities", "paper_entities", "block_entities"}) EXPECT_TRUE(report[counts].is_object());
    for (const char* count : {"layers", "blocks", "layouts"}) EXPECT_TRUE(report[count].is_number_integer());
  }
}

}  // namespace
}  // namespace kestrane
