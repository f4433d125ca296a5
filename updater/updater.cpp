#include "updater/updater.h"

#include "common/frame/frame.h"
#include "updater/messages.h"

namespace updater {

void updater_main(int argc, char** argv) {
  nl::start_tool(texts, &argc, argv);
  nl::usage_exit();
}

}  // namespace updater
