// The main window: the file list, the conversion direction, the DXF version,
// the output folder, and the run of the conversion job over the list.
#pragma once

#include <QString>
#include <memory>

#include "app/engine_factory.h"
#include "app/thread_taf.h"
#include "gui/form_local.h"
#include "gui/user_dialogs.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrane {

class TFrmMain : public TFormlocal {
  Q_OBJECT

 public:
  // Columns of the file list.
  enum { colFile, colStatus, colPath };
  // Conversion directions, the indexes of the direction buttons.
  enum { dirDwgToDxf, dirDxfToDwg };

  explicit TFrmMain(TUserDialogs& dialogs, const TEngineFactory& engines = StandardEngines(),
                    QWidget* parent = nullptr);
  // Waits for a run still in progress (its file in work finishes first).
  ~TFrmMain() override;

  void Localize() override;

  // The DXF version chosen.
  TsgCADFileVersion TargetVersion() const { return targetVersion_; }
  // The folder the add actions start in, with a trailing delimiter.
  const QString& LastFolder() const { return lastFolder_; }
  int Direction() const;
  // A job exists that has not handed back the window's controls.
  bool JobActive() const { return ConversionThread != nullptr && !jobEnded_; }

  // Handlers of the controls.
  void RadioSelectClick();
  void ComboBox1Change(int index);
  void btn_AddFilesClick();
  void Btn_AddFolderClick();
  void Btn_RemoveSelectedClick();
  void Btn_RemoveAllClick();
  void Btn_OutPathClick();
  void Chk_SameSourceClick();
  void Btn_ConvertListClick();
  void BtnStopClick();
  void DisableControls();
  void EnableControls();

  // Appends the drawings of the current direction directly inside `folder`.
  void AddFolderFiles(const QString& folder);

  QMenuBar* MenuBar;
  QMenu* LanguageMenu;
  QGroupBox* RadioSelect;
  QButtonGroup* RadioSelectButtons;
  QGroupBox* GroupBoxVersion;
  QComboBox* ComboBox1;
  QTreeWidget* ListView1;
  QPushButton* btn_AddFiles;
  QPushButton* Btn_AddFolder;
  QPushButton* Btn_RemoveSelected;
  QPushButton* Btn_RemoveAll;
  QLineEdit* Edit_OutPath;
  QPushButton* Btn_OutPath;
  QCheckBox* Chk_SameSource;
  QPushButton* Btn_ConvertList;
  QPushButton* BtnStop;
  QMenu* PopupMenu1;
  std::unique_ptr<TThreadTaf> ConversionThread;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  class TWindowListener;

  void FormCreate();
  void FormFirstShow();
  void DoJob();
  void ReapJob();
  void AddRow(const QString& path);
  bool MatchesDirection(const QString& fileName) const;
  void ShowStatus(int row, TRowStatus status, const std::string& error);
  void ShowEndMessage(bool sameAsSource, const QString& outputFolder);
  void SetStatusText(QTreeWidgetItem& item) const;

  TUserDialogs& dialogs_;
  const TEngineFactory& engines_;
  std::unique_ptr<TWindowListener> listener_;
  TsgCADFileVersion targetVersion_ = acR2013;
  QString lastFolder_;
  bool firstShow_ = true;
  bool jobEnded_ = false;   // the job's last call into the window has run
  bool detached_ = false;   // the window is being destroyed: the job's calls leave it alone
  int runFiles_ = 0;
  int runFailed_ = 0;
};

// The folder a new window offers for outputs and starts its add actions in:
// the desktop folder, or the home folder when there is none; with a trailing
// delimiter.
QString DefaultFolder();

}  // namespace kestrane
