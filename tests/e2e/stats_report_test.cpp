// SELDE's report, through the real program.

#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"
#include "tests/support/tool_texts.h"

using testing_support::crlf;
using testing_support::run_selde;
using testing_support::selde::banner;
using testing_support::selde::Summary;
using testing_support::selde::summary_text;
using testing_support::selde::trailer;

namespace {

// Runs the real program on small nodelists and compares its whole report with text put together
// here. The first test takes one list through five options: the constants below are the pieces of
// its report, and at_depth joins those that an option shows, in print order. The second test gives
// each odd input its own expected blocks, built with normal_nodes and the indent strings. In both,
// the summary follows the blocks, and standard error must hold just the banner and the trailer.
const char* const worked_example = ";Nodelist for a test\n"
                                   "Zone,1,...\n"
                                   ",1,...\n"
                                   "Region,10,...\n"
                                   "Host,100,...\n"
                                   ",1,...\n"
                                   "Hub,200,...\n"
                                   ",201,...\n"
                                   "Pvt,202,...\n"
                                   "Host,101,...\n"
                                   "Down,1,...\n";

// Hub 200 holds the lines after it up to the next Host line: 201 and Pvt 202. Nodes counts both,
// and the bracketed counts split that number: 1 + 0 + 0 + 1 = 2.
const char* const hub_part = "                Hub: 200\n"
                             "                    Nodes  = 2\n"
                             "                    (Pvt   = 1)\n"
                             "                    (Hold  = 0)\n"
                             "                    (Down  = 0)\n"
                             "                    (Normal= 1)\n";
// The totals of Host 100 without its heading, because at -All the hub's part stands between the
// two. The hub's nodes count again here: 1, 201 and Pvt 202 make 3.
const char* const host_100_block = "                Hub    = 1\n"
                                   "                Nodes  = 3\n"
                                   "                (Pvt   = 1)\n"
                                   "                (Hold  = 0)\n"
                                   "                (Down  = 0)\n"
                                   "                (Normal= 2)\n";
// This host has no hub, so nothing comes between heading and totals and one piece holds both.
const char* const host_101_part = "            Host: 101\n"
                                  "                Hub    = 0\n"
                                  "                Nodes  = 1\n"
                                  "                (Pvt   = 0)\n"
                                  "                (Hold  = 0)\n"
                                  "                (Down  = 1)\n"
                                  "                (Normal= 0)\n";
// Region 10 sums its two hosts, 3 + 1 nodes. The node right under the Zone line is not among them,
// since it stands before the Region line.
const char* const region_block = "            Host   = 2\n"
                                 "            Hub    = 1\n"
                                 "            Nodes  = 4\n"
                                 "            (Pvt   = 1)\n"
                                 "            (Hold  = 0)\n"
                                 "            (Down  = 1)\n"
                                 "            (Normal= 2)\n";
// The zone adds its own node to the region's 4, hence 5 nodes, 3 of them normal.
const char* const zone_block = "        Region = 1\n"
                               "        Host   = 2\n"
                               "        Hub    = 1\n"
                               "        Nodes  = 5\n"
                               "        (Pvt   = 1)\n"
                               "        (Hold  = 0)\n"
                               "        (Down  = 1)\n"
                               "        (Normal= 3)\n";
const Summary summary = {
    .zones = 1, .regions = 1, .hosts = 2, .hubs = 1, .pvt = 1, .down = 1, .normal = 3};

// Builds the expected output for one level of detail, from 1, the fullest, to 5, the summary
// alone. Headings go from the outside in and totals from the inside out, so the order of the tests
// on depth is the order of the printed text. Depth 3 gives the Zone and Region headings,
// region_block, zone_block and the summary.
std::string at_depth(int depth) {
  std::string report;
  if (depth <= 4)
    report += "    Zone: 1\n";
  if (depth <= 3)
    report += "        Region: 10\n";
  if (depth <= 2)
    report += "            Host: 100\n";
  if (depth <= 1)
    report += hub_part;
  if (depth <= 2)
    report += std::string(host_100_block) + host_101_part;
  if (depth <= 3)
    report += region_block;
  if (depth <= 4)
    report += zone_block;
  return crlf(report) + summary_text(summary);
}

TEST(StatsReport, WorkedExampleAtEveryDepth) {
  const struct {
    const char* option;
    int depth;
  } cases[] = {{"-All", 1}, {"-Host", 2}, {"-Region", 3}, {"-Zone", 4}, {"-Summary", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    // The Ctrl-Z closes the list the DOS way; the report must show no trace of it.
    auto result = run_selde({c.option}, crlf(worked_example) + "\x1a");
    EXPECT_EQ(result.out, at_depth(c.depth));
    EXPECT_EQ(result.err, banner + trailer);
    EXPECT_EQ(result.status, 0);
  }
}

// The node lines of a block whose nodes are all normal ones.
std::string normal_nodes(const std::string& indent, int count) {
  std::string n = std::to_string(count);
  return indent + "Nodes  = " + n + "\n" + indent + "(Pvt   = 0)\n" + indent + "(Hold  = 0)\n" +
         indent + "(Down  = 0)\n" + indent + "(Normal= " + n + ")\n";
}

// Indents of the totals: 8 for a zone, 12 for a region, 16 for a host, 20 for a hub. A heading
// stands four blanks further left than its totals.
const std::string in8(8, ' '), in12(12, ' '), in16(16, ' '), in20(20, ' ');

// In the second row the summary has 3 normal nodes but the zone block only 1: node 1 comes before
// any heading, node 2 belongs to Host 5, and node 3 alone follows the Zone line.
TEST(StatsReport, EdgeCases) {
  const struct {
    const char* input;
    const char* option;
    std::string blocks;  // the report up to its summary
    Summary summary;
    const char* why;
  } cases[] = {
      {"Zone,1\nHost,10\nHub,1\nHub,2\n,3\n",
       "-All",
       "    Zone: 1\n"
       "            Host: 10\n"
       "                Hub: 1\n" +
           normal_nodes(in20, 0) + "                Hub: 2\n" + normal_nodes(in20, 1) + in16 +
           "Hub    = 2\n" + normal_nodes(in16, 1) + in8 + "Region = 0\n" + in8 + "Host   = 1\n" +
           in8 + "Hub    = 2\n" + normal_nodes(in8, 1),
       {.zones = 1, .hosts = 1, .hubs = 2, .normal = 1},
       "two Hub lines in a row: the first hub's block is empty"},
      {",1\nHost,5\n,2\nZone,1\n,3\n",
       "-All",
       "            Host: 5\n" + in16 + "Hub    = 0\n" + normal_nodes(in16, 1) + "    Zone: 1\n" +
           in8 + "Region = 0\n" + in8 + "Host   = 0\n" + in8 + "Hub    = 0\n" +
           normal_nodes(in8, 1),
       {.zones = 1, .hosts = 1, .normal = 3},
       "lines before the first Zone: no zone block for them, the summary counts them"},
      {"Zone\n,1\n",
       "-Zone",
       "    Zone: \n" + in8 + "Region = 0\n" + in8 + "Host   = 0\n" + in8 + "Hub    = 0\n" +
           normal_nodes(in8, 1),
       {.zones = 1, .normal = 1},
       "a Zone line with no comma has an empty number"},
      {"Zone,002\nRegion, 020 ,x\n",
       "-Region",
       "    Zone: 002\n"
       "        Region:  020 \n" +
           in12 + "Host   = 0\n" + in12 + "Hub    = 0\n" + normal_nodes(in12, 0) + in8 +
           "Region = 1\n" + in8 + "Host   = 0\n" + in8 + "Hub    = 0\n" + normal_nodes(in8, 0),
       {.zones = 1, .regions = 1},
       "the number is printed as the text it is: leading zeros and blanks kept"},
      {"Zone,1\nHost,10\nHub,100\n,101\nHost,20\n,1\n",
       "-Host",
       "    Zone: 1\n"
       "            Host: 10\n" +
           in16 + "Hub    = 1\n" + normal_nodes(in16, 1) + "            Host: 20\n" + in16 +
           "Hub    = 0\n" + normal_nodes(in16, 1) + in8 + "Region = 0\n" + in8 + "Host   = 2\n" +
           in8 + "Hub    = 1\n" + normal_nodes(in8, 2),
       {.zones = 1, .hosts = 2, .hubs = 1, .normal = 2},
       "at -Host a Host line ends the hub silently"},
      {";only a comment\n", "-All", "", {}, "no keyword line: the summary alone, all zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // No Ctrl-Z is added here, so the end of the input alone has to close the open blocks.
    auto result = run_selde({c.option}, crlf(c.input));
    EXPECT_EQ(result.out, crlf(c.blocks) + summary_text(c.summary));
    EXPECT_EQ(result.err, banner + trailer);
    EXPECT_EQ(result.status, 0);
  }
}

}  // namespace
