// KRUNE through the real program: the cut, the selectors, the echo.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"
#include "tests/support/tool_texts.h"

using testing_support::crlf;
using testing_support::krune_program;
using testing_support::run_program;
using testing_support::run_with_nl;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::write_file;
using testing_support::krune::banner;
using testing_support::krune::echo;
using testing_support::krune::trailer;
using testing_support::krune::usage;

namespace {

// Zone 2 holds a Hold node straight under its Zone line and Region 20 with
// nets 333 and 334; zone 3 has a net straight after its Zone line; zone 2
// comes back at the end as a second area with the same key.
const std::vector<std::string> nodelist = {
    ";A Test nodelist for the cutter",                            // 0
    "Zone,1,Zone_One,Somewhere,Ann_Able,000-0000,9600,CM",        // 1
    ",1,Direct_1,Somewhere,Ben_Best,000-0001,9600,",              // 2
    "Region,10,Region_10,Somewhere,Cy_Cole,000-0002,9600,",       // 3
    "Host,100,Net_100,Somewhere,Di_Dorn,000-0003,9600,",          // 4
    ",1,Node_100_1,Somewhere,Ed_Eyre,000-0004,9600,",             // 5
    "Zone,2,Zone_Two,Elsewhere,Flo_Finn,000-0005,9600,CM",        // 6
    "Hold,3,Held_2,Elsewhere,Gus_Gale,-Unpublished-,300,",        // 7
    "Region,20,Region_20,Elsewhere,Hal_Hart,000-0006,9600,",      // 8
    ";S a comment inside Region 20",                              // 9
    ",1,Node_R20,Elsewhere,Ida_Inch,000-0007,9600,",              // 10
    "Host,333,Net_333,Elsewhere,Jo_Jank,000-0008,9600,",          // 11
    "Hub,10,Hub_10,Elsewhere,Kit_Kemp,000-0009,9600,",            // 12
    ",11,Node_333_11,Elsewhere,Lu_Lamb,000-0010,9600,",           // 13
    "Hold,12,Node_333_12,Elsewhere,Mo_Mint,000-0011,300,",        // 14
    "Pvt,13,Node_333_13,Elsewhere,Ned_Nye,-Unpublished-,9600,",   // 15
    "Down,14,Node_333_14,Elsewhere,Olga_Oak,000-0012,9600,",      // 16
    "Host,334,Net_334,Elsewhere,Pat_Pike,000-0013,9600,",         // 17
    ",1,Node_334_1,Elsewhere,Quin_Quay,000-0014,9600,",           // 18
    "Region,21,Region_21,Elsewhere,Rex_Rowe,000-0015,9600,",      // 19
    "Host,400,Net_400,Elsewhere,Sue_Sand,000-0016,9600,",         // 20
    ",1,Node_400_1,Elsewhere,Ty_Toll,000-0017,9600,",             // 21
    "Zone,3,Zone_Three,Faraway,Uma_Urn,000-0018,9600,CM",         // 22
    "Host,35,Net_35,Faraway,Vic_Vane,000-0019,9600,",             // 23
    ",1,Node_35_1,Faraway,Wes_Wynn,000-0020,9600,",               // 24
    "Region,30,Region_30,Faraway,Xia_Xu,000-0021,9600,",          // 25
    ",1,Node_R30,Faraway,Yul_York,000-0022,9600,",                // 26
    "Zone,2,Zone_Two_Again,Elsewhere,Zed_Zane,000-0023,9600,CM",  // 27
    ",5,Node_2_Again,Elsewhere,Al_Ames,000-0024,9600,",           // 28
};

// Each line gets its CR LF and one Ctrl-Z closes the file. The expected outputs are built without
// that last byte, so a cut that reads to the end and copies the Ctrl-Z fails the comparison.
std::string as_file(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines)
    text += line + "\r\n";
  return text + "\x1a";
}

// Joins the lines at `indices`, in the order given, as the cut must write them. No index gives an
// empty string. Indices count from 0 and are not checked, so each must lie inside `lines`.
std::string picked(const std::vector<std::string>& lines, std::initializer_list<int> indices) {
  std::string text;
  for (int i : indices)
    text += lines[static_cast<std::size_t>(i)] + "\r\n";
  return text;
}

// Works on `nodelist` alone and includes both ends: range(22, 24) gives three lines. Comment lines
// are copied like the others, which is why expectations for zone 2 start again at 10, past the
// comment at index 9.
std::string range(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i)
    text += nodelist[static_cast<std::size_t>(i)] + "\r\n";
  return text;
}

