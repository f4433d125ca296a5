#pragma once
// Small invented weeks of a network for MENDO's tests: lists with their true
// check value, the nodediffs between them, and a folder to put them in.

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/crc16_bitwise.h"
#include "tests/support/nodediff_model.h"
#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"

namespace testing_support {

/// A list dated `date` ("January 8, 2027") with the day number `day` ("008")
/// and the lines `body`: CR LF lines, the true check value in the first
/// line, a closing Ctrl-Z.
inline std::string fixture_list(std::string_view date, std::string_view day,
                                const std::vector<std::string>& body);

/// A list whose first line is `head` and the check value of `body` after it.
inline std::string headed_list(std::string_view head, const std::vector<std::string>& body) {
  std::string text;
  for (const std::string& line : body)
    text += line + "\r\n";
  return std::string(head) + check_value_text(crc16_bitwise(text)) + "\r\n" + text + "\x1a";
}

inline std::string fixture_list(std::string_view date, std::string_view day,
                                const std::vector<std::string>& body) {
  return headed_list(";A Testnet Nodelist for Friday, " + std::string(date) + " -- Day number " +
                         std::string(day),
                     body);
}

/// The lines of week `week` of the invented network: a frame that stays,
/// and nodes that come and go from week to week.
inline std::vector<std::string> fixture_body(int week) {
  std::vector<std::string> body = {
      ";A Testnet, an invented network: every name and number here is made up.",
      ";A",
      "Zone,7,Testnet_Central,Fairhaven_NL,Ada_Ashgrove,7-000-000-0001,33600,CM,XA,IBN",
      "Host,700,Testnet_East,Millbrook_NL,Bram_Brackwater,7-000-000-0002,33600,CM,IBN",
  };
  for (int node = 1; node <= 6; ++node) {
    // Each node is listed in four weeks of seven, so every week adds,
    // deletes and keeps some.
    if ((node + week) % 7 < 4)
      body.push_back(std::string(",") + std::to_string(node) + ",Lantern_BBS_" +
                     std::to_string(node) + ",Ashford_NL,Cora_Coldridge,7-000-000-" +
                     std::to_string(1000 + node) + ",9600,XA");
  }
  body.push_back(",90,Week_" + std::to_string(week) + "_Point,Redcliff_NL,Dirk_Dunmere," +
                 "7-000-000-0090,300,MO");
  body.push_back("Host,701,Testnet_West,Westfold_NL,Edda_Elmscott,7-000-000-0003,14400,XW");
  body.push_back(",1,Harbor_Board,Westfold_NL,Finn_Fernhill,7-000-000-0004,9600,CM");
  body.push_back(";S End of the list.");
  return body;
}

/// The nodediff that makes `new_list` of `old_list`, as a network writes
/// one: the old first line, the new first line in its place, the lines both
/// share at the start and the end copied and the rest deleted and added.
inline std::string make_diff(std::string_view old_list, std::string_view new_list) {
  const std::vector<std::string> old_lines = lines_as_read(old_list);
  const std::vector<std::string> new_lines = lines_as_read(new_list);
  std::size_t start = 0, end = 0;
  while (1 + start < old_lines.size() && 1 + start < new_lines.size() &&
         old_lines[1 + start] == new_lines[1 + start])
    ++start;
  while (1 + start + end < old_lines.size() && 1 + start + end < new_lines.size() &&
         old_lines[old_lines.size() - 1 - end] == new_lines[new_lines.size() - 1 - end])
    ++end;
  std::string diff = old_lines[0] + "\r\nD1\r\nA1\r\n" + new_lines[0] + "\r\n";
  auto command = [&](char letter, std::size_t count) {
    if (count > 0)
      diff += letter + std::to_string(count) + "\r\n";
  };
  command('C', start);
  command('D', old_lines.size() - 1 - start - end);
  command('A', new_lines.size() - 1 - start - end);
  for (std::size_t i = 1 + start; i < new_lines.size() - end; ++i)
    diff += new_lines[i] + "\r\n";
  command('C', end);
  return diff;
}

/// `text` with LF alone for every CR LF.
inline std::string lf_only(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
    text.erase(at, 1);
  return text;
}

/// The first line of a text, without its line end.
inline std::string first_line_of(std::string_view text) { return lines_as_read(text).at(0); }

/// The names in directory `path` and what each regular file holds, sorted
/// by name; a directory or other entry holds "<not a file>".
inline std::vector<std::pair<std::string, std::string>> folder_contents(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
    const std::string name = entry.path().filename().string();
    entries.emplace_back(name, entry.is_regular_file() && !entry.is_symlink()
                                   ? read_file(entry.path().string())
                                   : std::string("<not a file>"));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

/// The names alone of folder_contents.
inline std::vector<std::string> folder_names(const std::string& path) {
  std::vector<std::string> names;
  for (auto& entry : folder_contents(path))
    names.push_back(entry.first);
  return names;
}

/// A list of nlgen and its next week.
struct GeneratedWeek {
  std::string old_list, new_list, diff;
};

/// nlgen with `args` and --next-week; empty texts when it fails.
inline GeneratedWeek generated_week(std::vector<std::string> args) {
  TempDir dir;
  args.insert(args.end(), {"--next-week", dir.file("new"), dir.file("diff")});
  RunOptions options;
  options.args = std::move(args);
  RunResult result = run_program(nlgen_program, options);
  if (result.status != 0)
    return {};
  return {result.out, read_file(dir.file("new")), read_file(dir.file("diff"))};
}

}  // namespace testing_support
