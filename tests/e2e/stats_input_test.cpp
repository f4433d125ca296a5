// How SELDE reads and classifies the lines of its standard input, seen in the
// overall summary of the real program; and counts far above 32767.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"
#include "tests/support/tool_texts.h"

using testing_support::crlf;
using testing_support::nlgen_program;
using testing_support::run_program;
using testing_support::run_selde;
using testing_support::RunOptions;
using testing_support::selde_program;
using testing_support::selde::banner;
using testing_support::selde::Summary;
using testing_support::selde::summary_text;
using testing_support::selde::trailer;

namespace {

// The other counts keep their defaults. In the positional braces used below the order is zones,
// regions, hosts, hubs, pvt, hold, down, normal, so normal is the eighth value.
Summary normal(std::int64_t count) {
  Summary s;
  s.normal = count;
  return s;
}

// `head`, `count` times `fill`, then `tail`.
std::string run_of(const char* head, std::size_t count, char fill, const char* tail) {
  // The length of a line is that of `head` plus `count`: "Zone," with 1018 fills is 5 + 1018 =
  // 1023 characters before the newline that `tail` brings.
  std::string text(head);
  text.append(count, fill);
  return text + tail;
}

// The NUL is added as a single character because a string built from a plain literal ends at its
// first NUL, which would lose the rest of the line.
std::string nul(const char* before, const char* after) {
  return std::string(before) + '\0' + after;
}

// Each case is a whole standard input, and its counts are read from the summary. A line whose
// keyword does not match exactly is not dropped but counted as a normal node, so six near misses
// of Zone must give six normal nodes and no zone.
TEST(StatsInput, Classification) {
  const struct {
    std::string input;  // with LF line ends; each case also runs with CR LF
    Summary expected;
    const char* why;
  } cases[] = {
      {"", {}, "empty input"},
      {";A comment\n;S\n;\n", {}, "comment lines only"},
      {"\n", normal(1), "an empty line is a normal node"},
      {"\n\n\n", normal(3), "each empty line counts"},
      {" ;not a comment\n", normal(1), "a blank before the semicolon"},
      {",1,x\n,2\nfoo,3\n", normal(3), "an empty or unknown keyword is a normal node"},
      {"Zone\n", {1}, "Zone with no comma is a Zone line"},
      {"Zone", {1}, "Zone with no comma and no newline"},
      {"Zone,1\nRegion,2\nHost,3\nHub,4\n", {1, 1, 1, 1}, "the four keyword lines"},
      {"Pvt,1\nHold,2\nDown,3\n", {0, 0, 0, 0, 1, 1, 1, 0}, "the three node keywords"},
      {"Region\nHost\nHub\nPvt\nHold\nDown\n", {0, 1, 1, 1, 1, 1, 1, 0}, "keywords alone"},
      {" Zone,1\nZONE,1\nzone,1\nZones,1\nZone ,1\nZon,1\n", normal(6), "near misses of Zone"},
      {"region,1\nRegions,1\nHOST,1\nHost ,1\n Hub,1\nHubs,1\n", normal(6), "more near misses"},
      {"pvt,1\nPvt.,1\nHOLD,1\nHeld,1\ndown,1\nDown!,1\n", normal(6), "node keyword near misses"},
      {"\"Zone\",1\n", normal(1), "a quoted keyword is no keyword"},
      {nul("Zo", "ne,1\n"), normal(1), "a NUL inside the keyword"},
      {nul("Zone", ",1\n"), normal(1), "a NUL after the keyword belongs to it"},
      {nul("", ";comment\n"), normal(1), "a NUL before the semicolon"},
      {nul("Hub,1", "\n"), {0, 0, 0, 1}, "a NUL after the first field changes nothing"},
      {",1\n\x1a", normal(1), "a Ctrl-Z on a line of its own at the end"},
      {",1\n\x1a\n", normal(1), "a Ctrl-Z then a newline"},
      {",1\n\x1aZone,1\n,2\n", normal(1), "nothing after a Ctrl-Z is read"},
      {",1\nZone,1\x1a,2\n", {1, 0, 0, 0, 0, 0, 0, 1}, "a Ctrl-Z inside a line ends it"},
      {"\x1a,1\n", {}, "a Ctrl-Z first"},
      {",1\n,2", normal(2), "a last line without newline"},
      {"Zone,1\rRegion,2\n", {1}, "a lone CR is an ordinary character"},
      {run_of("Zone,", 2000, 'x', "\nHub,2\n"), {1, 0, 0, 1}, "a long line counts once"},
      {run_of("Zone,", 1018, 'x', "\n,1\n"), {1, 0, 0, 0, 0, 0, 0, 1}, "1023 characters"},
      {run_of("Zone,", 1019, 'x', "\n,1\n"), {1, 0, 0, 0, 0, 0, 0, 1}, "1024 characters"},
      {run_of("", 1023, ';', "Zone\n"), {}, "a long comment counts nothing"},
      {run_of(",", 100000, 'y', "\nZone,1\n"),
       {1, 0, 0, 0, 0, 0, 0, 1},
       "a line longer than the read block counts once"},
      {run_of(",", 5000, 'y',
              "\x1a"
              "Zone,1\n"),
       normal(1), "a Ctrl-Z in the discarded tail of a long line still ends the input"},
      {run_of(",", 5000, 'y', "\nZone"),
       {1, 0, 0, 0, 0, 0, 0, 1},
       "the line after a long line is read from its start"},
  };
  for (const auto& c : cases) {
    // The CR LF pass is more than a repeat. "Zone" alone on a line must still match with a CR
    // behind it, an empty line must still count as one node, and the line of 1023 characters has
    // 1024 before its LF.
    for (bool dos : {false, true}) {
      SCOPED_TRACE(std::string(c.why) + (dos ? " (CR LF)" : " (LF)"));
      auto result = run_selde({"-Summary"}, dos ? crlf(c.input) : c.input);
      // The full text is compared, so a line counted under a wrong heading, or under two, fails as
      // well as one that is missed.
      EXPECT_EQ(result.out, summary_text(c.expected));
      EXPECT_EQ(result.err, banner + trailer);
      EXPECT_EQ(result.status, 0);
    }
  }
}

// Reads block by block end exactly where a line ends; a Ctrl-Z that starts
// the next block must not make one more line.
TEST(StatsInput, CtrlZAtTheStartOfARead) {
  // Each line is 1 + 1022 + 1 = 1024 bytes, so 64 of them make 65536. A read block of any power of
  // two from 1024 up to that size therefore ends on a line end, and the last such block ends right
  // before the Ctrl-Z.
  std::string lines;
  for (int i = 0; i < 64; ++i)
    lines += run_of(",", 1022, 'n', "\n");
  // Guards the arithmetic above: with other line lengths the test could pass without the Ctrl-Z
  // ever starting a block.
  ASSERT_EQ(lines.size(), 64u * 1024u);
  auto result = run_selde({"-Summary"}, lines + "\x1a");
  // Taking the Ctrl-Z for a line of its own would give 65.
  EXPECT_EQ(result.out, summary_text(normal(64)));
  EXPECT_EQ(result.status, 0);
}

// 32767 is the largest signed 16-bit value, which 40000 nodes exceed. The generator writes the
// list to a file and its own summary to standard error; that summary is then the expected text for
// both reports made from the list.
TEST(StatsInput, CountsFarAbove32767) {
  testing_support::TempDir dir;
  std::string list = dir.file("nodelist.001");
  RunOptions generate;
  generate.args = {"--seed", "5", "--nodes", "40000", "--summary"};
  generate.stdout_path = list;
  auto generated = run_program(nlgen_program, generate);
  ASSERT_EQ(generated.status, 0);
  // nlgen writes the summary of what it generated in SELDE's own form.
  ASSERT_NE(generated.err.find("Nodes  = 40000\r\n"), std::string::npos) << generated.err;

  RunOptions options;
  options.stdin_path = list;
  options.args = {"-Summary"};
  auto result = run_program(selde_program, options);
  // The comparison is byte for byte, so it holds only while the generator writes nothing but the
  // summary to standard error.
  EXPECT_EQ(result.out, generated.err);
  EXPECT_EQ(result.status, 0);

  // The zone blocks add up to the whole, and every report ends with the summary.
  options.args = {"-Zone"};
  result = run_program(selde_program, options);
  ASSERT_EQ(result.status, 0);
  std::int64_t zone_nodes = 0;
  // The line break and the eight blanks pick out the counts inside the zone blocks. The closing
  // summary has its "Nodes" line without indent; if it matched too, the sum would be 80000 instead
  // of 40000.
  const std::string label = "\n        Nodes  = ";
  // The text handed to the conversion runs on to the end of the report, but the conversion stops
  // at the first character after the digits.
  for (auto at = result.out.find(label); at != std::string::npos;
       at = result.out.find(label, at + 1))
    zone_nodes += std::stoll(result.out.substr(at + label.size()));
  EXPECT_EQ(zone_nodes, 40000);
  // Must come before the subtraction below: the sizes are unsigned, so a shorter report would wrap
  // to a huge offset and substr would throw instead of giving a plain test failure.
  ASSERT_GE(result.out.size(), generated.err.size());
  EXPECT_EQ(result.out.substr(result.out.size() - generated.err.size()), generated.err);
}

}  // namespace