// A nodelist directory named by NL.
struct NodelistDir {
  // The constructor writes the list into this folder and run() passes its path as NL. Some tests
  // also read the path themselves, to put it in a configuration file or in an environment of their
  // own.
  TempDir dir;
  explicit NodelistDir(const std::string& contents, const char* name = "nodelist.123") {
    write_file(dir.file(name), contents);
  }
  // Without `stdout_path` the output comes back in the result's `out`, which is what the tests
  // compare.
  RunResult run(std::vector<std::string> args, const std::string& stdout_path = {}) const {
    return run_with_nl(krune_program, dir.path(), std::move(args), stdout_path);
  }
};

// A cut of the list and what it must write: the selected lines on standard
// output, the trailer last on standard error, status 0.
struct CutCase {
  // The order counts: of two selectors with the same key the later one decides, so {"+2:20",
  // "-2:20"} and its reverse expect different outputs.
  std::vector<std::string> args;
  // Compared byte for byte. An empty string means that the cut must write nothing, which is still
  // a success with status 0.
  std::string out;
  const char* why;
};

// Standard error is only checked at its end, because these cases run without -Q and the echo of
// the selectors comes before the trailer. The whole text is compared in the CutterSelectors tests.
void expect_cuts(const NodelistDir& list, const std::vector<CutCase>& cases) {
  for (const CutCase& c : cases) {
    std::string trace;
    for (const auto& a : c.args)
      trace += a + " ";
    // The trace holds until the end of this pass of the loop, so a failure below names the
    // arguments of its own case.
    SCOPED_TRACE(trace + ": " + c.why);
    RunResult result = list.run(c.args);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.err.ends_with(trailer)) << result.err;
  }
}

TEST(CutterCut, SelectsAreasWithTheirZoneAndRegionLines) {
  NodelistDir list(as_file(nodelist));
  const std::vector<CutCase> cases = {
      {{"+2:"},
       picked(nodelist, {6, 7, 8}) + range(10, 21),
       "a zone to its end, comments left out; one selector stops at the next Zone"},
      {{"2:"}, picked(nodelist, {6, 7, 8}) + range(10, 21), "a bare key is an include"},
      {{"+2:20"}, picked(nodelist, {6, 8}) + range(10, 18), "a region under its Zone line"},
      {{"+2:333"},
       picked(nodelist, {6, 8}) + range(11, 16),
       "a net under its Zone and Region lines, Hub, Hold, Pvt and Down lines kept"},
      {{"+2:", "-2:20"},
       picked(nodelist, {6, 7, 19, 20, 21, 27, 28}),
       "a zone without one region, read to the end"},
      {{"+2:", "-2:20", "+2:333"},
       picked(nodelist, {6, 7, 8}) + range(11, 16) + picked(nodelist, {19, 20, 21, 27, 28}),
       "Region 20's line written once, ahead of the net selected inside it"},
      {{"+2:20", "-2:20"}, "", "the later exclude wins"},
      {{"-2:20", "+2:20"}, picked(nodelist, {6, 8}) + range(10, 18), "the later include wins"},
      {{"-2:"}, "", "a single exclude writes nothing"},
      {{"+3:"},
       range(22, 26),
       "a net straight after its Zone line goes with the zone; the pass stops at the next Zone"},
      {{"+3:35"}, range(22, 24), "a net straight after its Zone line, named itself"},
      {{"+3:30"}, picked(nodelist, {22, 25, 26}), "a region after a net of its zone"},
      {{"+2:", "+9:"},
       picked(nodelist, {6, 7, 8}) + range(10, 21) + range(27, 28),
       "with two selectors the later area of the same key is written, up to the end"},
      {{"+02:"}, "", "numbers compare as text"},
      {{"+abc"}, "", "a key of any form is taken and never matches"},
  };
  expect_cuts(list, cases);
}

