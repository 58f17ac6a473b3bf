// The main window on the offscreen platform: start-up, the version list, the
// list's add and remove actions, runs with a failed file, cancel, closing,
// the language menu and drops. The format engines are stand-ins and the
// dialogs are answered by the test.
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>
#include <chrono>
#include <set>
#include <thread>

#include "app/locale.h"
#include "app/stand_in_engines.h"
#include "gui/frm_main.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using testing::TScratchFolder;
using testing::TStandInEngines;

// Paths are compared as text throughout these tests, so paths the window stores or reports must
// match this form, separators included.
QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

// Answers the window's dialogs and records the messages it shows.
class TFakeDialogs final : public TUserDialogs {
 public:
  // Hands back whatever the test put in files, without filtering by format. That lets a test offer
  // drawings of the wrong kind and see whether the window drops them.
  QStringList OpenFiles(QWidget*, const QString&, TDrawingFormat format) override {
    fileFormats.push_back(format);
    return files;
  }
  QString ChooseFolder(QWidget*, const QString& caption, const QString&) override {
    captions << caption;
    return folder;
  }
  void Inform(QWidget*, const QString&, const QString& text) override { informed << text; }
  // The answer is no unless a test sets it, so by default nothing asks for a folder to be opened.
  bool Ask(QWidget*, const QString&, const QString& text) override {
    asked << text;
    return answer;
  }
  void OpenFolder(const QString& path) override { opened << path; }

  QStringList files;
  QString folder;
  bool answer = false;
  std::vector<TDrawingFormat> fileFormats;
  QStringList captions, informed, asked, opened;
};

// Holds a worker at one point of a run until the test lets it go.
class TGate {
 public:
  // Called on the worker thread. It reports its arrival first and then polls once a millisecond,
  // so the test can wait on reached and know the worker is parked. The test must set released
  // afterwards, or the run cannot end.
  void Hold() {
    reached = true;
    while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Each flag is written by one thread and read by the other, hence atomics.
  std::atomic<bool> reached{false};
  std::atomic<bool> released{false};
};

}  // namespace

// QtTest runs each private slot as a test, apart from initTestCase, init and cleanup. The last two
// surround every test, so each one starts with a fresh window, fakes and scratch folder.
class FrmMainTest : public QObject {
  Q_OBJECT

 private:
  // The window is built from the dialogs and the engines, so it is declared after them and is
  // destroyed first.
  std::unique_ptr<TScratchFolder> scratch;
  std::unique_ptr<TStandInEngines> engines;
  std::unique_ptr<TFakeDialogs> dialogs;
  std::unique_ptr<TFrmMain> window;

  // Texts come in row order, so a comparison with a list also checks the order of the files.
  QStringList Column(int column) const {
    QStringList texts;
    for (int row = 0; row < window->ListView1->topLevelItemCount(); ++row) {
      texts << window->ListView1->topLevelItem(row)->text(column);
    }
    return texts;
  }
  // A set, because the order in which a folder yields its files should not matter to a test.
  // Duplicates collapse here, so tests about repeated rows count the rows instead.
  std::set<QString> Names() const {
    const QStringList names = Column(TFrmMain::colFile);
    return {names.begin(), names.end()};
  }
  // The controls a run disables, with the cancel button last.
  std::vector<QWidget*> RunControls() const {
    return {window->RadioSelect, window->ComboBox1, window->btn_AddFiles, window->Btn_AddFolder,
            window->Btn_RemoveSelected, window->Btn_RemoveAll, window->Chk_SameSource, window->Btn_OutPath,
            window->Edit_OutPath, window->Btn_ConvertList};
  }
  // The cancel button must be in the opposite state to the others. Passing false demands that
  // every listed control is off, which is stricter than negating the result for true: a
  // half-disabled window fails both.
  bool ControlsEnabled(bool enabled) const {
    for (QWidget* control : RunControls()) {
      if (control->isEnabled() != enabled) return false;
    }
    return window->BtnStop->isEnabled() == !enabled;
  }
  // Replaces what the dialog will return, not the rows: a second call adds to the list that is
  // already there.
  void AddDroppedOrChosen(const std::vector<fs::path>& paths) {
    dialogs->files.clear();
    for (const fs::path& path : paths) dialogs->files << Q(path);
    window->btn_AddFiles->click();
  }
  // The retrying check keeps the event loop running, so calls queued by the worker reach the
  // window while the test waits. A failed check returns from this helper and marks the test
  // failed, but the calling test goes on.
  void WaitForIdle() {
    QTRY_VERIFY_WITH_TIMEOUT(!window->ConversionThread, 20000);
    QVERIFY(!ConversionRunning);
  }
  // A click goes through the same signals as a user's choice. The button ids are the direction
  // constants.
  void SelectDirection(int direction) { window->RadioSelectButtons->button(direction)->click(); }

