// Forms whose texts follow the interface language: a form sets its texts in
// Localize, which runs when it is shown and has not been localised yet.
#pragma once

#include <QWidget>

namespace kestrane {

class TFormlocal : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

  bool Localized() const { return localized_; }
  // Sets the form's texts from the current language; overrides call the base.
  virtual void Localize() { localized_ = true; }
  // Localises a visible form at once; a hidden one when it is next shown.
  void RelocalizeForm();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool localized_ = false;
};

// Makes a change of language relocalise every top-level TFormlocal and set
// the application's name to the language's title.
void InstallRelocalizeHook();

}  // namespace kestrane
