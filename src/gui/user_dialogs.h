// The dialogs and message boxes the main window asks the user through, and
// the desktop's opening of a folder; behind one interface so that tests can
// answer them.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "app/drawing_format.h"

class QWidget;

namespace kestrane {

class TUserDialogs {
 public:
  virtual ~TUserDialogs() = default;
  // The files picked in a file dialog showing the drawings of `format`,
  // starting in `folder`; empty when the user cancelled.
  virtual QStringList OpenFiles(QWidget* parent, const QString& folder, TDrawingFormat format) = 0;
  // The folder picked in a folder dialog; empty when the user cancelled.
  virtual QString ChooseFolder(QWidget* parent, const QString& caption, const QString& folder) = 0;
  // An information message with the single button OK.
  virtual void Inform(QWidget* parent, const QString& title, const QString& text) = 0;
  // A question with the buttons Yes and No; true for Yes.
  virtual bool Ask(QWidget* parent, const QString& title, const QString& text) = 0;
  // Shows `folder` in the desktop's file manager.
  virtual void OpenFolder(const QString& folder) = 0;
};

// The toolkit's dialogs and the desktop's file-manager service.
std::unique_ptr<TUserDialogs> StandardDialogs();

// The file dialog's filter for drawings of `format`: "DWG (*.[dD][wW][gG])".
// File names are matched with their case on this platform, so the pattern
// spells out both cases of every letter of the extension.
QString DrawingFileFilter(TDrawingFormat format);

}  // namespace kestrane