 private slots:
  // Runs once, before the first test's init creates a window.
  void initTestCase() { InstallRelocalizeHook(); }

  void init() {
    scratch = std::make_unique<TScratchFolder>();
    engines = std::make_unique<TStandInEngines>();
    dialogs = std::make_unique<TFakeDialogs>();
    // Only the window's first show brings English back: wait for it.
    SelectLocale(1);
    // Built while locale 1 is current, so the wait below cannot pass on a locale 0 left by the
    // test before.
    window = std::make_unique<TFrmMain>(*dialogs, *engines);
    window->show();
    QTRY_VERIFY(CurrentLocale() == 0 && window->Localized());
  }

  void cleanup() {
    // Taken down in the reverse order of init, so the window is gone before the objects it was
    // given.
    window.reset();
    dialogs.reset();
    engines.reset();
    scratch.reset();
  }

  void startUpIsEnglishWithTheDesktopFolderWhateverTheUserLocale() {
    // A French user still gets English on the first show.
    window.reset();
    // The window from init has already brought English back, so the locale is set to 1 again to
    // make the new window's first show do the work.
    SelectLocale(1);
    qputenv("LANG", "fr_FR.UTF-8");
    window = std::make_unique<TFrmMain>(*dialogs, *engines);
    window->show();
    QTRY_COMPARE(window->Btn_ConvertList->text(), QString("Convert Now"));
    qunsetenv("LANG");
    QCOMPARE(CurrentLocale(), 0);

    QCOMPARE(window->windowTitle(), QString("Kestrane"));
    QCOMPARE(window->Direction(), int(TFrmMain::dirDwgToDxf));
    QCOMPARE(window->ComboBox1->currentText(), QString("AutoCAD2013/2014/2015/2016"));
    QCOMPARE(window->TargetVersion(), acR2013);
    QCOMPARE(window->Edit_OutPath->text(), DefaultFolder());
    QCOMPARE(window->LastFolder(), DefaultFolder());
    QVERIFY(!window->Chk_SameSource->isChecked());
    QVERIFY(ControlsEnabled(true));
    QCOMPARE(window->ListView1->topLevelItemCount(), 0);
    const QTreeWidgetItem* header = window->ListView1->headerItem();
    QCOMPARE((QStringList{header->text(0), header->text(1), header->text(2)}), (QStringList{"File", "status", "Path"}));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(window->minimumSize(), window->maximumSize());

    // The desktop folder when there is one, else the home folder; never the program's folder.
    const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(Q(scratch->Path())));
    // This folder does not exist, which keeps the user's own desktop settings from deciding the
    // result.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Q(scratch->Path() / "config")));
    // Both lookups are stored and compared only after the environment is restored. A failed
    // comparison returns from the test at once and would otherwise leave the changed HOME to later
    // tests.
    const QString noDesktop = DefaultFolder();
    fs::create_directory(scratch->Path() / "Desktop");
    const QString desktop = DefaultFolder();
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", config);
    // qgetenv gives an empty value for an unset variable too, so an empty one is removed rather
    // than left set to nothing.
    if (config.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(noDesktop, Q(scratch->Path()) + "/");
    QCOMPARE(desktop, Q(scratch->Path() / "Desktop") + "/");
  }

