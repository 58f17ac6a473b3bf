// kestrane-gui: the desktop window of the converter.
#include <QApplication>

#include "gui/form_local.h"
#include "gui/frm_main.h"
#include "gui/user_dialogs.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("kestrane-gui");
  kestrane::InstallRelocalizeHook();
  const std::unique_ptr<kestrane::TUserDialogs> dialogs = kestrane::StandardDialogs();
  kestrane::TFrmMain window(*dialogs);
  window.show();
  return QApplication::exec();
}
