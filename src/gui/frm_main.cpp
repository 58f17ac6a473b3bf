// The main window: the file list, the conversion direction, the DXF version,
// the output folder, and the run of the conversion job over the list.
#include "gui/frm_main.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <chrono>
#include <thread>

#include "app/locale.h"

namespace kestrane {

namespace {

// The version list, newest first: item i selects version 11 - i.
constexpr const char* kVersionItems[] = {
    "AutoCAD 2018/2019/2020/2021/2022/2023/2024",
    "AutoCAD2013/2014/2015/2016",
    "AutoCAD 2010/2011/2012",
    "AutoCAD 2007/2008/2009",
    "AutoCAD 2004/2005/2006",
    "AutoCAD 2000/2002",
    "AutoCAD 14",
    "AutoCAD 13",
    "AutoCAD 12",
    "AutoCAD 11",
    "AutoCAD 10",
    "AutoCAD 09",
};
constexpr int kVersionItem2013 = 1;

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Adds the slash only where it is missing: "/home/a" becomes "/home/a/" and "/" stays. An empty
// string would become the root "/", so the folder pickers return before calling this on an empty
// choice.
QString WithTrailingDelimiter(const QString& folder) {
  return folder.endsWith('/') ? folder : folder + '/';
}

std::filesystem::path LocalPath(const QString& path) { return std::filesystem::path(QFile::encodeName(path).toStdString()); }

}  // namespace

QString DefaultFolder() {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  // writableLocation can name a folder that does not exist, so the folder is checked on disk
  // before it is offered.
  if (!desktop.isEmpty() && QFileInfo(desktop).isDir()) return WithTrailingDelimiter(desktop);
  return WithTrailingDelimiter(QDir::homePath());
}

// The job's calls arrive on its worker thread; each is run on the window's
// thread and returns when it has run there. The window never waits for the
// worker while a call may be pending, except when it is destroyed, and then
// it keeps running these calls while it waits.
class TFrmMain::TWindowListener final : public TConversionListener {
 public:
  explicit TWindowListener(TFrmMain& window) : window_(window) {}

  void ShowStatus(int row, TRowStatus status, const std::string& error) override {
    OnWindowThread([&] { window_.ShowStatus(row, status, error); });
  }
  void ShowEndMessage(bool sameAsSource, const std::filesystem::path& outputFolder) override {
    const QString folder = QFile::decodeName(QByteArray::fromStdString(outputFolder.string()));
    OnWindowThread([&] { window_.ShowEndMessage(sameAsSource, folder); });
  }
  // The job's last call. jobEnded_ is set before detached_ is tested because the destructor loops
  // until it is set and would otherwise never leave. The worker stays blocked until this lambda
  // returns, so joining it in here would deadlock; ReapJob is therefore queued for a later turn of
  // the event loop.
  void EnableControls() override {
    QMetaObject::invokeMethod(
        &window_,
        [this] {
          window_.jobEnded_ = true;
          if (window_.detached_) return;
          window_.EnableControls();
          // The worker is about to end; join it once this call has returned to it.
          QMetaObject::invokeMethod(&window_, [this] { window_.ReapJob(); }, Qt::QueuedConnection);
        },
        Qt::BlockingQueuedConnection);
  }

 private:
  // Must be called from the worker: a blocking queued call made on the window's own thread would
  // wait for itself. Blocking lets `call` hold references to the caller's arguments. detached_ is
  // read inside the lambda, on the thread that sets it, so it needs no lock.
  template <class Call>
  void OnWindowThread(Call call) {
    QMetaObject::invokeMethod(
        &window_,
        [&] {
          if (!window_.detached_) call();
        },
        Qt::BlockingQueuedConnection);
  }