  void versionListMapsItemsToVersions() {
    QCOMPARE(window->ComboBox1->count(), 12);
    struct Case {
      const char* item;
      TsgCADFileVersion version;
    };
    // Listed in the order of the combo box, newest first, so the array index is also the item
    // index.
    const Case kCases[] = {{"AutoCAD 2018/2019/2020/2021/2022/2023/2024", acR2018},
                           {"AutoCAD2013/2014/2015/2016", acR2013}, {"AutoCAD 2010/2011/2012", acR2010},
                           {"AutoCAD 2007/2008/2009", acR2007},     {"AutoCAD 2004/2005/2006", acR2004},
                           {"AutoCAD 2000/2002", acR2000},          {"AutoCAD 14", acR14},
                           {"AutoCAD 13", acR13},                   {"AutoCAD 12", acR12},
                           {"AutoCAD 11", acR11},                   {"AutoCAD 10", acR10},
                           {"AutoCAD 09", acR09}};
    for (int i = 0; i < 12; ++i) {
      window->ComboBox1->setCurrentIndex(i);
      QCOMPARE(window->ComboBox1->currentText(), QString(kCases[i].item));
      QCOMPARE(window->TargetVersion(), kCases[i].version);
    }

    // The DXF writer is given the version chosen: 2018 at the top, "AutoCAD 12"
    // further down; a DXF still becomes DWG with 2018 chosen.
    window->ComboBox1->setCurrentIndex(0);
    // With this box checked the result is written beside the source, which is why plan.dxf is read
    // from the scratch folder below.
    window->Chk_SameSource->click();
    AddDroppedOrChosen({scratch->Write("plan.dwg", "a")});
    window->Btn_ConvertList->click();
    WaitForIdle();
    QCOMPARE(Column(TFrmMain::colStatus), QStringList{"completed"});
    // rfind with position 0 can match at the start only, so this is a prefix test. The line break
    // after the number keeps version 11 from matching, say, 110.
    QVERIFY(testing::ReadFile(scratch->Path() / "plan.dxf").rfind("format dxf\nversion 11\n", 0) == 0);

    // Item 8 is "AutoCAD 12". The same row is converted again and its status already reads
    // completed, so the proof is the file's header changing from version 11 to version 3.
    window->ComboBox1->setCurrentIndex(8);
    window->Btn_ConvertList->click();
    WaitForIdle();
    QCOMPARE(Column(TFrmMain::colStatus), QStringList{"completed"});
    QCOMPARE(window->ListView1->topLevelItem(0)->toolTip(TFrmMain::colStatus), QString());
    QVERIFY(testing::ReadFile(scratch->Path() / "plan.dxf").rfind("format dxf\nversion 3\n", 0) == 0);

    window->ComboBox1->setCurrentIndex(0);
    // The switch empties the list, so the status column below holds the one row for part.dxf.
    SelectDirection(TFrmMain::dirDxfToDwg);
    AddDroppedOrChosen({scratch->Write("part.dxf", "b")});
    window->Btn_ConvertList->click();
    WaitForIdle();
    QCOMPARE(Column(TFrmMain::colStatus), QStringList{"completed"});
    QVERIFY(testing::ReadFile(scratch->Path() / "part.dwg").rfind("format dwg\nversion 6\n", 0) == 0);
  }

