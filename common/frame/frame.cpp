#include "common/frame/frame.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <new>

#include "common/frame/self_check.h"
#include "common/nodelist/nodelist_crc.h"
#include "common/nodelist/nodelist_location.h"
#include "common/text/printable_name.h"
#include "common/text/text_output.h"
#include "platform/stream.h"

namespace nl {

const char* const credit_text =
    "Free tools for the FidoNet nodelist, for every sysop who keeps one.";

namespace {

const ToolTexts* texts = nullptr;

// The end of the help text of every tool that reads one nodelist.
const char* const help_common_text =
    "\n"
    "With --verify the nodelist's own check value, the CRC-16 at the end of its\n"
    "first line, is compared with its contents as they are read; after the\n"
    "product, standard error tells one of (NAME being the nodelist's name):\n"
    "  NAME: CRC 56661 ok\n"
    "  NAME: CRC mismatch (first line 56661, contents 12345)!\n"
    "  NAME: no CRC in its first line!\n"
    "  NAME: changed while it was read!\n"
    "The product is written all the same; the last three end the run with exit\n"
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

// Writes the text, the name and the tail one after the other on standard
// error; status 1.
[[noreturn]] void error_exit(std::string_view text, std::string_view name = {},
                             std::string_view tail = {}) {
  err_write(text);
  err_write_name(name);
  err_write(tail);
  finish(1);
}

std::terminate_handler default_terminate = nullptr;

// A std::bad_alloc that nothing caught (one a library throws without asking
// operator new) ends the run as a failed allocation does; any other
// exception ends it as it would have.
[[noreturn]] void terminate_run() {
  if (std::current_exception()) {
    try {
      throw;
    } catch (const std::bad_alloc&) {
      memory_exit();
    } catch (...) {
    }
  }
  if (default_terminate)
    default_terminate();
  std::abort();
}

// Exactly the word, in small letters: --Help and --helpx are arguments of
// the tool like any other.
bool is_word(const char* argument, const char* word) { return std::strcmp(argument, word) == 0; }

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

namespace {

void append(CrcText* text, std::string_view part) {
  std::memcpy(text->text + text->size, part.data(), part.size());
  text->size += part.size();
}

}  // namespace

CrcText crc_value_text(std::uint16_t value) {
  CrcText text;
  text.size = 5;
  for (int i = 4; i >= 0; --i, value = static_cast<std::uint16_t>(value / 10))
    text.text[i] = static_cast<char>('0' + value % 10);
  return text;
}

CrcText crc_mismatch_text(std::uint16_t first_line, std::uint16_t contents) {
  CrcText text;
  append(&text, "CRC mismatch (first line ");
  append(&text, crc_value_text(first_line).view());
  append(&text, ", contents ");
  append(&text, crc_value_text(contents).view());
  append(&text, ")");
  return text;
}

ToolOptions start_tool(const ToolTexts& tool_texts, int* argc, char** argv) {
  ToolOptions options;
  texts = &tool_texts;
  // Whatever allocation fails from here on ends the run with the memory
  // message: operator new calls the handler instead of throwing.
  std::set_new_handler(memory_exit);
  default_terminate = std::set_terminate(terminate_run);
  // Before any file is opened, the self-check's included: a file must never
  // take the place of a stream the tool was started without.
  const bool streams_prepared = platform::prepare_standard_streams();
  if (!own_program_intact())
    finish(self_check_failed_status);
  set_output_failure_handler(output_error_exit);
  print_banner();
  if (!streams_prepared)
    error_exit("\nerror opening the null device!\n");
  bool help = false, version = false;
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (is_word(argv[i], "--help"))
      help = true;
    else if (is_word(argv[i], "--version"))
      version = true;
    else if (is_word(argv[i], "--verify"))
      options.verify = 1;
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
      out_write(texts->help_end ? texts->help_end : help_common_text);
    } else {
      out_write(texts->version_text);
      out_write("\n");
    }
    flush_or_exit();
    finish(0);
  }
  return options;
}

void echo_selectors(std::string_view selectors, const ToolOptions& options) {
  if (options.quiet)
    return;
  err_write("\nLooking for ");
  err_write(selectors);
  err_write("...\n");
}

void usage_exit() {
  err_write("\n");
  err_write(texts->usage_text);
  err_write("\n");
  err_write(texts->hint_text);
  err_write("\n");
  finish(1);
}

void memory_exit() {
  flush_or_exit();
  error_exit("\nnot enough memory!\n");
}

void done_exit(RunOutcome outcome) {
  flush_or_exit();
  err_write(texts->trailer);
  finish(outcome == RunOutcome::not_found ? 3 : 0);
}

void verified_done_exit(std::string_view name, const NodelistCrc& crc, const ToolOptions& options,
                        RunOutcome outcome) {
  flush_or_exit();
  if (!crc.has_value())
    error_exit("\n", name, ": no CRC in its first line!\n");
  if (!crc.matches()) {
    err_write("\n");
    err_write_name(name);
    err_write(": ");
    err_write(crc_mismatch_text(crc.first_line_value(), crc.contents()).view());
    err_write("!\n");
    finish(1);
  }
  if (!options.quiet) {
    err_write("\n");
    err_write_name(name);
    err_write(": CRC ");
    err_write(crc_value_text(crc.contents()).view());
    err_write(" ok\n");
  }
  done_exit(outcome);
}

void changed_exit(std::string_view name) {
  flush_or_exit();
  error_exit("\n", name, ": changed while it was read!\n");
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

void not_found_exit(std::string_view name) {
  flush_or_exit();
  error_exit("\n", name, " not found!\n");
}

void location_exit(LocationFailure failure, const NodelistLocation& location) {
  switch (failure) {
  case LocationFailure::no_memory: memory_exit();
  // The path as given after -C.
  case LocationFailure::config_unreadable: input_error_exit(location.config_path);
  // The name as built: the base as the setting wrote it, without directory.
  case LocationFailure::not_opened: error_exit("", location.nodelist_name, " not found!\n");
  case LocationFailure::not_found: break;
  }
  error_exit("\nNodelist not found!\n");
}

}  // namespace nl
