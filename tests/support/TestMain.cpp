#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#ifdef ZEDRA_UI_APPLICATION
#include "platform/ui/Application.h"
using TestApplication = platform::ui::Application;  // the programs' own event dispatch
#else
using TestApplication = QApplication;
#endif

int main(int argc, char** argv) {
  // Set before QApplication exists, else test discovery aborts without a display.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  TestApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