  void addActionsTakeTheDirectionsDrawingsInAnyCase() {
    const fs::path folder = scratch->Path() / "plans";
    // Besides the mixed-case drawings there are three that must stay out: another extension, a
    // file named dwg without a dot, and a drawing in a subfolder, since Add Folder does not
    // descend.
    for (const char* name : {"a.dwg", "B.DWG", "c.Dwg", "d.dxf", "E.DXF", "notes.txt", "dwg", "sub/f.dwg"}) {
      scratch->Write(fs::path("plans") / name, "x");
    }
    dialogs->folder = Q(folder);
    window->Btn_AddFolder->click();
    QCOMPARE(dialogs->captions, QStringList{"Select a directory"});
    QCOMPARE(Names(), (std::set<QString>{"a.dwg", "B.DWG", "c.Dwg"}));
    QVERIFY(Column(TFrmMain::colPath).contains(Q(folder / "B.DWG")));
    QCOMPARE(window->LastFolder(), Q(folder) + "/");
    window->Btn_AddFolder->click();  // added again, not merged
    // Three drawings taken twice make six rows; Names() would still show three.
    QCOMPARE(window->ListView1->topLevelItemCount(), 6);

    // A direction change empties the list; the other direction takes the other extension.
    SelectDirection(TFrmMain::dirDxfToDwg);
    QCOMPARE(window->ListView1->topLevelItemCount(), 0);
    window->Btn_AddFolder->click();
    QCOMPARE(Names(), (std::set<QString>{"d.dxf", "E.DXF"}));

    // Add Files keeps the direction's drawings of what the dialog gives and
    // starts next time in the folder of the first file.
    window->Btn_RemoveAll->click();
    AddDroppedOrChosen({scratch->Write("other/X.DXF", "x"), scratch->Write("other/y.dwg", "y")});
    QCOMPARE(dialogs->fileFormats.back(), dfDxf);
    QCOMPARE(Names(), std::set<QString>{"X.DXF"});
    QCOMPARE(window->LastFolder(), Q(scratch->Path() / "other") + "/");

    // The dialog's own filter matches the extension in any case.
    for (const auto& [format, name] : {std::pair{dfDwg, "PLAN.Dwg"}, std::pair{dfDxf, "part.DXF"}}) {
      const QString filter = DrawingFileFilter(format);
      // Takes the text after the first parenthesis and drops the closing one, so "Text (*.abc)"
      // becomes "*.abc". This relies on the filter holding a single pattern in a single pair of
      // parentheses.
      const QString pattern = filter.section('(', 1).chopped(1);
      // fromWildcard is case sensitive unless told otherwise, so the pattern itself has to cover
      // spellings such as Dwg.
      QVERIFY2(QRegularExpression::fromWildcard(pattern).match(name).hasMatch(), qPrintable(filter));
      // Rules out a pattern that would pass the check above by matching everything.
      QVERIFY(!QRegularExpression::fromWildcard(pattern).match("x.txt").hasMatch());
    }

    // Remove Selected removes only the selected rows.
    AddDroppedOrChosen({scratch->Write("other/z.dxf", "z")});
    // Row 0 is X.DXF from the earlier step and row 1 is z.dxf, so removing the selection leaves
    // z.dxf.
    window->ListView1->topLevelItem(0)->setSelected(true);
    window->Btn_RemoveSelected->click();
    QCOMPARE(Names(), std::set<QString>{"z.dxf"});
  }

  void convertWithAnEmptyListShowsTheMessageAndStartsNothing() {
    window->Btn_ConvertList->click();
    QCOMPARE(dialogs->informed, QStringList{"Please add files to the conversion list"});
    // click() returns after the handler has run, so there is nothing to wait for.
    QVERIFY(!window->ConversionThread);
    QVERIFY(ControlsEnabled(true));
    QVERIFY(engines->Loads().empty());
  }

  void runOfThreeWithOneFailure() {
    // The direction comes first, because changing it later would empty the list.
    SelectDirection(TFrmMain::dirDxfToDwg);
    const fs::path out = scratch->Path() / "out";
    window->Edit_OutPath->setText(Q(out));
    AddDroppedOrChosen({scratch->Write("a.dxf", "fine"), scratch->Write("b.dxf", "load fails"),
                        scratch->Write("c.dxf", "fine")});
    TGate gate;
    // Runs on the worker with the output path, hence c.dwg rather than c.dxf. Files go in list
    // order, so while this save is held the first two rows have their final status. The gate is
    // captured by reference and must outlive the run, which WaitForIdle below ensures.
    engines->OnSave = [&](const fs::path& path) {
      if (path.filename() == "c.dwg") gate.Hold();
    };
    dialogs->answer = true;
    window->Btn_ConvertList->click();

    QTRY_VERIFY(gate.reached);
    QCOMPARE(Column(TFrmMain::colStatus), (QStringList{"completed", "failed", "converting"}));
    QCOMPARE(window->ListView1->topLevelItem(1)->toolTip(TFrmMain::colStatus), QString("stand-in load failure"));
    QVERIFY(ControlsEnabled(false));
    QVERIFY(!window->PopupMenu1->actions().front()->isEnabled());
    window->Btn_ConvertList->click();  // disabled: nothing happens
    QVERIFY(!window->close());         // closing refused during a run
    QVERIFY(window->isVisible());
    // The question belongs to the end of the run, so neither the second click nor the refused
    // close may have raised one.
    QVERIFY(dialogs->asked.isEmpty());
    gate.released = true;

    WaitForIdle();
    QCOMPARE(Column(TFrmMain::colStatus), (QStringList{"completed", "failed", "completed"}));
    QVERIFY(ControlsEnabled(true));
    QVERIFY(window->PopupMenu1->actions().front()->isEnabled());
    QCOMPARE(dialogs->asked, QStringList{"Convert done. 1 of 3 files failed. Do you want open the folder ?"});
    // The folder was typed without a trailing delimiter but is opened with one. It is opened at
    // all because answer was set to true.
    QCOMPARE(dialogs->opened, QStringList{Q(out) + "/"});
    // The failed file leaves nothing behind, not even an empty b.dwg.
    QCOMPARE(testing::FileNamesIn(out), (std::vector<std::string>{"a.dwg", "c.dwg"}));
    QVERIFY(window->close());
  }

