// The conversion job: converts a list of drawings one after another on a
// worker thread and reports each row's state to a listener.
#include "app/thread_taf.h"

#include "app/file_conversion.h"

namespace kestrane {

std::atomic<bool> ConversionRunning{false};

TThreadTaf::TThreadTaf(TConversionListener& listener, const TEngineFactory& engines)
    : listener_(listener), engines_(engines) {}

TThreadTaf::~TThreadTaf() { WaitFor(); }

void TThreadTaf::Start() {
  bool idle = false;
  if (worker_.joinable() || !ConversionRunning.compare_exchange_strong(idle, true)) throw EConversionRunning();
  worker_ = std::thread(&TThreadTaf::Execute, this);
}

void TThreadTaf::WaitFor() {
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

void TThreadTaf::Execute() {
  try {
    ConvertAll();
  } catch (...) {
    // Only a listener can throw here; the run still has to end cleanly.
    ConversionRunning = false;
  }
}

void TThreadTaf::ConvertAll() {
  for (std::size_t i = 0; i < FilePaths.size(); ++i) {
    if (terminated_) {
      Finish();
      return;
    }
    const std::filesystem::path& source = FilePaths[i];
    const auto format = FormatFromPath(source);
    if (!format) continue;  // neither .dwg nor .dxf: the row is left as it is
    const TConversionKind kind = KindFromFormat(*format);
    const std::string fileName = i < FileNames.size() ? FileNames[i] : source.filename().string();

    TFileTask task;
    task.Input = source;
    task.From = SourceFormat(kind);
    task.To = TargetFormat(kind);
    task.Output = OutputPathFor(source, fileName, SameAsSource, OutputFolder, task.To);
    task.DxfVersion = TargetVersion;

    const int row = static_cast<int>(i);
    const TFileOutcome outcome =
        ConvertFile(engines_, task, [&] { listener_.ShowStatus(row, rsConverting, {}); });
    listener_.ShowStatus(row, outcome.Converted ? rsCompleted : rsFailed, outcome.Error);
  }
  listener_.ShowEndMessage(SameAsSource, OutputFolder);
  Finish();
}

void TThreadTaf::Finish() {
  FileNames.clear();
  FilePaths.clear();
  ConversionRunning = false;
  listener_.EnableControls();
}

}  // namespace kestrane
