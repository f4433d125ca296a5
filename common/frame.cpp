#include "common/frame.h"

#include "common/nodelist_location.h"
#include "common/self_check.h"
#include "common/text_output.h"
#include "platform/stream.h"

namespace nl {

const char* const credit_text =
    "Free tools for the FidoNet nodelist, for every sysop who keeps one.";

short quiet = 0;

namespace {

const ToolTexts* texts = nullptr;

[[noreturn]] void finish(int status) { platform::exit_process(status); }

void print_banner() {
  err_write("\n");
  err_write(texts->title_text);
  err_write("\n");
  err_write(texts->credit_text);
  err_write("\n");
}

// What is held goes out before the run ends with any other word.
void flush_or_exit() {
  if (!out_flush())
    output_error_exit();
}

}  // namespace

void start_tool(const ToolTexts& tool_texts) {
  texts = &tool_texts;
  if (!own_program_intact())
    finish(self_check_failed_status);
  platform::prepare_standard_streams();
  set_output_failure_handler(output_error_exit);
  print_banner();
}

void usage_exit() {
  err_write("\n");
  err_write(texts->usage_text);
  err_write("\n");
  err_write(texts->hint_text);
  err_write("\n");
  finish(1);
}

void memory_exit() { error_exit("\nnot enough memory!\n"); }

void done_exit() {
  flush_or_exit();
  err_write(texts->trailer);
  finish(0);
}

void error_exit(std::string_view text, std::string_view name, std::string_view tail) {
  err_write(text);
  err_write(name);
  err_write(tail);
  finish(1);
}

void output_error_exit() { error_exit("\nerror writing standard output!\n"); }

void input_error_exit(std::string_view input_name) {
  flush_or_exit();
  error_exit("\nerror reading ", input_name, "!\n");
}

void location_exit(LocationResult result) {
  switch (result) {
  case LocationResult::no_memory: memory_exit();
  case LocationResult::not_found: error_exit("\nNodelist not found!\n");
  // The name as built: the base as the setting wrote it, without directory.
  case LocationResult::not_opened: error_exit(nodelist_name, " not found!\n");
  case LocationResult::done: break;
  }
  // Only a step that failed ends the run here.
  finish(1);
}

}  // namespace nl
