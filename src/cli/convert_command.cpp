// The convert command: turns drawing files and folders into converted files.
#include "cli/convert_command.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

namespace kestrane {

namespace fs = std::filesystem;

namespace {

// The spelling of a path that two names of the same file share, as far as
// the file system can tell without the file existing.
fs::path Normalized(const fs::path& path) {
  // Symbolic links are resolved in the part of the path that exists, and the rest is only tidied
  // as text. This lets an output that is not written yet be compared with an existing input.
  std::error_code ec;
  fs::path result = fs::weakly_canonical(path, ec);
  // The fallback works on the text alone, so two names joined by a link can still differ here.
  return ec ? fs::absolute(path, ec).lexically_normal() : result;
}

// The error code overload makes an entry that cannot be examined count as no drawing instead of
// throwing. A folder named like a drawing is passed over too.
void TakeDrawing(const fs::directory_entry& entry, std::vector<fs::path>& found) {
  std::error_code ec;
  if (entry.is_regular_file(ec) && FormatFromPath(entry.path())) found.push_back(entry.path());
}

// Prints each file's result in input order as soon as it and every earlier
// file are done, keeps the progress line, and writes the closing report.
class TConvertReport {
 public:
  // The report keeps references, so all three arguments must outlive it. There is one outcome slot
  // for each planned file, which lets workers deliver results in any order.
  TConvertReport(const std::vector<TPlannedFile>& planned, const TConvertOptions& options, const TConsole& console)
      : planned_(planned), options_(options), console_(console), outcomes_(planned.size()),
        progress_(console.ErrIsTerminal && !options.Quiet) {}

  void Started(std::size_t i) {
    std::lock_guard lock(mutex_);
    if (!progress_) return;
    // The number is the count of finished files plus one: with 3 of 10 done it shows [4/10], and
    // two workers starting together can show the same number. The escape sequence erases what
    // remains of a longer previous name.
    console_.Err << "\r[" << done_ + 1 << "/" << planned_.size() << "] " << planned_[i].Input.string() << "\033[K"
                 << std::flush;
  }

  // Call this once for each index. If file 2 finishes first, nothing is printed; file 0 then
  // prints itself, and file 1 prints both 1 and 2. An index never finished would hold back all
  // later ones.
  void Finished(std::size_t i, TFileOutcome outcome) {
    std::lock_guard lock(mutex_);
    outcomes_[i] = std::move(outcome);
    ++done_;
    while (printed_ < outcomes_.size() && outcomes_[printed_]) PrintFile(printed_++);
  }

  void Note(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (options_.Quiet) return;
    ClearProgress();
    console_.Err << text << "\n";
  }

  // Call this after the workers have been joined and each file has been finished, because the JSON
  // report dereferences every outcome.
  int Close() {
    std::lock_guard lock(mutex_);
    ClearProgress();
    int converted = 0, failed = 0;
    // The conditional selects one of the two counters and increments it. A slot without an outcome
    // would count as failed.
    for (const auto& outcome : outcomes_) (outcome && outcome->Converted ? converted : failed)++;
    if (options_.Json) {
      console_.Out << Json(converted, failed).dump(2) << "\n";
    } else if (!options_.Quiet) {
      console_.Out << converted << " converted, " << failed << " failed\n";
    }
    console_.Out.flush();
    return failed == 0 ? esOk : esFailed;
  }

 private:
  // ClearProgress, PrintFile and Json run with mutex_ already held by their callers. They must not
  // lock it themselves, since the mutex is not recursive.
  void ClearProgress() {
    if (progress_) console_.Err << "\r\033[K" << std::flush;
  }

  void PrintFile(std::size_t i) {
    if (options_.Json) return;
    const TFileOutcome& outcome = *outcomes_[i];
    const std::string input = planned_[i].Input.string();
    ClearProgress();
    if (!options_.Quiet) {
      for (const std::string& warning : outcome.Warnings) console_.Err << "warning " << input << ": " << warning << "\n";
    }
    // Failures are printed even in quiet mode. In the other branch Output can be dereferenced,
    // because planning sets it before it sets a task.
    if (!outcome.Converted) {
      console_.Err << "failed " << input << ": " << outcome.Error << "\n";
    } else if (!options_.Quiet) {
      console_.Out << "converted " << input << " -> " << planned_[i].Output->string() << "\n" << std::flush;
    }
  }

  nlohmann::ordered_json Json(int converted, int failed) const {
    auto files = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < planned_.size(); ++i) {
      const TFileOutcome& outcome = *outcomes_[i];
      nlohmann::ordered_json file;
      file["input"] = planned_[i].Input.string();
      // The output is null when planning stopped before choosing a path. It is present for a file
      // refused because it would replace its input.
      file["output"] = planned_[i].Output ? nlohmann::ordered_json(planned_[i].Output->string()) : nullptr;
      file["status"] = outcome.Converted ? "converted" : "failed";
      file["error"] = outcome.Converted ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(outcome.Error);
      file["warnings"] = outcome.Warnings;
      files.push_back(std::move(file));
    }
    return {{"files", std::move(files)}, {"converted", converted}, {"failed", failed}};
  }

