#pragma once
// A plain applier of nodediffs, written apart from the tools' code, and the
// first line's date: to check nlgen's next weeks and MENDO's results by.

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

/// `text` as lines the way the tools read them: up to the first Ctrl-Z, each
/// line without its LF and without a CR before that LF; a last line without
/// a line end counts.
inline std::vector<std::string> lines_as_read(std::string_view text) {
  text = text.substr(0, text.find('\x1a'));
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (lf != std::string_view::npos && line.ends_with('\r'))
      line.remove_suffix(1);
    lines.emplace_back(line);
    text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
  }
  return lines;
}

/// `lines` as a DOS text: every line ends in CR LF, a Ctrl-Z closes it.
inline std::string dos_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text + "\x1a";
}

struct DiffResult {
  enum Fault {
    none,
    first_line_differs,  // the diff is not for this list
    bad_command,         // a command line that is not A, C or D and a number above 0
    add_past_end,        // an A counts more lines than the diff has left
    past_old_end,        // a C or D reaches past the old list's end
    old_end_unused,      // the commands stop before the old list's last line
  } fault = none;
  /// The new list as a DOS text when there was no fault.
  std::string list;
};

/// The list that `diff` makes of `old_list`, line by line.
inline DiffResult apply_nodediff(std::string_view old_list, std::string_view diff) {
  const std::vector<std::string> old_lines = lines_as_read(old_list);
  const std::vector<std::string> diff_lines = lines_as_read(diff);
  DiffResult result;
  if (diff_lines.empty() || old_lines.empty() || diff_lines[0] != old_lines[0]) {
    result.fault = DiffResult::first_line_differs;
    return result;
  }
  std::vector<std::string> made;
  std::size_t old_at = 0;
  for (std::size_t at = 1; at < diff_lines.size();) {
    const std::string& command = diff_lines[at++];
    std::size_t count = 0;
    bool well_formed = command.size() >= 2 && command.find_first_of("ACD") == 0 &&
                       command[1] != '0' && command.size() < 12;
    for (std::size_t i = 1; well_formed && i < command.size(); ++i) {
      well_formed = command[i] >= '0' && command[i] <= '9';
      count = count * 10 + static_cast<std::size_t>(command[i] - '0');
    }
    if (!well_formed) {
      result.fault = DiffResult::bad_command;
      return result;
    }
    if (command[0] == 'A') {
      if (count > diff_lines.size() - at) {
        result.fault = DiffResult::add_past_end;
        return result;
      }
      made.insert(made.end(), diff_lines.begin() + static_cast<std::ptrdiff_t>(at),
                  diff_lines.begin() + static_cast<std::ptrdiff_t>(at + count));
      at += count;
      continue;
    }
    if (count > old_lines.size() - old_at) {
      result.fault = DiffResult::past_old_end;
      return result;
    }
    if (command[0] == 'C')
      made.insert(made.end(), old_lines.begin() + static_cast<std::ptrdiff_t>(old_at),
                  old_lines.begin() + static_cast<std::ptrdiff_t>(old_at + count));
    old_at += count;
  }
  if (old_at != old_lines.size()) {
    result.fault = DiffResult::old_end_unused;
    return result;
  }
  result.list = dos_text(made);
  return result;
}

/// The check value a list's first line carries: its last five characters
/// after " : ", or -1 when it ends otherwise.
inline long stated_check_value(std::string_view first_line) {
  const std::size_t colon = first_line.rfind(" : ");
  if (colon == std::string_view::npos || first_line.size() - colon - 3 == 0 ||
      first_line.size() - colon - 3 > 5)
    return -1;
  long value = 0;
  for (char c : first_line.substr(colon + 3)) {
    if (c < '0' || c > '9')
      return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

/// The bytes a list's check value sums: every line after the first, each
/// ending in CR LF.
inline std::string summed_body(std::string_view list) {
  const std::vector<std::string> lines = lines_as_read(list);
  std::string body;
  for (std::size_t i = 1; i < lines.size(); ++i)
    body += lines[i] + "\r\n";
  return body;
}

}  // namespace testing_support
