// SELDE's report, through the real program.

#include <gtest/gtest.h>

#include "tests/support/run_program.h"

using testing_support::crlf;
using testing_support::run_program;
using testing_support::RunOptions;

namespace {

const std::string banner = crlf(
    "\nSELDE - Nodelist Statistics ver. 3.6"
    "\nFree tools for the FidoNet nodelist, for every sysop who keeps one.\n");
const std::string trailer = crlf("\ndone!\n");

const char* const worked_example =
    ";Nodelist for a test\n"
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

const char* const hub_part =
    "                Hub: 200\n"
    "                    Nodes  = 2\n"
    "                    (Pvt   = 1)\n"
    "                    (Hold  = 0)\n"
    "                    (Down  = 0)\n"
    "                    (Normal= 1)\n";
const char* const host_100_block =
    "                Hub    = 1\n"
    "                Nodes  = 3\n"
    "                (Pvt   = 1)\n"
    "                (Hold  = 0)\n"
    "                (Down  = 0)\n"
    "                (Normal= 2)\n";
const char* const host_101_part =
    "            Host: 101\n"
    "                Hub    = 0\n"
    "                Nodes  = 1\n"
    "                (Pvt   = 0)\n"
    "                (Hold  = 0)\n"
    "                (Down  = 1)\n"
    "                (Normal= 0)\n";
const char* const region_block =
    "            Host   = 2\n"
    "            Hub    = 1\n"
    "            Nodes  = 4\n"
    "            (Pvt   = 1)\n"
    "            (Hold  = 0)\n"
    "            (Down  = 1)\n"
    "            (Normal= 2)\n";
const char* const zone_block =
    "        Region = 1\n"
    "        Host   = 2\n"
    "        Hub    = 1\n"
    "        Nodes  = 5\n"
    "        (Pvt   = 1)\n"
    "        (Hold  = 0)\n"
    "        (Down  = 1)\n"
    "        (Normal= 3)\n";
const char* const summary =
    "Zone   = 1\n"
    "Region = 1\n"
    "Host   = 2\n"
    "Hub    = 1\n"
    "Nodes  = 5\n"
    "(Pvt   = 1)\n"
    "(Hold  = 0)\n"
    "(Down  = 1)\n"
    "(Normal= 3)\n";

std::string at_depth(int depth) {
  std::string report;
  if (depth <= 4) report += "    Zone: 1\n";
  if (depth <= 3) report += "        Region: 10\n";
  if (depth <= 2) report += "            Host: 100\n";
  if (depth <= 1) report += hub_part;
  if (depth <= 2) report += std::string(host_100_block) + host_101_part;
  if (depth <= 3) report += region_block;
  if (depth <= 4) report += zone_block;
  return crlf(report + summary);
}

TEST(StatsReport, WorkedExampleAtEveryDepth) {
  const struct {
    const char* option;
    int depth;
  } cases[] = {{"-All", 1}, {"-Host", 2}, {"-Region", 3}, {"-Zone", 4}, {"-Summary", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    RunOptions options;
    options.args = {c.option};
    options.input = crlf(worked_example) + "\x1a";
    auto result = run_program(SELDE_PATH, options);
    EXPECT_EQ(result.out, at_depth(c.depth));
    EXPECT_EQ(result.err, banner + trailer);
    EXPECT_EQ(result.status, 0);
  }
}

}  // namespace