  TFrmMain& window_;
};

// The widgets belong to Qt parents, which delete them, so the raw pointers in the class own
// nothing. The texts given here show until Localize replaces them; it does not touch the column
// headings, the direction buttons or the entries of PopupMenu1.
TFrmMain::TFrmMain(TUserDialogs& dialogs, const TEngineFactory& engines, QWidget* parent)
    : TFormlocal(parent),
      dialogs_(dialogs),
      engines_(engines),
      listener_(std::make_unique<TWindowListener>(*this)) {
  MenuBar = new QMenuBar(this);
  LanguageMenu = MenuBar->addMenu("Language");
  auto* languages = new QActionGroup(this);
  for (std::size_t i = 0; i < Locales().size(); ++i) {
    QAction* action = LanguageMenu->addAction(FromUtf8(Locales()[i].Name));
    action->setCheckable(true);
    languages->addAction(action);
    connect(action, &QAction::triggered, this, [i] { SelectLocale(static_cast<int>(i)); });
  }

  RadioSelect = new QGroupBox("Please select a conversion type :", this);
  RadioSelectButtons = new QButtonGroup(this);
  auto* directionLayout = new QVBoxLayout(RadioSelect);
  for (const char* item : {" DWG ==> DXF", " DXF   ==> DWG"}) {
    auto* button = new QRadioButton(item, RadioSelect);
    // The id is the number of buttons added so far: 0 for the first, 1 for the second, the values
    // of dirDwgToDxf and dirDxfToDwg. The order of the items must therefore follow that enum.
    RadioSelectButtons->addButton(button, RadioSelectButtons->buttons().size());
    directionLayout->addWidget(button);
  }

  GroupBoxVersion = new QGroupBox("Choose a version :", this);
  ComboBox1 = new QComboBox(GroupBoxVersion);
  for (const char* item : kVersionItems) ComboBox1->addItem(item);
  auto* versionLayout = new QVBoxLayout(GroupBoxVersion);
  versionLayout->addWidget(ComboBox1);
  versionLayout->addStretch();

  ListView1 = new QTreeWidget(this);
  ListView1->setHeaderLabels({"File", "status", "Path"});
  ListView1->setColumnWidth(colFile, 360);
  ListView1->setColumnWidth(colStatus, 150);
  ListView1->setRootIsDecorated(false);
  ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setMinimumSize(820, 280);
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);

  btn_AddFiles = new QPushButton("Add Files", this);
  Btn_AddFolder = new QPushButton("Add Folder", this);
  Btn_RemoveSelected = new QPushButton("Remove Selected", this);
  Btn_RemoveAll = new QPushButton("Remove All", this);
  Edit_OutPath = new QLineEdit(this);
  Btn_OutPath = new QPushButton("...", this);
  Btn_OutPath->setFixedWidth(40);
  Chk_SameSource = new QCheckBox("Same as source", this);
  Btn_ConvertList = new QPushButton("Convert Now", this);
  BtnStop = new QPushButton("Cancel", this);

