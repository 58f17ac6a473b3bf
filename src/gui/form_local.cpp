// Forms whose texts follow the interface language.
#include "gui/form_local.h"

#include <QApplication>

#include "app/locale.h"

namespace kestrane {

void TFormlocal::RelocalizeForm() {
  if (isVisible()) {
    Localize();
  } else {
    // Clearing the flag puts the work off: showEvent calls Localize the next time the form is
    // shown.
    localized_ = false;
  }
}

void TFormlocal::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!localized_) Localize();
}

void InstallRelocalizeHook() {
  SetRelocalizeHook([] {
    QGuiApplication::setApplicationDisplayName(QString::fromStdString(LocaleStrings().Title));
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      // The cast gives null for top-level widgets of other kinds, and those are skipped.
      if (auto* form = qobject_cast<TFormlocal*>(widget)) form->RelocalizeForm();
    }
  });
}

}  // namespace kestrane
