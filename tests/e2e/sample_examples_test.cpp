// The examples of the README and the manual pages, run on the bundled sample
// as they are written there, so that a change of the sample or of a tool
// cannot silently make one of them wrong.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/tool_texts.h"

using testing_support::crlf;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

const std::string sample_dir = NL_SOURCE_DIR "/sample";
const std::string sample = sample_dir + "/nodelist.358";

// The sample's lines up to the Ctrl-Z, each with its CR LF.
const std::vector<std::string>& sample_lines() {
  static const std::vector<std::string> lines = [] {
    const std::string bytes = read_file(sample);
    std::vector<std::string> all;
    for (std::size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
      all.push_back(bytes.substr(at, end + 2 - at));
    return all;
  }();
  return lines;
}

// The index of the one sample line that begins with `prefix`.
std::size_t index_of(std::string_view prefix) {
  const std::vector<std::string>& all = sample_lines();
  std::size_t found = all.size();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].starts_with(prefix)) {
      EXPECT_EQ(found, all.size()) << "the sample has more than one line " << prefix;
      found = i;
    }
  }
  EXPECT_LT(found, all.size()) << "the sample has no line " << prefix;
  return found;
}

// The sample line that begins with `prefix`.
std::string line(std::string_view prefix) {
  const std::size_t at = index_of(prefix);
  return at < sample_lines().size() ? sample_lines()[at] : "";
}

// The sample's lines from the one that begins with `from` up to the one that
// begins with `to`, that one left out, and without the comment lines, which
// KRUNE never writes.
std::string lines(std::string_view from, std::string_view to) {
  const std::vector<std::string>& all = sample_lines();
  std::string text;
  for (std::size_t i = index_of(from), end = index_of(to); i < end && i < all.size(); ++i)
    if (!all[i].starts_with(";"))
      text += all[i];
  return text;
}

std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& a : args)
    text += a + " ";
  return text;
}

TEST(SampleExamples, Krune) {
  using testing_support::krune::banner;
  using testing_support::krune::echo;
  using testing_support::krune::trailer;
  // The README's selector file, as printf writes it, and a configuration file
  // as echo writes it, in the directory the examples run in.
  TempDir work;
  write_file(work.file("mine.sel"), "+2:20\n+3:\n");
  write_file(work.file("nl.cfg"), sample_dir + "\n");
  const struct {
    std::vector<std::string> args;
    bool nl_names_sample;
    std::string out;
    std::string looking_for;  // empty: no echo
    const char* where;
  } cases[] = {
      {{"+2:"}, true, lines("Zone,2,", "Zone,3,"), "+2: ", "README: all of zone 2"},
      {{"+2:20"},
       true,
       line("Zone,2,") + lines("Region,20,", "Region,24,"),
       "+2:20 ",
       "README: region 20 of zone 2"},
      {{"+2:333"},
       true,
       line("Zone,2,") + line("Region,20,") + lines("Host,333,", "Region,24,"),
       "+2:333 ",
       "README: net 333 of zone 2, under its Zone and Region lines"},
      {{"+2:", "-2:20"},
       true,
       lines("Zone,2,", "Region,20,") + lines("Region,24,", "Zone,3,"),
       "+2: -2:20 ",
       "README: zone 2 without region 20"},
      {{"+1:", "@mine.sel", "-1:13"},
       true,
       lines("Zone,1,", "Region,13,") + line("Zone,2,") + lines("Region,20,", "Region,24,") +
           lines("Zone,3,", "Zone,4,"),
       "+1: +2:20 +3: -1:13 ",
       "README: zone 1 without region 13, region 20 of zone 2 and zone 3, from a selector file"},
      {{"-Q", "-Cnl.cfg", "+2:", "-2:20", "+2:333"},
       false,
       lines("Zone,2,", "Region,20,") + line("Region,20,") + lines("Host,333,", "Region,24,") +
           lines("Region,24,", "Zone,3,"),
       "",
       "KRUNE(1): zone 2 except region 20, but with net 333 of region 20, no echo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args) + ": " + c.where);
    RunOptions options;
    options.args = c.args;
    options.cwd = work.path();
    if (c.nl_names_sample)
      options.env = {{"NL", sample_dir}};
    RunResult result = run_program(KRUNE_PATH, options);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, banner + (c.looking_for.empty() ? "" : echo(c.looking_for)) + trailer);
    EXPECT_EQ(result.status, 0);
  }
}

// The report the README shows for -Zone: zones 1 and 2 in full, then after
// the other zones the overall summary.
const std::string zone_1_block = "    Zone: 1\n"
                                 "        Region = 3\n"
                                 "        Host   = 7\n"
                                 "        Hub    = 5\n"
                                 "        Nodes  = 61\n"
                                 "        (Pvt   = 3)\n"
                                 "        (Hold  = 1)\n"
                                 "        (Down  = 2)\n"
                                 "        (Normal= 55)\n";
