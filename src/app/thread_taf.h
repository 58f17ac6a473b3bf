// The conversion job: converts a list of drawings one after another on a
// worker thread and reports each row's state to a listener.
#pragma once

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/engine_factory.h"

namespace kestrane {

enum TRowStatus : std::uint8_t { rsConverting, rsCompleted, rsFailed };

// The calls the job makes into the window. They arrive on the worker thread;
// a window forwards each to its own thread and returns when it has run there.
class TConversionListener {
 public:
  virtual ~TConversionListener() = default;
  // Row `row` now reads `status`; `error` holds the failure's message for rsFailed.
  virtual void ShowStatus(int row, TRowStatus status, const std::string& error) = 0;
  // The run went through the whole list (not called after a cancel, called
  // even when every file failed).
  virtual void ShowEndMessage(bool sameAsSource, const std::filesystem::path& outputFolder) = 0;
  // Last call of every run.
  virtual void EnableControls() = 0;
};

// True from the start of a run until its job has finished or been cancelled.
extern std::atomic<bool> ConversionRunning;

class EConversionRunning : public std::runtime_error {
 public:
  EConversionRunning() : std::runtime_error("a conversion is already running") {}
};

class TThreadTaf {
 public:
  explicit TThreadTaf(TConversionListener& listener, const TEngineFactory& engines = StandardEngines());
  // Waits for the worker. Not to be called from the listener's calls.
  ~TThreadTaf();
  TThreadTaf(const TThreadTaf&) = delete;
  TThreadTaf& operator=(const TThreadTaf&) = delete;

  // Inputs, filled before Start. FileNames[i] names the output of FilePaths[i].
  std::vector<std::string> FileNames;
  std::vector<std::filesystem::path> FilePaths;
  TsgCADFileVersion TargetVersion = acR2013;  // of DXF outputs; DWG is always AC1015
  bool SameAsSource = true;
  std::filesystem::path OutputFolder;  // used when SameAsSource is false

  // Sets ConversionRunning and starts the worker; throws EConversionRunning
  // when another run is active.
  void Start();
  // Asks the job to stop before its next file; the file in progress finishes.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // Returns when the worker has ended.
  void WaitFor();

 private:
  void Execute();
  void ConvertAll();
  void Finish();

  TConversionListener& listener_;
  const TEngineFactory& engines_;
  std::atomic<bool> terminated_{false};
  std::thread worker_;
};

}  // namespace kestrane
