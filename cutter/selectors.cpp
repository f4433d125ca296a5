/*
 * Turns the command line into the ordered list `selectors` and echoes it. read_arguments wraps
 * take_arguments, which walks argv once and appends through add_selector; a selector file is read
 * at the place where its argument stands, so its selectors fall between those before and after it.
 * That order matters, since the last selector for a key decides.
 */
#include "cutter/selectors.h"

#include <new>

#include "common/frame/frame.h"
#include "common/text/line_reader.h"
#include "common/text/text_output.h"
#include "platform/stream.h"

namespace cutter {

std::vector<Selector> selectors;

namespace {

bool is_option(const char* argument, char letter) {
  return argument[0] == '-' && nl::option_letter(argument) == letter;
}

void add_selector(Sign sign, std::string_view key) {
  selectors.push_back({sign, std::string(key)});
}

// What reading one selector file came to.
enum class SelectorFileResult { read, read_failed };

// Lines that begin with "+" or "-" are selectors, the line end not part of
// the key; every other line is passed over. A file that does not open gives
// nothing.
SelectorFileResult read_selector_file(const char* name) {
  platform::File file;
  if (!platform::open_for_reading(name, &file))
    return SelectorFileResult::read;
  // The result is copied out of the inner block because the reader ends with it, before the file
  // is closed.
  bool failed;
  {
    nl::LineReader reader(file, nl::KeepLineEnd::yes);
    std::string_view line;
    while (reader.next(&line)) {
      if (line[0] != '+' && line[0] != '-')
        continue;
      // "-2:20" and its newline give the key "2:20" with Sign::minus; a last line without a
      // newline gives the same.
      std::string_view key = line.substr(1);
      if (!key.empty() && key.back() == '\n')
        key.remove_suffix(1);
      add_selector(line[0] == '+' ? Sign::plus : Sign::minus, key);
    }
    failed = reader.failed();
  }
  platform::close_file(file);
  return failed ? SelectorFileResult::read_failed : SelectorFileResult::read;
}

ArgumentsRead take_arguments(int argc, char** argv) {
  ArgumentsRead read;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    // The two options are tested before the plain "-" branch, which would otherwise take -Q as an
    // exclude selector with the key "Q".
    if (is_option(argument, 'q')) {
      nl::quiet = 1;
    } else if (is_option(argument, 'c')) {
      read.config_path = argument + 2;
    } else if (argument[0] == '@') {
      // Reading stops at once, but selectors added so far, including those from this file, stay in
      // the list.
      if (read_selector_file(argument + 1) == SelectorFileResult::read_failed)
        return {ArgumentsResult::selector_file_failed, argument + 1};
    } else if (argument[0] == '-') {
      add_selector(Sign::minus, argument + 1);
    } else if (argument[0] == '+') {
      add_selector(Sign::plus, argument + 1);
    } else if (argument[0] >= '0' && argument[0] <= '9') {
      add_selector(Sign::plus, argument);
    } else {
      return {ArgumentsResult::bad_argument};
    }
  }
  return read;
}

}  // namespace

ArgumentsRead read_arguments(int argc, char** argv) {
  // Growing the list or copying a key may throw; the exception becomes a result here, so callers
  // need no handler.
  try {
    return take_arguments(argc, argv);
  } catch (const std::bad_alloc&) {
    return {ArgumentsResult::no_memory};
  }
}

void echo_selectors() {
  nl::err_write("\nLooking for ");
  std::string echo;
  for (const Selector& selector : selectors) {
    // A bare key was stored as plus, so "2:" is echoed as "+2:".
    echo += selector.sign == Sign::plus ? '+' : '-';
    echo += selector.key;
    echo += ' ';
  }
  nl::err_write(echo);
  nl::err_write("...\n");
}

}  // namespace cutter