  void cancelDuringTheThirdOfFiveFiles() {
    SelectDirection(TFrmMain::dirDxfToDwg);
    window->Chk_SameSource->click();
    std::vector<fs::path> files;
    for (const char* name : {"1.dxf", "2.dxf", "3.dxf", "4.dxf", "5.dxf"}) files.push_back(scratch->Write(name, "x"));
    AddDroppedOrChosen(files);
    // Cancel is pressed on the window while the third file loads.
    engines->OnLoad = [&](const fs::path& path) {
      if (path.filename() == "3.dxf") {
        // The click runs on the window's thread while the worker blocks until it returns, so the
        // cancel is in place before the third file goes on. This needs the event loop that
        // WaitForIdle runs, and would deadlock if the hook were called on the window's own thread.
        QMetaObject::invokeMethod(window.get(), [&] { window->BtnStop->click(); }, Qt::BlockingQueuedConnection);
      }
    };
    window->Btn_ConvertList->click();
    WaitForIdle();

    // Cancelling takes effect between files: the third, already loading, is finished and saved,
    // while the last two are not started and keep an empty status.
    QCOMPARE(Column(TFrmMain::colStatus), (QStringList{"completed", "completed", "completed", "", ""}));
    QCOMPARE(engines->Loads().size(), size_t(3));
    QVERIFY(fs::exists(scratch->Path() / "3.dwg"));
    QVERIFY(!fs::exists(scratch->Path() / "4.dwg"));
    // A cancelled run ends without a message or a question.
    QVERIFY(dialogs->informed.isEmpty() && dialogs->asked.isEmpty());
    QVERIFY(window->BtnStop->isEnabled() == false && window->Btn_ConvertList->isEnabled());
  }

  void sameAsSourceKeepsTheOutputFolderDisabledAroundARun() {
    window->Chk_SameSource->click();
    QVERIFY(!window->Edit_OutPath->isEnabled() && !window->Btn_OutPath->isEnabled());
    AddDroppedOrChosen({scratch->Write("shaft.dwg", "x")});
    window->Btn_ConvertList->click();
    WaitForIdle();
    // The end of a run turns the controls back on, but these two must stay off as long as the box
    // is checked.
    QVERIFY(!window->Edit_OutPath->isEnabled() && !window->Btn_OutPath->isEnabled());
    QVERIFY(window->Btn_ConvertList->isEnabled());
    // With output beside each source the run ends in a plain message, not the question about
    // opening a folder.
    QCOMPARE(dialogs->informed, QStringList{"Convert done."});
    QVERIFY(dialogs->opened.isEmpty());
    window->Chk_SameSource->click();
    QVERIFY(window->Edit_OutPath->isEnabled() && window->Btn_OutPath->isEnabled());

    // The output folder chosen in the dialog is written with a trailing delimiter.
    dialogs->folder = Q(scratch->Path());
    window->Btn_OutPath->click();
    QCOMPARE(window->Edit_OutPath->text(), Q(scratch->Path()) + "/");
  }