  PopupMenu1 = new QMenu(this);
  connect(PopupMenu1->addAction("Delete Selected"), &QAction::triggered, this, &TFrmMain::Btn_RemoveSelectedClick);
  connect(PopupMenu1->addAction("Delete All"), &QAction::triggered, this, &TFrmMain::Btn_RemoveAllClick);
  PopupMenu1->addSeparator();
  connect(PopupMenu1->addAction("Add Files"), &QAction::triggered, this, &TFrmMain::btn_AddFilesClick);
  connect(PopupMenu1->addAction("Add Folder"), &QAction::triggered, this, &TFrmMain::Btn_AddFolderClick);
  // For a scroll area the signal gives the point in viewport coordinates, so the viewport, not the
  // tree, maps it to the screen.
  connect(ListView1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(at)); });

  auto* top = new QHBoxLayout;
  top->addWidget(RadioSelect);
  top->addWidget(GroupBoxVersion, 1);
  auto* listButtons = new QHBoxLayout;
  for (QPushButton* button : {btn_AddFiles, Btn_AddFolder, Btn_RemoveSelected, Btn_RemoveAll}) {
    listButtons->addWidget(button);
  }
  listButtons->addStretch();
  auto* output = new QHBoxLayout;
  output->addWidget(Edit_OutPath, 1);
  output->addWidget(Btn_OutPath);
  output->addWidget(Chk_SameSource);
  auto* run = new QHBoxLayout;
  run->addStretch();
  run->addWidget(Btn_ConvertList);
  run->addWidget(BtnStop);
  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(MenuBar);
  layout->addLayout(top);
  layout->addWidget(ListView1, 1);
  layout->addLayout(listButtons);
  layout->addLayout(output);
  layout->addLayout(run);

  // A change of direction toggles two buttons, one off and one on; only the one switched on
  // counts, so the list is cleared once.
  connect(RadioSelectButtons, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (checked) RadioSelectClick();
  });
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFrmMain::ComboBox1Change);
  connect(btn_AddFiles, &QPushButton::clicked, this, &TFrmMain::btn_AddFilesClick);
  connect(Btn_AddFolder, &QPushButton::clicked, this, &TFrmMain::Btn_AddFolderClick);
  connect(Btn_RemoveSelected, &QPushButton::clicked, this, &TFrmMain::Btn_RemoveSelectedClick);
  connect(Btn_RemoveAll, &QPushButton::clicked, this, &TFrmMain::Btn_RemoveAllClick);
  connect(Btn_OutPath, &QPushButton::clicked, this, &TFrmMain::Btn_OutPathClick);
  connect(Chk_SameSource, &QCheckBox::clicked, this, &TFrmMain::Chk_SameSourceClick);
  connect(Btn_ConvertList, &QPushButton::clicked, this, &TFrmMain::Btn_ConvertListClick);
  connect(BtnStop, &QPushButton::clicked, this, &TFrmMain::BtnStopClick);

  // Comes last because it checks a button and sets the version, and the signals of both run
  // handlers that need ListView1 and the connections above.
  FormCreate();
}

TFrmMain::~TFrmMain() {
  if (!ConversionThread) return;
  // Set before the loop handles events, so that calls already waiting in the queue leave the
  // widgets alone.
  detached_ = true;
  ConversionThread->Terminate();
  while (!jobEnded_) {
    // The worker may be blocked in a call queued to this thread. Handling events here lets that
    // call return; without it jobEnded_ would never be set and the loop would not end.
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Destroyed by hand while listener_ still exists: listener_ is declared after ConversionThread,
  // so the members' own destruction would take the listener away first.
  ConversionThread.reset();
}

void TFrmMain::FormCreate() {
  setAcceptDrops(true);
  RadioSelectButtons->button(dirDwgToDxf)->setChecked(true);
  targetVersion_ = acR2013;
  // Moves off item 0, which the combo box selected when it was filled, and so runs ComboBox1Change
  // with 1, which picks version 12 - 1 - 1 = 10.
  ComboBox1->setCurrentIndex(kVersionItem2013);
  lastFolder_ = DefaultFolder();
  Edit_OutPath->setText(lastFolder_);
  BtnStop->setEnabled(false);
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(sizeHint());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // rect() starts at 0,0, so its centre is half the size fixed above. On a 1920 x 1040 area at
    // 0,0 a 900 x 600 window goes to x = 959 - 449 = 510, y = 519 - 299 = 220.
    move(screen->availableGeometry().center() - rect().center());
  }
}

void TFrmMain::showEvent(QShowEvent* event) {
  TFormlocal::showEvent(event);
  if (firstShow_) QMetaObject::invokeMethod(this, &TFrmMain::FormFirstShow, Qt::QueuedConnection);
}

// The window opens in the first registered language, English, whatever the
// user's locale; the language menu changes it afterwards.
void TFrmMain::FormFirstShow() {
  // Two show events can each queue a call before the first one runs; the second then finds the
  // flag cleared.
  if (!firstShow_) return;
  firstShow_ = false;
  SelectLocale(-1);
  SelectLocale(0);
  Localize();
  update();
}

