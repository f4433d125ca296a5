#include "updater/report.h"

#include "common/frame/frame.h"
#include "common/text/text_output.h"
#include "updater/messages.h"

namespace updater {

namespace {

// The process's own state, read by every end of the run: whether the block
// has begun, whether an error was reported, and the removal of the lists
// made. Kept here rather than passed, since each of the many places that may
// end the run would need it.
bool block_started = false;
bool failed = false;
void (*cleanup_hook)() = nullptr;

void clean_up() {
  if (cleanup_hook)
    cleanup_hook();
}

}  // namespace

void report(std::string_view line) {
  if (!block_started) {
    nl::err_write(block_start);
    block_started = true;
  }
  nl::err_write(line);
}

void report_error(std::string_view line) {
  report(line);
  failed = true;
}

bool run_failed() { return failed; }

void set_cleanup(void (*cleanup)()) { cleanup_hook = cleanup; }

void fatal(std::string_view line) {
  report_error(line);
  clean_up();
  nl::failed_exit();
}

void finish_run() {
  clean_up();
  if (failed)
    nl::failed_exit();
  nl::done_exit();
}

void output_failed() {
  clean_up();
  nl::output_error_exit();
}

void out_of_memory() {
  clean_up();
  nl::memory_exit();
}

}  // namespace updater
