// kestrane-gui: the desktop window of the converter.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "gui/form_local.h"
#include "gui/frm_main.h"
#include "gui/user_dialogs.h"

int main(int argc, char** argv) {
  // Answered before the window system is opened, so that it works without a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("kestrane-gui %s\n", KESTRANE_VERSION);
      return 0;
    }
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName("kestrane-gui");
  kestrane::InstallRelocalizeHook();
  const std::unique_ptr<kestrane::TUserDialogs> dialogs = kestrane::StandardDialogs();
  kestrane::TFrmMain window(*dialogs);
  window.show();
  return QApplication::exec();
}