void TFrmMain::Localize() {
  TFormlocal::Localize();
  const Tlocalestrings& s = LocaleStrings();
  if (CurrentLocale() < 0) return;  // no language yet: the texts set at construction stay
  Btn_ConvertList->setText(FromUtf8(s.ConvertNow));
  Chk_SameSource->setText(FromUtf8(s.SameAsSource));
  Btn_RemoveAll->setText(FromUtf8(s.RemoveAll));
  Btn_RemoveSelected->setText(FromUtf8(s.RemoveSelected));
  Btn_AddFolder->setText(FromUtf8(s.AddFolder));
  btn_AddFiles->setText(FromUtf8(s.AddFiles));
  BtnStop->setText(FromUtf8(s.Cancel));
  GroupBoxVersion->setTitle(FromUtf8(s.VersionGroup));
  RadioSelect->setTitle(FromUtf8(s.DirectionGroup));
  LanguageMenu->setTitle(FromUtf8(s.LanguageMenu));
  const QList<QAction*> languages = LanguageMenu->actions();
  // setChecked does not emit triggered, so ticking the language here does not call SelectLocale
  // again.
  if (CurrentLocale() < languages.size()) languages[CurrentLocale()]->setChecked(true);
  setWindowTitle(FromUtf8(s.Title));
  // Status texts are rebuilt from the state stored in each row; the error tooltips stay as the job
  // gave them.
  for (int row = 0; row < ListView1->topLevelItemCount(); ++row) SetStatusText(*ListView1->topLevelItem(row));
}

int TFrmMain::Direction() const { return RadioSelectButtons->checkedId() == dirDxfToDwg ? dirDxfToDwg : dirDwgToDxf; }

bool TFrmMain::MatchesDirection(const QString& fileName) const {
  return fileName.endsWith(Direction() == dirDxfToDwg ? ".dxf" : ".dwg", Qt::CaseInsensitive);
}

void TFrmMain::AddRow(const QString& path) {
  // Constructing the item with the tree as parent appends it and gives the tree ownership. Paths
  // are not compared, so a file added twice has two rows.
  auto* item = new QTreeWidgetItem(ListView1);
  item->setText(colFile, QFileInfo(path).fileName());
  item->setText(colPath, path);
}

void TFrmMain::RadioSelectClick() { ListView1->clear(); }

void TFrmMain::ComboBox1Change(int index) {
  static_assert(std::size(kVersionItems) == kVersionCount);
  // The list runs newest to oldest while versions count upwards: with 12 entries, index 0 gives
  // 11, index 3 gives 8 and index 11 gives 0. Index -1, sent when nothing is selected, leaves the
  // version as it was.
  if (index >= 0 && index < static_cast<int>(std::size(kVersionItems)))
    targetVersion_ = static_cast<TsgCADFileVersion>(kVersionCount - 1 - index);
}

void TFrmMain::btn_AddFilesClick() {
  const QStringList files =
      dialogs_.OpenFiles(this, lastFolder_, Direction() == dirDxfToDwg ? dfDxf : dfDwg);
  if (files.isEmpty()) return;
  lastFolder_ = WithTrailingDelimiter(QFileInfo(files.front()).absolutePath());
  for (const QString& file : files) {
    if (MatchesDirection(file)) AddRow(QFileInfo(file).absoluteFilePath());
  }
}

void TFrmMain::Btn_AddFolderClick() {
  const QString folder = dialogs_.ChooseFolder(this, FromUtf8(LocaleStrings().FolderDialog), lastFolder_);
  if (folder.isEmpty()) return;
  lastFolder_ = WithTrailingDelimiter(folder);
  AddFolderFiles(folder);
}

void TFrmMain::AddFolderFiles(const QString& folder) {
  const QDir dir(folder);
  const QString prefix = WithTrailingDelimiter(folder);
  // Every file directly inside, hidden and system ones too, in the file system's order.
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted)) {
    if (MatchesDirection(name)) AddRow(prefix + name);
  }
}

