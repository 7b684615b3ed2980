#include "logmaint/Quendrel.h"
#include "platform/ui/Application.h"

int main(int argc, char** argv) {
  platform::ui::Application app(argc, argv);
  return app.run([] { forms::get<Quendrel>().show(); });
}