const std::string zone_2_counts = "Region = 3\n"
                                  "Host   = 7\n"
                                  "Hub    = 7\n"
                                  "Nodes  = 68\n"
                                  "(Pvt   = 6)\n"
                                  "(Hold  = 2)\n"
                                  "(Down  = 3)\n"
                                  "(Normal= 57)\n";
const std::string summary = testing_support::selde::summary_text({.zones = 4,
                                                                  .regions = 9,
                                                                  .hosts = 18,
                                                                  .hubs = 14,
                                                                  .pvt = 9,
                                                                  .hold = 5,
                                                                  .down = 6,
                                                                  .normal = 138});

// `text` with `blanks` blanks ahead of every line.
std::string indented(const std::string& text, std::size_t blanks) {
  std::string result;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    result += std::string(blanks, ' ') + text.substr(at, end + 1 - at);
  return result;
}

TEST(SampleExamples, Selde) {
  RunOptions options;
  options.stdin_path = sample;
  options.args = {"-Zone"};
  RunResult report = run_program(SELDE_PATH, options);
  EXPECT_TRUE(report.out.starts_with(
      crlf(zone_1_block + "    Zone: 2\n" + indented(zone_2_counts, 8) + "    Zone: 3\n")))
      << "README: SELDE -Zone\n"
      << report.out;
  EXPECT_TRUE(report.out.ends_with(summary)) << report.out;
  EXPECT_EQ(report.status, 0);

  options.args = {"-All"};
  RunResult all = run_program(SELDE_PATH, options);
  EXPECT_TRUE(all.out.starts_with(crlf("    Zone: 1\n        Region: 10\n            Host: 100\n"
                                       "                Hub: 100\n")))
      << "README: SELDE -All nests four blanks a level\n"
      << all.out;
  EXPECT_TRUE(all.out.ends_with(summary));
  EXPECT_EQ(all.status, 0);

  // SELDE(1): KRUNE -Q +2: | SELDE -Summary, the summary of zone 2 alone.
  RunOptions cut;
  cut.args = {"-Q", "+2:"};
  cut.env = {{"NL", sample_dir}};
  TempDir work;
  cut.stdout_path = work.file("zone2.txt");
  ASSERT_EQ(run_program(KRUNE_PATH, cut).status, 0);
  options.stdin_path = cut.stdout_path;
  options.args = {"-Summary"};
  EXPECT_EQ(run_program(SELDE_PATH, options).out, crlf("Zone   = 1\n" + zone_2_counts))
      << "the summary of the cut is zone 2's block of the whole report";
}

TEST(SampleExamples, Varpo) {
  RunOptions options;
  options.env = {{"NL", sample_dir}};
  const RunResult reduced = run_program(VARPO_PATH, options);
  ASSERT_EQ(reduced.status, 0);
  // README: the Zone 1 line, cut down to keyword, number and sysop; comment
  // lines unchanged; one line written for every line read.
  EXPECT_EQ(line("Zone,1,"), "Zone,1,North_Lands_Coordination,North_Lands,Arlo_Yarrowdale,"
                             "1-000-000-3926,33600,XW,IBN\r\n");
  EXPECT_NE(reduced.out.find("\r\nZone,1,-,-,Arlo_Yarrowdale,,,\r\n"), std::string::npos);
  EXPECT_TRUE(reduced.out.starts_with(sample_lines()[0]));
  std::size_t lines_written = 0;
  for (std::size_t at = reduced.out.find('\n'); at != std::string::npos;
       at = reduced.out.find('\n', at + 1))
    ++lines_written;
  EXPECT_EQ(lines_written, sample_lines().size());

  // The same list found through each other setting the examples show; the
  // base-name settings read a copy of the sample named nodex.358.
  TempDir work;
  TempDir copies;
  write_file(copies.file("nodex.358"), read_file(sample));
  write_file(work.file("nl.cfg"), sample_dir + "\n");
  write_file(work.file("nodex.cfg"), copies.path() + ";/srv/fido/nd;nodex\n");
  const struct {
    std::vector<std::string> args;
    std::string nl;  // empty: NL not set
    const char* where;
  } cases[] = {
      {{"-Cnl.cfg"}, "", "README: the directory from a configuration file"},
      {{}, copies.path() + ";/srv/fido/nd;NODEX", "README: the base name from NL"},
      {{"-Cnodex.cfg"}, "", "VARPO(1): the base name from a configuration file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args) + c.nl + ": " + c.where);
    RunOptions setting;
    setting.args = c.args;
    setting.cwd = work.path();
    if (!c.nl.empty())
      setting.env = {{"NL", c.nl}};
    RunResult result = run_program(VARPO_PATH, setting);
    EXPECT_EQ(result.out, reduced.out);
    EXPECT_EQ(result.status, 0);
  }
}

}  // namespace