// Zone 9 holds a node of its own, then net 900 right under the Zone line,
// then Region 91; zone 10 has only a net right under its Zone line.
TEST(CutterCut, NetsRightUnderTheirZoneLine) {
  // A separate list is needed because a Host line directly under a Zone line has no Region line to
  // be written with it. Expectations here use picked(), as range() reads only `nodelist`.
  const std::vector<std::string> lines = {
      "Zone,9,Zone_Nine,Far,Ann_Able,000-0000,9600,CM",      // 0
      ",1,Direct_9_1,Far,Ben_Best,000-0001,9600,",           // 1
      "Host,900,Net_900,Far,Cy_Cole,000-0002,9600,",         // 2
      ",1,Node_900_1,Far,Di_Dorn,000-0003,9600,",            // 3
      "Region,91,Region_91,Far,Ed_Eyre,000-0004,9600,",      // 4
      ",2,Node_R91,Far,Flo_Finn,000-0005,9600,",             // 5
      "Zone,10,Zone_Ten,Farther,Gus_Gale,000-0006,9600,CM",  // 6
      "Host,1000,Net_1000,Farther,Hal_Hart,000-0007,9600,",  // 7
      ",1,Node_1000_1,Farther,Ida_Inch,000-0008,9600,",      // 8
  };
  NodelistDir list(as_file(lines));
  const std::vector<CutCase> cases = {
      {{"+9:"},
       picked(lines, {0, 1, 2, 3, 4, 5}),
       "the net goes with its zone; one selector stops at the next Zone line"},
      {{"+9:", "+9:"}, picked(lines, {0, 1, 2, 3, 4, 5}), "two selectors, read to the end"},
      {{"+9:", "-9:900"}, picked(lines, {0, 1, 4, 5}), "a selector naming the net excludes it"},
      {{"+9:900"},
       picked(lines, {0, 2, 3}),
       "named alone, under its Zone line and no Region line; stops at the Region line"},
      {{"-9:", "+9:900"}, picked(lines, {0, 2, 3}), "named inside an excluded zone"},
      {{"+9:91"}, picked(lines, {0, 4, 5}), "a region after such a net keeps its own decision"},
      {{"+10:"}, picked(lines, {6, 7, 8}), "a zone whose only net stands right under it"},
  };
  expect_cuts(list, cases);
}

// With no Zone line read yet, the zone number is empty text, and a key with nothing before its
// colon matches it.
TEST(CutterCut, InputThatStartsWithRegionAndHostLines) {
  const std::vector<std::string> part = {
      "Region,20,Region_20,Elsewhere,Hal_Hart,000-0006,9600,",
      ",1,Node_R20,Elsewhere,Ida_Inch,000-0007,9600,",
      "Host,200,Net_200,Elsewhere,Jo_Jank,000-0008,9600,",
      ",1,Node_200_1,Elsewhere,Lu_Lamb,000-0010,9600,",
      "Region,21,Region_21,Elsewhere,Rex_Rowe,000-0015,9600,",
      ",1,Node_R21,Elsewhere,Ty_Toll,000-0017,9600,",
  };
  NodelistDir list(as_file(part));
  EXPECT_EQ(list.run({"+:20"}).out, picked(part, {0, 1, 2, 3}));
  // The Region line at index 0 is written ahead of the net, but the region's own node at index 1
  // is not. Region 21 ends the net, so 4 and 5 stay out.
  EXPECT_EQ(list.run({"+:200"}).out, picked(part, {0, 2, 3}));
  // Lines ahead of the first Zone line belong to no numbered zone, so a key that names one finds
  // nothing.
  EXPECT_EQ(list.run({"+2:"}).out, "");
}

// Numbers are compared as text of any length, so neither a fixed-size buffer nor an integer
// conversion may come between the list and the key.
TEST(CutterCut, LongNumbersAndKeysAndManySelectors) {
  const std::string long_zone(40, '7');
  const std::vector<std::string> lines = {
      "Zone," + long_zone + ",Long_Zone,Here,Ann_Able,000-0000,9600,",
      ",1,Node_1,Here,Ben_Best,000-0001,9600,",
      "Zone,2,Zone_Two,Here,Cy_Cole,000-0002,9600,",
      "Region,20,Region_20,Here,Di_Dorn,000-0003,9600,",
      "Host,333333333333,Net_Long,Here,Ed_Eyre,000-0004,9600,",
      ",1,Node_Long_1,Here,Flo_Finn,000-0005,9600,",
  };
  NodelistDir list(as_file(lines));
  EXPECT_EQ(list.run({"+" + long_zone + ":"}).out, picked(lines, {0, 1}))
      << "a zone number of 40 digits matches whole";
  // A key of 31 sevens is a prefix of the 40-digit number. It would match if the number were cut
  // to 31 characters when read.
  EXPECT_EQ(list.run({"+" + long_zone.substr(0, 31) + ":"}).out, "")
      << "and is not cut to match a shorter key";
  // The net number has 12 digits, more than 32 bits can hold. Its Zone and Region lines, 2 and 3,
  // are written ahead of it.
  EXPECT_EQ(list.run({"+2:333333333333"}).out, picked(lines, {2, 3, 4, 5}));

  std::vector<std::string> many;
  // Seventy excludes for zones 100 to 169, none of which is in the list. They only take up places,
  // so the output depends on the include added after them.
  for (int i = 0; i < 70; ++i)
    many.push_back(std::string("-").append(std::to_string(100 + i)).append(":"));
  many.push_back("+2:333333333333");
  EXPECT_EQ(list.run(many).out, picked(lines, {2, 3, 4, 5})) << "the 71st selector counts";
}