  const std::vector<TPlannedFile>& planned_;
  const TConvertOptions& options_;
  const TConsole& console_;
  // Guards the outcomes, both counters and the console writes, so lines of different workers do
  // not mix.
  std::mutex mutex_;
  std::vector<std::optional<TFileOutcome>> outcomes_;
  // Index of the first file not yet printed; done_ counts finished files in whatever order they
  // end, so it can run ahead.
  std::size_t printed_ = 0;
  std::size_t done_ = 0;
  bool progress_;
};

}  // namespace

void AppendInputList(std::istream& list, std::vector<std::string>& inputs) {
  std::string line;
  while (std::getline(list, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The second emptiness test also drops a line that held only a carriage return. Moving from
    // line is fine because getline clears it before reading again.
    if (!line.empty()) inputs.push_back(std::move(line));
  }
}

std::vector<fs::path> CollectInputs(const std::vector<std::string>& inputs, bool recursive) {
  std::vector<fs::path> files;
  for (const std::string& input : inputs) {
    const fs::path path(input);
    std::error_code ec;
    // Anything that is not a folder passes through, even a missing path, so that PlanConversions
    // can report it as a failure of its own.
    if (!fs::is_directory(path, ec)) {
      files.push_back(path);
      continue;
    }
    std::vector<fs::path> found;
    if (recursive) {
      for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec), end;
           !ec && it != end; it.increment(ec))
        TakeDrawing(*it, found);
    } else {
      for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) TakeDrawing(*it, found);
    }
    // Directory iteration has no defined order. Sorting within each folder makes the report, and
    // which file wins a shared output, repeatable.
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

// Returns one entry for each input, in the same order, with either a task or an error. Nothing is
// written to disk here.
std::vector<TPlannedFile> PlanConversions(const std::vector<fs::path>& inputs, const TConvertOptions& options) {
  std::vector<TPlannedFile> planned;
  for (const fs::path& input : inputs) {
    TPlannedFile file;
    file.Input = input;
    std::error_code ec;
    const auto format = FormatFromPath(input);
    if (!fs::exists(input, ec)) {
      file.Error = "no such file or folder";
    } else if (!format) {
      file.Error = "not a .dwg or .dxf file";
    } else {
      TFileTask task;
      task.Input = input;
      task.From = *format;
      task.To = options.To.value_or(TargetFormat(KindFromFormat(*format)));
      task.DxfVersion = options.DxfVersion;
      task.Output = OutputPathFor(input, input.filename().string(), !options.OutputFolder,
                                  options.OutputFolder.value_or(fs::path()), task.To);
      file.Output = task.Output;
      // This can happen when the target format equals the input's and the output goes to the same
      // folder. Comparing normalized paths also catches different spellings of one file.
      if (Normalized(input) == Normalized(task.Output)) {
        file.Error = "output would replace the input; use -o";
      } else {
        file.Task = std::move(task);
      }
    }
    planned.push_back(std::move(file));
  }
  return planned;
}

int RunConvert(const TConvertOptions& options, const TEngineFactory& engines, const TConsole& console) {
  const std::vector<TPlannedFile> planned = PlanConversions(CollectInputs(options.Inputs, options.Recursive), options);
  TConvertReport report(planned, options, console);
  if (planned.empty()) report.Note("kestrane: no .dwg or .dxf files found");

  if (options.OutputFolder) {
    // A failure shows in each file's save.
    std::error_code ignored;
    fs::create_directories(*options.OutputFolder, ignored);
  }

  // Files that write the same output form one unit, converted in input order
  // by one worker: the later one wins, as in a sequential run.
  std::vector<std::vector<std::size_t>> units;
  std::map<fs::path, std::size_t> unitOfOutput;
  for (std::size_t i = 0; i < planned.size(); ++i) {
    // Files refused by planning are reported before any worker starts and join no unit.
    if (!planned[i].Task) {
      report.Finished(i, TFileOutcome{false, planned[i].Error, {}});
      continue;
    }
    // The value offered is the index the next new unit will have; for a known output the stored
    // index is kept. If files 0 and 2 share an output and file 1 has its own, the units become {0,
    // 2} and {1}.
    const auto [it, added] = unitOfOutput.try_emplace(Normalized(*planned[i].Output), units.size());
    if (added) {
      units.emplace_back();
    } else {
      report.Note("note: " + planned[units[it->second].back()].Input.string() + " and " + planned[i].Input.string() +
                  " both write " + planned[i].Output->string() + "; the later one wins");
    }
    units[it->second].push_back(i);
  }

  std::atomic<std::size_t> nextUnit{0};
  auto work = [&] {
    // The atomic increment gives each unit to one worker. A worker that draws an index past the
    // end stops.
    for (std::size_t u; (u = nextUnit++) < units.size();) {
      for (std::size_t i : units[u]) {
        report.Started(i);
        report.Finished(i, ConvertFile(engines, *planned[i].Task));
      }
    }
  };
  // With 8 jobs and 3 units there are 3 workers: two threads and the calling one. With no units no
  // thread starts, and the direct call to work returns at once.
  const std::size_t workers = std::min<std::size_t>(static_cast<std::size_t>(std::max(options.Jobs, 1)), units.size());
  std::vector<std::jthread> threads;
  for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(work);
  work();
  threads.clear();  // joins
  return report.Close();
}

}  // namespace kestrane
