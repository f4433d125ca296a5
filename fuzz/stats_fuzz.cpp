// SELDE's pass and report over an arbitrary nodelist, at every depth. The
// summary must count each line that is no comment exactly once, by its first
// field, and every "Nodes" line must be the sum of the four kinds below it.

#include <cstdint>
#include <string>
#include <vector>

#include "common/text/line_reader.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/reference.h"
#include "stats/statistics.h"

namespace {

std::vector<std::string_view> output_lines(std::string_view out) {
  std::vector<std::string_view> lines;
  while (!out.empty()) {
    std::size_t end = out.find("\r\n");
    FUZZ_CHECK(end != out.npos);
    lines.push_back(out.substr(0, end));
    out.remove_prefix(end + 2);
  }
  return lines;
}

// The value of a report line "<label><digits><close>".
std::int64_t value_of(std::string_view line, std::string_view label, std::string_view close = {}) {
  FUZZ_CHECK(line.substr(0, label.size()) == label);
  line.remove_prefix(label.size());
  FUZZ_CHECK(line.size() > close.size() && line.substr(line.size() - close.size()) == close);
  line.remove_suffix(close.size());
  std::int64_t value = 0;
  for (char c : line) {
    FUZZ_CHECK(c >= '0' && c <= '9');
    value = value * 10 + (c - '0');
  }
  return value;
}

// Checks the "Nodes" line at `at` against the four lines after it.
void check_nodes(const std::vector<std::string_view>& lines, std::size_t at, std::size_t indent) {
  FUZZ_CHECK(at + 4 < lines.size());
  auto part = [&](std::size_t i, std::string_view label, std::string_view close) {
    FUZZ_CHECK(lines[i].substr(0, indent).find_first_not_of(' ') == std::string_view::npos);
    return value_of(lines[i].substr(indent), label, close);
  };
  std::int64_t nodes = part(at, "Nodes  = ", "");
  std::int64_t kinds = part(at + 1, "(Pvt   = ", ")") + part(at + 2, "(Hold  = ", ")") +
                       part(at + 3, "(Down  = ", ")") + part(at + 4, "(Normal= ", ")");
  FUZZ_CHECK(nodes == kinds);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::catch_standard_output();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input = fuzz::take_input(data, size);
  stats::Statistics statistics;
  statistics.depth = static_cast<stats::Depth>(1 + input.control[0] % 5);

  FUZZ_CHECK(stats::init_stats(statistics));
  nl::LineReader& reader = fuzz::memory_reader(input.text, input.control[1], nl::KeepLineEnd::no);
  stats::count_nodelist(statistics, reader);
  FUZZ_CHECK(!reader.failed());
  stats::finish_report(statistics);
  std::string out = fuzz::take_standard_output();

  // The same count, from the plain line model.
  std::int64_t zones = 0, regions = 0, hosts = 0, hubs = 0, pvt = 0, hold = 0, down = 0, normal = 0;
  for (const std::string& line : fuzz::whole_lines(input.text)) {
    if (!line.empty() && line[0] == ';')
      continue;
    std::string_view keyword = fuzz::first_field(line);
    if (keyword == "Zone")
      ++zones;
    else if (keyword == "Region")
      ++regions;
    else if (keyword == "Host")
      ++hosts;
    else if (keyword == "Hub")
      ++hubs;
    else if (keyword == "Pvt")
      ++pvt;
    else if (keyword == "Hold")
      ++hold;
    else if (keyword == "Down")
      ++down;
    else
      ++normal;
  }

  std::vector<std::string_view> lines = output_lines(out);
  FUZZ_CHECK(lines.size() >= 9);
  std::size_t summary = lines.size() - 9;
  FUZZ_CHECK(value_of(lines[summary], "Zone   = ") == zones);
  FUZZ_CHECK(value_of(lines[summary + 1], "Region = ") == regions);
  FUZZ_CHECK(value_of(lines[summary + 2], "Host   = ") == hosts);
  FUZZ_CHECK(value_of(lines[summary + 3], "Hub    = ") == hubs);
  FUZZ_CHECK(value_of(lines[summary + 4], "Nodes  = ") == pvt + hold + down + normal);
  FUZZ_CHECK(value_of(lines[summary + 5], "(Pvt   = ", ")") == pvt);
  FUZZ_CHECK(value_of(lines[summary + 6], "(Hold  = ", ")") == hold);
  FUZZ_CHECK(value_of(lines[summary + 7], "(Down  = ", ")") == down);
  FUZZ_CHECK(value_of(lines[summary + 8], "(Normal= ", ")") == normal);
  if (statistics.depth == stats::Depth::summary)
    FUZZ_CHECK(summary == 0);

  // Every block's Nodes line sums its four kinds. A heading always has its
  // keyword after the blanks, so only block lines begin "Nodes".
  for (std::size_t i = 0; i < summary; ++i) {
    std::size_t indent = lines[i].find_first_not_of(' ');
    if (indent != std::string_view::npos && lines[i].substr(indent, 9) == "Nodes  = ")
      check_nodes(lines, i, indent);
  }
  return 0;
}