// Deleting an item takes it out of the tree. selectedItems returns a separate list, so the loop is
// not disturbed by rows going.
void TFrmMain::Btn_RemoveSelectedClick() { qDeleteAll(ListView1->selectedItems()); }

void TFrmMain::Btn_RemoveAllClick() { ListView1->clear(); }

void TFrmMain::Btn_OutPathClick() {
  const QString folder = dialogs_.ChooseFolder(this, FromUtf8(LocaleStrings().FolderDialog), Edit_OutPath->text());
  if (!folder.isEmpty()) Edit_OutPath->setText(WithTrailingDelimiter(folder));
}

void TFrmMain::Chk_SameSourceClick() {
  const bool own = !Chk_SameSource->isChecked();
  Edit_OutPath->setEnabled(own);
  Btn_OutPath->setEnabled(own);
}

void TFrmMain::Btn_ConvertListClick() {
  if (ConversionRunning || JobActive()) return;
  for (int row = 0; row < ListView1->topLevelItemCount(); ++row) {
    QTreeWidgetItem& item = *ListView1->topLevelItem(row);
    item.setData(colStatus, Qt::UserRole, {});
    SetStatusText(item);
  }
  if (ListView1->topLevelItemCount() > 0) {
    DoJob();
  } else {
    dialogs_.Inform(this, windowTitle(), FromUtf8(LocaleStrings().EmptyList));
  }
}

void TFrmMain::DoJob() {
  // A finished job may still be waiting for its queued ReapJob, so it is collected here. A job
  // left after that is still at work, and a second one is refused.
  ReapJob();
  if (ConversionRunning || ConversionThread) return;
  DisableControls();
  ConversionThread = std::make_unique<TThreadTaf>(*listener_, engines_);
  jobEnded_ = false;
  TThreadTaf& job = *ConversionThread;
  job.TargetVersion = targetVersion_;
  job.SameAsSource = Chk_SameSource->isChecked();
  job.OutputFolder = LocalPath(Edit_OutPath->text());
  // Entry n of both lists must be row n of the tree, since ShowStatus finds the row by the number
  // the job reports. The controls are disabled first so that rows keep their places.
  for (int row = 0; row < ListView1->topLevelItemCount(); ++row) {
    const QTreeWidgetItem& item = *ListView1->topLevelItem(row);
    job.FileNames.push_back(item.text(colFile).toStdString());
    job.FilePaths.push_back(LocalPath(item.text(colPath)));
  }
  runFiles_ = ListView1->topLevelItemCount();
  runFailed_ = 0;
  try {
    job.Start();
  } catch (const EConversionRunning&) {
    // Another run of this process holds the mark: this one never started.
    ConversionThread.reset();
    // No worker will call back, so the window restores its controls itself. jobEnded_ stays false,
    // but with the pointer reset JobActive is false too.
    EnableControls();
  }
}

void TFrmMain::ReapJob() {
  // Testing jobEnded_ protects a new job from a late queued call: if DoJob has already collected
  // job A and started job B, the call queued for A finds jobEnded_ false and leaves B running.
  if (ConversionThread && jobEnded_) ConversionThread.reset();
}

void TFrmMain::DisableControls() {
  for (QWidget* control : std::initializer_list<QWidget*>{RadioSelect, ComboBox1, btn_AddFiles, Btn_AddFolder,
                                                          Btn_RemoveSelected, Btn_RemoveAll, Chk_SameSource,
                                                          Btn_OutPath, Edit_OutPath, Btn_ConvertList}) {
    control->setEnabled(false);
  }
  // The pop-up menu edits the list too, and rows must keep their places while the job reports them.
  for (QAction* action : PopupMenu1->actions()) action->setEnabled(false);
  BtnStop->setEnabled(true);
}