  void languageMenuSwitchesEveryTextAndBack() {
    window->Chk_SameSource->click();
    // One good and one failing file leave both kinds of status in the list, so the language switch
    // can be checked on existing rows as well as on the controls.
    AddDroppedOrChosen({scratch->Write("a.dwg", "fine"), scratch->Write("b.dwg", "load fails")});
    window->Btn_ConvertList->click();
    WaitForIdle();

    struct Case {
      std::function<QString()> text;
      const char* english;
      const char* french;
    };
    // Each text is a function rather than a stored string, so it is read afresh after every
    // switch.
    const Case kTexts[] = {
        {[&] { return window->Btn_ConvertList->text(); }, "Convert Now", "Convertir"},
        {[&] { return window->Chk_SameSource->text(); }, "Same as source", "Même dossier"},
        {[&] { return window->Btn_RemoveAll->text(); }, "Remove All", "Tout Supprimer"},
        {[&] { return window->Btn_RemoveSelected->text(); }, "Remove Selected", "Supprimer sélection"},
        {[&] { return window->Btn_AddFolder->text(); }, "Add Folder", "Ajouter un dossier"},
        {[&] { return window->btn_AddFiles->text(); }, "Add Files", "Ajouter des fichiers"},
        {[&] { return window->BtnStop->text(); }, "Cancel", "Arrêter"},
        {[&] { return window->GroupBoxVersion->title(); }, "Choose a version : ", "Choisir la version: "},
        {[&] { return window->RadioSelect->title(); }, "Please select a conversion type :", "type de conversion: "},
        {[&] { return window->LanguageMenu->title(); }, "Language", "Langue"},
        {[&] { return window->ListView1->topLevelItem(0)->text(TFrmMain::colStatus); }, "completed", "terminé"},
        {[&] { return window->ListView1->topLevelItem(1)->text(TFrmMain::colStatus); }, "failed", "échec"},
        {[&] { return window->windowTitle(); }, "Kestrane", "Kestrane"},
    };
    const QList<QAction*> languages = window->LanguageMenu->actions();
    QCOMPARE(languages.size(), 2);
    QCOMPARE(languages[1]->text(), QString("Français"));
    // French comes first because the window starts in English; that way both passes are real
    // changes.
    for (int language : {1, 0}) {
      languages[language]->trigger();
      QCOMPARE(CurrentLocale(), language);
      QVERIFY(languages[language]->isChecked());
      for (const Case& c : kTexts) QCOMPARE(c.text(), QString::fromUtf8(language == 1 ? c.french : c.english));
    }

    // French run-time texts: the dialog caption and the end message with a failure.
    languages[1]->trigger();
    window->Btn_ConvertList->click();
    WaitForIdle();
    // The list still holds the same two files, so one of two fails again. The last message is
    // taken because the first run already recorded one in English.
    QCOMPARE(dialogs->informed.back(), QString("Terminé. 1 fichier(s) sur 2 en échec. "));
    window->Btn_AddFolder->click();
    QCOMPARE(dialogs->captions.back(), QString("Sélectionner un dossier "));
    window->Btn_RemoveAll->click();
    window->Btn_ConvertList->click();
    QCOMPARE(dialogs->informed.back(), QString("Veuillez d'abord ajouter des fichiers à la liste "));
    languages[0]->trigger();
  }

  void dropAddsTheDirectionsFilesAndFolders() {
    // A dropped folder gives its own drawings but not those of its subfolders: d.DWG or e.dxf is
    // taken according to the direction, and deeper/f.dwg never appears.
    scratch->Write("drop/sub/d.DWG", "x");
    scratch->Write("drop/sub/e.dxf", "x");
    scratch->Write("drop/sub/deeper/f.dwg", "x");
    QMimeData mime;
    QList<QUrl> urls;
    for (const fs::path& path : {scratch->Write("drop/a.dwg", "x"), scratch->Write("drop/b.DXF", "x"),
                                 scratch->Write("drop/c.txt", "x"), scratch->Path() / "drop" / "sub"}) {
      urls << QUrl::fromLocalFile(Q(path));
    }
    // It ends in .dwg, so it can be kept out only for not being a local file.
    urls << QUrl("https://example.com/g.dwg");
    mime.setUrls(urls);
    // A drop reaches the window only after it accepted the drag's entry.
    const auto dragAndDrop = [&] {
      QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      // sendEvent delivers at once, so each event and the shared mime data are still alive while
      // the window handles them.
      QApplication::sendEvent(window.get(), &enter);
      QVERIFY(enter.isAccepted());
      QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(window.get(), &drop);
    };

    dragAndDrop();
    QCOMPARE(Names(), (std::set<QString>{"a.dwg", "d.DWG"}));
    SelectDirection(TFrmMain::dirDxfToDwg);
    // The switch has emptied the list, so the same drop now shows the other direction's files
    // alone.
    dragAndDrop();
    QCOMPARE(Names(), (std::set<QString>{"b.DXF", "e.dxf"}));
  }
};

}  // namespace kestrane

// Creates the application object and runs the test slots. The moc file is included below because a
// class with Q_OBJECT in a source file needs its generated code in that same file.
QTEST_MAIN(kestrane::FrmMainTest)
#include "frm_main_test.moc"
