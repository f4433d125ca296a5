// SELDE's command line, through the real program: which arguments choose
// which depth, and every way to the usage text.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"
#include "tests/support/tool_texts.h"

using testing_support::crlf;
using testing_support::run_selde;
using testing_support::selde::banner;
using testing_support::selde::summary_text;
using testing_support::selde::trailer;
using testing_support::selde::usage;

namespace {

// One zone, region, host and hub, so that each depth prints a different report.
const std::string input = crlf(";A test list\n"
                               "Zone,1,Z\n"
                               "Region,10,R\n"
                               "Host,100,H\n"
                               "Hub,200,B\n"
                               ",201,N\n"
                               "Pvt,202,P\n") +
                          "\x1a";

// The first loop runs the five full option names and keeps each output as the reference for its
// depth. The second loop then compares every other spelling and combination with those references.
// Only the -Summary report is checked against text built on its own; the other four are held to
// differ from each other.
TEST(StatsCommandLine, OptionsChooseTheDepth) {
  // The report of each depth, from the option's full name.
  const char* const names[] = {"", "-All", "-Host", "-Region", "-Zone", "-Summary"};
  // Slot 0 stays empty so that the index is the depth itself: report[4] is what -Zone printed.
  std::string report[6];
  std::set<std::string> distinct;
  for (int depth = 1; depth <= 5; ++depth) {
    auto result = run_selde({names[depth]}, input);
    ASSERT_EQ(result.status, 0) << names[depth];
    report[depth] = result.out;
    distinct.insert(result.out);
  }
  // The set keeps equal reports once, so two depths printing the same text would leave four. The
  // cases below need this: with equal reports, an argument that chose the wrong depth would still
  // match.
  ASSERT_EQ(distinct.size(), 5u) << "every depth prints its own report";
  // The line ",201,N" gives the one normal node and the Pvt line the one pvt. The comment line
  // adds nothing, and hold and down keep their defaults because the list has no such line.
  EXPECT_EQ(report[5],
            summary_text({.zones = 1, .regions = 1, .hosts = 1, .hubs = 1, .pvt = 1, .normal = 1}));

  const struct {
    std::vector<std::string> args;
    int depth;
    const char* why;
  } cases[] = {
      {{"-A"}, 1, "the letter alone"},
      {{"-a"}, 1, "a small letter"},
      {{"-aLL"}, 1, "the rest of the argument is ignored"},
      {{"-Axyz,;"}, 1, "any rest at all"},
      {{"-h"}, 2, "-Host in small letters"},
      {{"-R"}, 3, "-Region by its letter"},
      {{"-ZONE"}, 4, "-Zone in capitals"},
      {{"-z"}, 4, "-Zone in small letters"},
      {{"-S"}, 5, "-Summary by its letter"},
      {{"-s"}, 5, "-summary in small letters"},
      {{"-Summary", "-Zone"}, 4, "a later depth wins"},
      {{"-Zone", "-Summary"}, 5, "a later depth wins, the other way"},
      {{"-All", "-Host"}, 2, "a later depth wins over -All"},
      {{"-Zone", "-Q"}, 4, "-Q changes nothing"},
      {{"-q", "-All"}, 1, "-q before the depth changes nothing"},
      {{"-Quiet", "-Region"}, 3, "-Quiet spelled out"},
      {{"-C", "-Host"}, 2, "-C changes nothing"},
      {{"-Cnodelist.cfg", "-Host"}, 2, "-C with a file name in the same argument"},
      {{"-Summary", "-c"}, 5, "-c after the depth"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto result = run_selde(c.args, input);
    EXPECT_EQ(result.out, report[c.depth]);
    // The whole error output is compared, so -Q and -C may neither drop the banner nor add a
    // message.
    EXPECT_EQ(result.err, banner + trailer);
    EXPECT_EQ(result.status, 0);
  }
}

TEST(StatsCommandLine, UsageExits) {
  // Two arguments are accepted in the test above, so the rows of three fail by their count alone.
  // The other rows either choose no depth or hold a bad argument, in first or second place.
  const struct {
    std::vector<std::string> args;
    const char* why;
  } cases[] = {
      {{}, "no argument"},
      {{"-All", "-Zone", "-Summary"}, "three arguments, each valid alone"},
      {{"-Q", "-Q", "-Q"}, "three arguments of -Q"},
      {{"-Q"}, "-Q alone chooses no depth"},
      {{"-C"}, "-C alone chooses no depth"},
      {{"-Q", "-C"}, "-Q with -C chooses no depth"},
      {{"All"}, "no dash"},
      {{"/A"}, "a DOS switch character is no dash"},
      {{"-All", "Zone"}, "a second argument without dash"},
      {{"-"}, "a lone dash"},
      {{"--"}, "two dashes"},
      {{"--All"}, "two dashes before the name"},
      {{"-X"}, "an unknown letter"},
      {{"-x", "-All"}, "an unknown letter before a good depth"},
      {{"-All", "-Bogus"}, "an unknown letter after a good depth"},
      {{"-1"}, "a digit"},
      {{""}, "an empty argument"},
      {{" -All"}, "a blank before the dash"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto result = run_selde(c.args, input);
    // The input is a good list, so an empty output shows that a valid depth beside a bad argument,
    // as in "-x -All", prints no report.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, banner + usage);
    EXPECT_EQ(result.status, 1);
  }
}

}  // namespace
