#include "cutter/selectors.h"

#include <new>

#include "common/frame/frame.h"
#include "common/text/line_reader.h"
#include "platform/stream.h"

namespace cutter {

void SelectorList::add(Sign sign, std::string_view key) {
  const std::size_t start = text_.size();
  starts_.push_back(start);
  try {
    text_ += sign == Sign::plus ? '+' : '-';
    text_ += key;
    text_ += ' ';
  } catch (const std::bad_alloc&) {
    // The list stays as it was.
    starts_.pop_back();
    text_.resize(start);
    throw;
  }
}

Selector SelectorList::operator[](std::size_t i) const {
  // A key runs from behind its sign to the blank before the next sign.
  std::size_t start = starts_[i] + 1;
  std::size_t end = (i + 1 < starts_.size() ? starts_[i + 1] : text_.size()) - 1;
  return {text_[starts_[i]] == '+' ? Sign::plus : Sign::minus,
          std::string_view(text_).substr(start, end - start)};
}

namespace {

bool is_option(const char* argument, char letter) {
  return argument[0] == '-' && nl::option_letter(argument) == letter;
}

// What reading one selector file came to.
enum class SelectorFileResult { read, not_opened, read_failed };

// Lines that begin with "+" or "-" are selectors, the line end not part of
// the key; every other line is passed over.
SelectorFileResult read_selector_file(const char* name, SelectorList* selectors) {
  platform::File file;
  if (!platform::open_for_reading(name, &file))
    return SelectorFileResult::not_opened;
  bool failed;
  {
    nl::LineReader reader(file, nl::KeepLineEnd::yes);
    std::string_view line;
    while (reader.next(&line)) {
      if (line[0] != '+' && line[0] != '-')
        continue;
      std::string_view key = line.substr(1);
      if (!key.empty() && key.back() == '\n')
        key.remove_suffix(1);
      selectors->add(line[0] == '+' ? Sign::plus : Sign::minus, key);
    }
    failed = reader.failed();
  }
  platform::close_file(file);
  return failed ? SelectorFileResult::read_failed : SelectorFileResult::read;
}

ArgumentsResult take_arguments(int argc, char** argv, ArgumentsRead* read) {
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (is_option(argument, 'q')) {
      read->quiet = 1;
    } else if (is_option(argument, 'c')) {
      read->config_path = argument + 2;
    } else if (argument[0] == '@') {
      // A name mistyped must not give a different cut: the run ends.
      const SelectorFileResult result = read_selector_file(argument + 1, &read->selectors);
      if (result != SelectorFileResult::read) {
        read->selector_file = argument + 1;
        return result == SelectorFileResult::not_opened ? ArgumentsResult::selector_file_not_found
                                                        : ArgumentsResult::selector_file_failed;
      }
    } else if (argument[0] == '-') {
      read->selectors.add(Sign::minus, argument + 1);
    } else if (argument[0] == '+') {
      read->selectors.add(Sign::plus, argument + 1);
    } else if (argument[0] >= '0' && argument[0] <= '9') {
      read->selectors.add(Sign::plus, argument);
    } else {
      return ArgumentsResult::bad_argument;
    }
  }
  return ArgumentsResult::taken;
}

}  // namespace

ArgumentsRead read_arguments(int argc, char** argv) {
  ArgumentsRead read;
  try {
    read.result = take_arguments(argc, argv, &read);
  } catch (const std::bad_alloc&) {
    read.result = ArgumentsResult::no_memory;
  }
  return read;
}

}  // namespace cutter
