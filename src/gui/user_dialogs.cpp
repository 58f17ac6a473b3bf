// The toolkit's dialogs and the desktop's file-manager service.
#include "gui/user_dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace kestrane {

namespace {

// Answers the dialog interface with Qt's static dialogs, each of which blocks until the user
// closes it, and hands folders to the desktop as file URLs. The class keeps no state and is
// reached through the factory after it. The file filter is built apart from it, from the format's
// name.
class TStandardDialogs final : public TUserDialogs {
 public:
  QStringList OpenFiles(QWidget* parent, const QString& folder, TDrawingFormat format) override {
    return QFileDialog::getOpenFileNames(parent, {}, folder, DrawingFileFilter(format));
  }

  QString ChooseFolder(QWidget* parent, const QString& caption, const QString& folder) override {
    return QFileDialog::getExistingDirectory(parent, caption, folder, QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
  }

  void Inform(QWidget* parent, const QString& title, const QString& text) override {
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
  }

  bool Ask(QWidget* parent, const QString& title, const QString& text) override {
    // Closing the box without choosing counts as No, because only Yes compares equal.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  }

  void OpenFolder(const QString& folder) override { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }
};

}  // namespace

std::unique_ptr<TUserDialogs> StandardDialogs() { return std::make_unique<TStandardDialogs>(); }

QString DrawingFileFilter(TDrawingFormat format) {
  const QString name = QString::fromLatin1(FormatName(format).data(), static_cast<qsizetype>(FormatName(format).size()));
  QString pattern = "*.";
  // Each letter goes in as given and then in upper case, so the pattern covers both cases only if
  // the name is in lower case.
  for (const QChar letter : name) pattern += QString("[%1%2]").arg(letter, letter.toUpper());
  return name.toUpper() + " (" + pattern + ")";
}

}  // namespace kestrane