// On Linux, writing to /dev/full fails as if the disk had no space left. The run needs a selector
// that matches, since without output there would be nothing to fail.
TEST(CutterCut, StandardOutputOnAFullDevice) {
  NodelistDir list(as_file(nodelist));
  RunResult result = list.run({"-Q", "+2:"}, "/dev/full");
  // The message stands where the trailer would be, so a failed cut does not end like a finished
  // one.
  EXPECT_EQ(result.err, banner + crlf("\nerror writing standard output!\n"));
  EXPECT_EQ(result.status, 1);
}

TEST(CutterSelectors, OptionsSelectorsAndTheEcho) {
  NodelistDir list(as_file(nodelist));
  // Here `err` is the whole of standard error, so a case fails if the echo is there when it should
  // be quiet or missing when it should show. The echo puts a blank after each selector, the last
  // one included.
  const struct {
    std::vector<std::string> args;
    std::string err;
    std::string out;
    const char* why;
  } cases[] = {
      {{"-q", "+2:20"}, banner + trailer, picked(nodelist, {6, 8}) + range(10, 18), "-q"},
      {{"-Q", "+2:20"}, banner + trailer, picked(nodelist, {6, 8}) + range(10, 18), "-Q"},
      {{"+2:20", "-quiet"},
       banner + trailer,
       picked(nodelist, {6, 8}) + range(10, 18),
       "-quiet after a selector"},
      {{"-QUIET", "+2:20"}, banner + trailer, picked(nodelist, {6, 8}) + range(10, 18), "-QUIET"},
      {{"+2:", "-2:20"},
       banner + echo("+2: -2:20 ") + trailer,
       picked(nodelist, {6, 7, 19, 20, 21, 27, 28}),
       "the echo lists every selector"},
      {{"-Q"}, banner + trailer, "", "options alone: nothing selected"},
      {{"-C"}, banner + echo("") + trailer, "", "an empty list echoes no selector"},
      {{"-", "+"}, banner + echo("- + ") + trailer, "", "lone signs give empty keys"},
      {{"+2:20", "-2:20"},
       banner + echo("+2:20 -2:20 ") + trailer,
       "",
       "the same key twice is kept twice"},
      {{"x2:20"}, banner + usage, "", "a letter is no selector"},
      {{"/Q"}, banner + usage, "", "a slash is no option"},
      {{"+2:20", "x", "-Q"}, banner + usage, "", "the first bad argument ends the run"},
      {{"-C", "nl.cfg", "+2:"}, banner + usage, "", "the path must follow -C in the same argument"},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& a : c.args)
      trace += a + " ";
    SCOPED_TRACE(trace + ": " + c.why);
    RunResult result = list.run(c.args);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, c.out);
    // The expected status follows from the expected text: a case that ends in the usage text must
    // return 1, and the others 0. {"-Q"} selects nothing and still returns 0, while {"x2:20"}
    // returns 1.
    EXPECT_EQ(result.status, c.err.ends_with(usage) ? 1 : 0);
  }
}

// An empty command line is an error, unlike options without a selector, which make an empty cut
// with status 0.
TEST(CutterSelectors, NoArgumentGivesTheUsageText) {
  NodelistDir list(as_file(nodelist));
  RunResult result = list.run({});
  EXPECT_EQ(result.err, banner + usage);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.status, 1);
}

TEST(CutterSelectors, ConfigurationFileAndTheLastCWins) {
  NodelistDir list(as_file(nodelist));
  // A second folder with a zone 2 of its own. The same selector "+2:" then gives different output
  // for each folder, which shows where the list was read from.
  TempDir elsewhere;
  write_file(elsewhere.file("nodelist.200"), as_file({"Zone,2,Other,Here,Nobody,0,0,"}));
  const std::string good = elsewhere.file("good.cfg");
  const std::string other = elsewhere.file("other.cfg");
  // A configuration file holds the path of the nodelist folder. This one ends in LF and the next
  // in CR LF, so both line ends must be stripped from the path.
  write_file(good, list.dir.path() + "\n");
  write_file(other, elsewhere.path() + "\r\n");
  const std::string zone_2 = picked(nodelist, {6, 7, 8}) + range(10, 21);

  // NL names the other folder on purpose: getting zone_2 back proves that the configuration file
  // goes before NL.
  const std::string nl = elsewhere.path();
  EXPECT_EQ(run_with_nl(krune_program, nl, {"-Q", "-c" + good, "+2:"}).out, zone_2)
      << "-c in small letters";
  EXPECT_EQ(run_with_nl(krune_program, nl, {"-Q", "-C" + other, "-C" + good, "+2:"}).out, zone_2)
      << "the last -C wins";
  EXPECT_EQ(run_with_nl(krune_program, nl, {"-Q", "-C" + good, "-C" + other, "+2:"}).out,
            crlf("Zone,2,Other,Here,Nobody,0,0,\n"));
}