void TFrmMain::EnableControls() {
  for (QWidget* control : std::initializer_list<QWidget*>{RadioSelect, ComboBox1, btn_AddFiles, Btn_AddFolder,
                                                          Btn_RemoveSelected, Btn_RemoveAll, Chk_SameSource,
                                                          Btn_ConvertList}) {
    control->setEnabled(true);
  }
  for (QAction* action : PopupMenu1->actions()) action->setEnabled(true);
  BtnStop->setEnabled(false);
  // The output folder's field and button are not in the list above because they follow the check
  // box; this call sets them, so they stay disabled while "Same as source" is ticked.
  Chk_SameSourceClick();
}

void TFrmMain::BtnStopClick() {
  if (ConversionRunning && ConversionThread) ConversionThread->Terminate();
}

// Derives the text from the state under Qt::UserRole, so it can be redone in another language. A
// row without a state becomes blank and loses its tooltips.
void TFrmMain::SetStatusText(QTreeWidgetItem& item) const {
  const QVariant status = item.data(colStatus, Qt::UserRole);
  if (!status.isValid()) {
    item.setText(colStatus, {});
    for (int column : {colFile, colStatus, colPath}) item.setToolTip(column, {});
    return;
  }
  const Tlocalestrings& s = LocaleStrings();
  switch (status.toInt()) {
    case rsConverting: item.setText(colStatus, FromUtf8(s.StatusConverting)); break;
    case rsCompleted: item.setText(colStatus, FromUtf8(s.StatusCompleted)); break;
    default: item.setText(colStatus, FromUtf8(s.StatusFailed)); break;
  }
}

void TFrmMain::ShowStatus(int row, TRowStatus status, const std::string& error) {
  // Counted before the row is looked up, so a failure reaches the final message even if its row is
  // gone.
  if (status == rsFailed) ++runFailed_;
  QTreeWidgetItem* item = ListView1->topLevelItem(row);
  if (item == nullptr) return;
  item->setData(colStatus, Qt::UserRole, static_cast<int>(status));
  SetStatusText(*item);
  const QString tip = status == rsFailed ? FromUtf8(error) : QString();
  for (int column : {colFile, colStatus, colPath}) item->setToolTip(column, tip);
}

// Runs while the worker waits, so the job still counts as active until the dialog is answered.
// With 2 failures in 5 files FormatCounts gets 2 and 5. Outputs beside their sources have no
// single folder to open, so that case only informs.
void TFrmMain::ShowEndMessage(bool sameAsSource, const QString& outputFolder) {
  const Tlocalestrings& s = LocaleStrings();
  if (sameAsSource) {
    const std::string text = runFailed_ > 0 ? FormatCounts(s.EndFailedFormat, runFailed_, runFiles_) : s.End;
    dialogs_.Inform(this, windowTitle(), FromUtf8(text));
    return;
  }
  const std::string text =
      runFailed_ > 0 ? FormatCounts(s.EndFailedOpenFolderFormat, runFailed_, runFiles_) : s.EndOpenFolder;
  if (dialogs_.Ask(this, windowTitle(), FromUtf8(text))) dialogs_.OpenFolder(WithTrailingDelimiter(outputFolder));
}

void TFrmMain::closeEvent(QCloseEvent* event) {
  if (ConversionRunning || JobActive()) {
    event->ignore();
  } else {
    event->accept();
  }
}

void TFrmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls() && !JobActive()) event->acceptProposedAction();
}

// Dropped drawings of the current direction become rows, a dropped folder adds
// its drawings as Add Folder does, and anything else is passed over.
void TFrmMain::dropEvent(QDropEvent* event) {
  if (JobActive()) return;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (!url.isLocalFile()) continue;
    const QFileInfo dropped(url.toLocalFile());
    // Tested before the name, so a folder called "old.dwg" is still searched as a folder and does
    // not become a row.
    if (dropped.isDir()) {
      AddFolderFiles(dropped.absoluteFilePath());
    } else if (dropped.isFile() && MatchesDirection(dropped.fileName())) {
      AddRow(dropped.absoluteFilePath());
    }
  }
  event->acceptProposedAction();
}

}  // namespace kestrane
