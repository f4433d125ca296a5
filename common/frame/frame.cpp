#include "common/frame/frame.h"

#include <cstdint>
#include <cstring>

#include "common/nodelist/nodelist_crc.h"
#include "common/nodelist/nodelist_location.h"
#include "common/frame/self_check.h"
#include "common/text/text_output.h"
#include "platform/stream.h"

namespace nl {

const char* const credit_text =
    "Free tools for the FidoNet nodelist, for every sysop who keeps one.";

short quiet = 0;
short verify = 0;

namespace {

const ToolTexts* texts = nullptr;

// The end of every tool's help text.
const char* const help_common_text =
    "\n"
    "With --verify the nodelist's own check value, the CRC-16 at the end of its\n"
    "first line, is compared with its contents as they are read; after the\n"
    "product, standard error tells one of (NAME being the nodelist's name):\n"
    "  NAME: CRC 56661 ok\n"
    "  NAME: CRC mismatch (first line 56661, contents 12345)!\n"
    "  NAME: no CRC in its first line!\n"
    "The product is written all the same; the last two end the run with exit\n"
    "status 1. -Q leaves the first out.\n"
    "\n"
    "Exit status:\n"
    "  0  success\n"
    "  1  a bad command line or any failure, a CRC mismatch under --verify included\n"
    "  2  the program file is not the one built (its self-check failed);\n"
    "     nothing is written\n"
    "When standard output is a pipe whose reader has gone, the run ends\n"
    "silently (SIGPIPE).\n";

[[noreturn]] void finish(int status) { platform::exit_process(status); }

// Exactly the word, in small letters: --Help and --helpx are arguments of
// the tool like any other.
bool is_word(const char* argument, const char* word) { return std::strcmp(argument, word) == 0; }

// The value in five digits, leading zeros included, as the lists write it.
void err_write_value(std::uint16_t value) {
  char digits[5];
  for (int i = 4; i >= 0; --i, value = static_cast<std::uint16_t>(value / 10))
    digits[i] = static_cast<char>('0' + value % 10);
  err_write(std::string_view(digits, sizeof digits));
}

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

void start_tool(const ToolTexts& tool_texts, int* argc, char** argv) {
  texts = &tool_texts;
  if (!own_program_intact())
    finish(self_check_failed_status);
  platform::prepare_standard_streams();
  set_output_failure_handler(output_error_exit);
  print_banner();
  bool help = false, version = false;
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (is_word(argv[i], "--help"))
      help = true;
    else if (is_word(argv[i], "--version"))
      version = true;
    else if (is_word(argv[i], "--verify"))
      verify = 1;
    else
      argv[kept++] = argv[i];
  }
  argv[kept] = nullptr;
  *argc = kept;
  // No trailer after these: their text is the product, and no nodelist was
  // read.
  if (help || version) {
    if (help) {
      out_write(texts->help_text);
      out_write(help_common_text);
    } else {
      out_write(texts->version_text);
      out_write("\n");
    }
    flush_or_exit();
    finish(0);
  }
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

void verified_done_exit(std::string_view name, const NodelistCrc& crc) {
  flush_or_exit();
  if (!crc.has_value())
    error_exit("\n", name, ": no CRC in its first line!\n");
  if (!crc.matches()) {
    err_write("\n");
    err_write(name);
    err_write(": CRC mismatch (first line ");
    err_write_value(crc.first_line_value());
    err_write(", contents ");
    err_write_value(crc.contents());
    err_write(")!\n");
    finish(1);
  }
  if (!quiet) {
    err_write("\n");
    err_write(name);
    err_write(": CRC ");
    err_write_value(crc.contents());
    err_write(" ok\n");
  }
  done_exit();
}

void error_exit(std::string_view text, std::string_view name, std::string_view tail) {
  err_write(text);
  err_write(name);
  err_write(tail);
  finish(1);
}

void failed_exit() {
  flush_or_exit();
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