TEST(CutterSelectors, SelectorFiles) {
  NodelistDir list(as_file(nodelist));
  TempDir files;
  const std::string spliced = files.file("spliced.sel");
  // Only lines that start with a sign become selectors. "2:20" would be an include on the command
  // line but is skipped here, and "@other.sel" is not opened, so that file need not exist. The
  // last line has no line end and must still count.
  write_file(spliced, "; remarks are passed over\r\n"
                      "+2:333\r\n"
                      "2:20\r\n"
                      "@other.sel\r\n"
                      "*3:\n"
                      "\r\n"
                      "-Q\r\n"
                      "+\n"
                      "+3:35");
  RunResult result = list.run({"+1:", std::string("@").append(spliced), "-2:20"});
  // That the echo appears at all shows that -Q from the file did not act as the quiet option.
  EXPECT_EQ(result.err, banner + echo("+1: +2:333 -Q + +3:35 -2:20 ") + trailer)
      << "file selectors spliced in order; digits, @ and others passed over; no line end on "
         "the last line; -Q in a file is an exclude";
  EXPECT_EQ(result.out, range(1, 5) + picked(nodelist, {6, 8}) + range(11, 16) + range(22, 24));
  EXPECT_EQ(result.status, 0);
}

// A selector file that does not open ends the run before the setting or the
// nodelist is looked at, naming the file as the argument wrote it: a
// mistyped name never gives another cut. One whose selectors match nothing
// is a cut like any other.
TEST(CutterSelectors, SelectorFileThatDoesNotOpen) {
  NodelistDir list(as_file(nodelist));
  TempDir files;
  write_file(files.file("zone2.sel"), "+2:\r\n");
  write_file(files.file("nowhere.sel"), "+9:\r\n");
  // The name exists but is a directory, and it must be reported just like a missing file.
  std::filesystem::create_directory(files.file("folder.sel"));
  const std::string no_nodelist = files.file("none.cfg");
  // The folder named here is never created, so looking for the nodelist first would end in a
  // different message.
  write_file(no_nodelist, files.file("no-such-folder") + "\r\n");
  const struct {
    std::vector<std::string> args;
    std::string err;
    const char* why;
  } cases[] = {
      {{"+1:", "@zone2.sl", "+3:"}, "\nzone2.sl not found!\n", "a name mistyped"},
      {{"-Q", "@zone2.sel", "@zone.sel"}, "\nzone.sel not found!\n", "after a file that opened"},
      {{"@", "+2:"}, "\n not found!\n", "an @ with no name"},
      {{"@folder.sel"}, "\nfolder.sel not found!\n", "a directory"},
      {{"-C" + no_nodelist, "@zone2.sl"},
       "\nzone2.sl not found!\n",
       "before the nodelist is looked for"},
      {{"@zone2.sl", "x"}, "\nzone2.sl not found!\n", "before a bad argument after it"},
  };
  // KRUNE in the folder of the selector files, NL naming the nodelist's.
  auto run_in_files = [&](std::vector<std::string> args) {
    // NodelistDir::run() sets no working directory, so the options are filled in by hand.
    RunOptions options;
    options.args = std::move(args);
    // The cases give bare file names, which resolve against this folder. That keeps the expected
    // messages free of the temporary path.
    options.cwd = files.path();
    options.env = {{"NL", list.dir.path()}};
    return run_program(krune_program, options);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    RunResult result = run_in_files(c.args);
    // The banner is out before the selector files are opened, but neither the echo nor the trailer
    // may follow, with or without -Q.
    EXPECT_EQ(result.err, banner + crlf(c.err));
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 1);
  }

  // The counterpart to the cases above: the file opens and its key is unknown to the list, so the
  // run ends normally with an echo and status 0.
  RunResult result = run_in_files({"@nowhere.sel"});
  EXPECT_EQ(result.err, banner + echo("+9: ") + trailer) << "a selector that matches nothing";
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.status, 0);
}

}  // namespace
