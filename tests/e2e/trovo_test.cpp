// TROVO through the real program: the addresses and coordinators it gives
// each entry, its query terms and their combination, its command line, its
// notes and exit statuses, and the list it reads.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/crc16_bitwise.h"
#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"
#include "tests/support/tool_texts.h"

using testing_support::crlf;
using testing_support::run_on_nodelist;
using testing_support::run_program;
using testing_support::run_with_nl;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::trovo_program;
using testing_support::write_file;
using testing_support::trovo::banner;
using testing_support::trovo::echo;
using testing_support::trovo::trailer;
using testing_support::trovo::usage;

namespace {

// Lines of a list, each given its CR LF.
std::string list_of(const std::vector<std::string>& lines) {
  // The last line gets its CR LF too, and an empty string in `lines` becomes an empty line of the
  // list.
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text;
}

// A list of two zones: nodes right under a Zone line, a net right under a
// zone, a region's own nodes, two hubs in a net, a net after a hub, a
// region after a region, every keyword, and comments and an empty line.
const std::vector<std::string> structure = {
    ";A Test nodelist for Friday, January 2, 2026 -- Day number 002 : 00000",
    "Zone,2,Zone_Two,Zurich,Zed_Admin,000-1-1-1-1,300,CM",
    ",5,Admin_Node,Bern,Ann_Admin,1-000-000-0005,300,CM",
    "Host,22,Direct_Net,Basel,Hal_Host,1-000-000-0022,300,CM",
    ",1,Direct_Node,Basel,Dee_Node,1-000-000-0001,300,CM",
    ";S a comment is no entry",
    "Region,50,Region_Fifty,Moscow,Reg_Coord,1-000-000-0050,300,CM",
    ",7,Indep_Node,Tver,Ike_Indep,1-000-000-0007,300,CM",
    "Host,5020,Moscow_Net,Moscow,Hank_Host,1-000-000-5020,300,CM,IBN:h5020.example.net",
    ",3,Before_Hub,Moscow,Bea_Early,1-000-000-0003,300,CM",
    "Hub,100,Hub_One,Moscow,Hugo_Hub,1-000-000-0100,300,CM",
    ",1042,Some_Station,Moscow,Ivan_Petrov,-Unpublished-,300,CM,IBN,INA:bbs.example.org",
    "Pvt,1043,Quiet_Place,Moscow,Petrov_Ivan,-Unpublished-,300,ICM",
    "",
    "Hub,200,Hub_Two,Klin,Hedda_Hub,1-000-000-0200,300,CM",
    ",2001,Under_Two,Klin,Una_Two,1-000-000-2001,300,CM",
    "Host,5030,Other_Net,Tula,Otto_Other,1-000-000-5030,300,CM",
    ",1,After_Host,Tula,Al_After,1-000-000-0001,300,CM",
    "Region,60,Region_Sixty,Kazan,Ria_Sixty,1-000-000-0060,300,CM",
    ",9,Sixty_Node,Kazan,Sid_Sixty,1-000-000-0009,300,CM",
    "Zone,3,Zone_Three,Perth,Zoe_Three,1-000-000-0003,300,CM",
    "Hold,9,Held_Node,Perth,Hol_Held,1-000-000-0009,300,CM",
    "Down,10,Down_Node,Perth,Dov_Down,1-000-000-0010,300,CM",
    "Boss,11,Odd_Keyword,Perth,Odd_Word,1-000-000-0011,300,CM",
    "zone,12,Small_Zone_Word,Perth,Sam_Small,1-000-000-0012,300,CM",
    ",13,-=Jolly_Roger=-,Perth,Jo_Lly,1-000-000-0013,300,CM",
};
// This must stay below `structure`: objects of one source file are initialised in the order they
// are written, and here the vector has to be filled already.
const std::string structure_list = list_of(structure);

// The address of each entry of `structure`, in list order.
const std::vector<std::pair<std::string, std::string>> addresses = {
    {"2:2/0", "Zone,2,"},       {"2:2/5", ",5,Admin"},        {"2:22/0", "Host,22,"},
    {"2:22/1", ",1,Direct"},    {"2:50/0", "Region,50,"},     {"2:50/7", ",7,"},
    {"2:5020/0", "Host,5020,"}, {"2:5020/3", ",3,"},          {"2:5020/100", "Hub,100,"},
    {"2:5020/1042", ",1042,"},  {"2:5020/1043", "Pvt,1043,"}, {"2:5020/200", "Hub,200,"},
    {"2:5020/2001", ",2001,"},  {"2:5030/0", "Host,5030,"},   {"2:5030/1", ",1,After"},
    {"2:60/0", "Region,60,"},   {"2:60/9", ",9,Sixty"},       {"3:3/0", "Zone,3,"},
    {"3:3/9", "Hold,9,"},       {"3:3/10", "Down,10,"},       {"3:3/11", "Boss,11,"},
    {"3:3/12", "zone,12,"},     {"3:3/13", ",13,"},
};

// The first match wins, so a prefix must be long enough to single out its line. Two lines of
// `structure` begin with ",1,", which is why the table of addresses uses ",1,Direct" and
// ",1,After". The comparison minds case, so "Zone,2," and "zone,12," stay apart.
std::string line_starting(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& line : lines)
    if (line.starts_with(prefix))
      return line;
  // ADD_FAILURE marks the test as failed but does not stop it, so the caller goes on with an empty
  // string.
  ADD_FAILURE() << "no line " << prefix;
  return {};
}

// The first field of every line of standard output.
std::vector<std::string> written_addresses(const std::string& out) {
  // This is for output with one entry to a line, where a blank follows the address: "2:2/5
  // ,5,Admin_Node,..." gives "2:2/5". It does not suit the blocks of -Full, whose address lines
  // have no blank.
  std::vector<std::string> found;
  // `at` is the start of a line and `end` its CR LF; the next line starts two characters on. Text
  // after the last CR LF would be left out.
  for (std::size_t at = 0, end; (end = out.find("\r\n", at)) != std::string::npos; at = end + 2)
    found.push_back(out.substr(at, out.find(' ', at) - at));
  return found;
}

// Standard error of a run that ends in its trailer: the banner, the echo
// of `terms`, `notes` (each "\n<note>\n"), the trailer.
std::string done_err(const std::string& terms, const std::string& notes = {}) {
  // `terms` must end in a blank, because the echo writes one after each term. With no notes, only
  // the banner, the echo and the trailer remain.
  return banner + echo(terms) + crlf(notes) + trailer;
}

TEST(TrovoAddresses, EveryEntryGetsItsFullAddressFromTheLinesAboveIt) {
  // The pattern selects every entry, so anything the program wrongly took for one would show up as
  // an extra line.
  RunResult result = run_on_nodelist(trovo_program, structure_list, {"*:*/*"});
  // The expected text comes from the table, which has 23 rows for the 26 lines of `structure`. The
  // two comments and the empty line have no row, so they must not be written.
  std::string expected;
  for (const auto& [address, prefix] : addresses)
    expected += address + " " + line_starting(structure, prefix) + "\r\n";
  EXPECT_EQ(result.out, expected);
  EXPECT_EQ(result.err, done_err("*:*/* "));
  EXPECT_EQ(result.status, 0);
}

TEST(TrovoAddresses, CoordinatorsNearestFirst) {
  RunResult result = run_on_nodelist(trovo_program, structure_list, {"-Full", "*:*/*"});
  // Each block's address and its uplink line, when it has one.
  std::map<std::string, std::string> uplinks;
  // The output is read back block by block. `current` holds the address of the block being read,
  // so that an uplink line further down can be filed under it.
  std::string current;
  for (std::size_t at = 0, end; (end = result.out.find("\r\n", at)) != std::string::npos;
       at = end + 2) {
    std::string line = result.out.substr(at, end - at);
    // Only address lines start without a blank. Storing an empty string at once means that an
    // entry with no uplink line, such as a Zone, is still in the map. The label "  uplink    " is
    // 12 characters long, so substr(12) leaves just the coordinators.
    if (!line.empty() && line[0] != ' ')
      uplinks[current = line] = "";
    else if (line.starts_with("  uplink    "))
      uplinks[current] = line.substr(12);
  }
  // The chains are built from the far end, each one putting a nearer coordinator in front of the
  // one before. region50 becomes "2:50/0 (Region), 2:2/0 (Zone)", and the order of the
  // declarations matters for that.
  const std::string zone2 = "2:2/0 (Zone)", region50 = "2:50/0 (Region), " + zone2;
  const std::string host5020 = "2:5020/0 (Host), " + region50;
  // The rows follow a coordinator from where it takes effect to where it ends. A new Hub replaces
  // the old one, a new Host ends the Hub, and a new Region or Zone ends everything below it.
  const struct {
    const char* address;
    std::string uplink;
    const char* why;
  } cases[] = {
      {"2:2/0", "", "a Zone has none"},
      {"2:2/5", zone2, "an administrative node of the zone: the Zone alone"},
      {"2:22/0", zone2, "a net right under its zone: the Zone alone"},
      {"2:22/1", "2:22/0 (Host), " + zone2, "a node of that net"},
      {"2:50/0", zone2, "a Region: its Zone"},
      {"2:50/7", region50, "a region's own node"},
      {"2:5020/0", region50, "a Host: its Region, then its Zone"},
      {"2:5020/3", host5020, "a node before the first Hub"},
      {"2:5020/100", host5020, "a hub is never its own uplink"},
      {"2:5020/1042", "2:5020/100 (Hub), " + host5020, "a node under a hub"},
      {"2:5020/200", host5020, "a second hub is not under the first"},
      {"2:5020/2001", "2:5020/200 (Hub), " + host5020, "a node under the second hub"},
      {"2:5030/1", "2:5030/0 (Host), " + region50, "after a new Host, not under the old hub"},
      {"2:60/9", "2:60/0 (Region), " + zone2, "the region ends at the next Region"},
      {"3:3/9", "3:3/0 (Zone)", "and at the next Zone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // This has to come before the lookup with []: that would insert an empty string for a missing
    // address, which would pass for "no uplink" and also spoil the count at the end.
    ASSERT_TRUE(uplinks.count(c.address)) << c.address;
    EXPECT_EQ(uplinks[c.address], c.uplink);
  }
  // The addresses in `structure` are all different, so equal sizes mean that each entry got a
  // block of its own, including those with no row above.
  EXPECT_EQ(uplinks.size(), addresses.size());
}

TEST(TrovoAddresses, ASegmentBeforeAnyZoneOrHostLine) {
  // With no Zone line the zone stays unknown throughout, and the first node has no net either. The
  // Region line at the end sets net 50 after net 5020.
  const std::vector<std::string> segment = {
      ",7,Loose_Node,Nowhere,Lou_Loose,1-000-000-0007,300,CM",
      "Host,5020,Moscow_Net,Moscow,Hank_Host,1-000-000-5020,300,CM",
      ",1042,Some_Station,Moscow,Ivan_Petrov,-Unpublished-,300,CM",
      "Region,50,Region_Fifty,Moscow,Reg_Coord,1-000-000-0050,300,CM",
  };
  const std::string list = list_of(segment);
  // A part that is not known is written as "?". A star matches it and a number never does, so
  // "2:5020/1042" ends with status 3 although that net and node are in the list.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> found;
    int status;
    const char* why;
  } cases[] = {
      {{"*:*/*"}, {"?:?/7", "?:5020/0", "?:5020/1042", "?:50/0"}, 0, "zone and net not set yet"},
      {{"*:5020/1042"}, {"?:5020/1042"}, 0, "a zone not set is matched by * alone"},
      {{"5020/1042"}, {"?:5020/1042"}, 0, "N/F stands for *:N/F"},
      {{"2:5020/1042"}, {}, 3, "not by a number"},
      {{"*:*/7"}, {"?:?/7"}, 0, "nor is a net not set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    RunResult result = run_on_nodelist(trovo_program, list, c.args);
    // Only the addresses are compared; the rest of each line is the list's own text.
    EXPECT_EQ(written_addresses(result.out), c.found);
    EXPECT_EQ(result.status, c.status);
  }
  // Its uplinks: a Host with no Region or Zone above it has none.
  RunResult full = run_on_nodelist(trovo_program, list, {"-F", "*:5020/1042"});
  // Region 50 is in the list but below this node, so it is not among the uplinks: only lines above
  // an entry count.
  EXPECT_EQ(full.out, crlf("?:5020/1042\n"
                           "  keyword   (node)\n"
                           "  system    Some Station\n"
                           "  place     Moscow\n"
                           "  sysop     Ivan Petrov\n"
                           "  phone     -Unpublished-\n"
                           "  speed     300\n"
                           "  flags     CM\n"
                           "  uplink    ?:5020/0 (Host)\n"));
}

TEST(TrovoAddresses, ARepeatedAddressIsNamedByItsFirstEntry) {
  // The two entries differ in name and in the IBN flag, so the output shows which of them was
  // taken, and a flag term can pick out the second alone.
  const std::string list = list_of({
      "Zone,2,Zone_Two,Zurich,Zed_Admin,1-000-000-0002,300,CM",
      "Host,5020,Moscow_Net,Moscow,Hank_Host,1-000-000-5020,300,CM",
      ",1042,First_Station,Moscow,Ivan_Petrov,-Unpublished-,300,CM",
      ",1042,Second_Station,Moscow,Ivan_Petrov,-Unpublished-,300,CM,IBN",
  });
  // An exact address gives one line, the first entry, although the list holds a second with the
  // same address.
  RunResult exact = run_on_nodelist(trovo_program, list, {"2:5020/1042"});
  EXPECT_EQ(exact.out,
            "2:5020/1042 ,1042,First_Station,Moscow,Ivan_Petrov,-Unpublished-,300,CM\r\n");
  EXPECT_EQ(exact.status, 0);
  // A pattern with a star has no such rule: each entry it covers is written, so the repeated
  // address appears twice.
  RunResult wildcard = run_on_nodelist(trovo_program, list, {"2:5020/*"});
  EXPECT_EQ(written_addresses(wildcard.out),
            (std::vector<std::string>{"2:5020/0", "2:5020/1042", "2:5020/1042"}));
  // The exact pattern names the first alone, even when another term rules
  // that one out.
  RunResult ruled_out = run_on_nodelist(trovo_program, list, {"2:5020/1042", "flag=IBN"});
  EXPECT_EQ(ruled_out.out, "");
  EXPECT_EQ(ruled_out.status, 3);
}

TEST(TrovoTerms, EachTermAndTheirCombination) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> found;
    const char* why;
  } cases[] = {
      {{"2:5020/1042"}, {"2:5020/1042"}, "an exact address"},
      {{"2:5020/1042", "2:22/1"},
       {"2:22/1", "2:5020/1042"},
       "patterns are alternatives, list order"},
      {{"2:5020/1042", "2:5020/*"},
       {"2:5020/0", "2:5020/3", "2:5020/100", "2:5020/1042", "2:5020/1043", "2:5020/200",
        "2:5020/2001"},
       "each entry once"},
      {{"2:5020"}, {"2:5020/0"}, "Z:N is the net's own entry"},
      {{"2:50"}, {"2:50/0"}, "or the region's"},
      {{"2:2"}, {"2:2/0"}, "or the zone's"},
      {{"5020/1042"}, {"2:5020/1042"}, "N/F in any zone"},
      {{"*:*/9"}, {"2:60/9", "3:3/9"}, "a node number in every net"},
      {{"3:*/*"}, {"3:3/0", "3:3/9", "3:3/10", "3:3/11", "3:3/12", "3:3/13"}, "a whole zone"},
      {{"02:5020/1042"}, {}, "numbers compared as text"},
      {{"2:5020/*", "flag=IBN"}, {"2:5020/0", "2:5020/1042"}, "a net's nodes with a flag"},
      {{"2:5020/*", "flag=CM"},
       {"2:5020/0", "2:5020/3", "2:5020/100", "2:5020/1042", "2:5020/200", "2:5020/2001"},
       "flag=CM does not match ICM"},
      {{"flag=ibn:H5020.EXAMPLE.NET"}, {"2:5020/0"}, "a whole flag, case aside"},
      {{"flag=IBN:24554"}, {}, "a whole flag is compared whole"},
      {{"ivan", "petrov"}, {"2:5020/1042", "2:5020/1043"}, "two words, in either order"},
      {{"sysop=ivan petrov"}, {"2:5020/1042"}, "a blank finds an underscore"},
      {{"SYSOP=IVAN_PETROV"}, {"2:5020/1042"}, "key and text in either case"},
      {{"name=station"}, {"2:5020/1042"}, "the system name"},
      {{"place=klin"}, {"2:5020/200", "2:5020/2001"}, "the place"},
      {{"phone=000-1-1"}, {"2:2/0"}, "the phone"},
      {{"text=-=Jolly"}, {"3:3/13"}, "text= finds what a plain argument cannot"},
      {{"text=Moscow,Ivan"}, {}, "a text never matches across a comma"},
      {{"Tver"}, {"2:50/7"}, "a plain text is looked for in the place too"},
      {{"Unpublished"}, {}, "but not in the phone"},
      {{"keyword=hub"}, {"2:5020/100", "2:5020/200"}, "hubs"},
      {{"keyword=ZONE"}, {"2:2/0", "3:3/0"}, "keywords count exactly: zone,12 is none"},
      {{"keyword=pvt"}, {"2:5020/1043"}, "Pvt"},
      {{"keyword=hold"}, {"3:3/9"}, "Hold"},
      {{"keyword=down"}, {"3:3/10"}, "Down"},
      {{"keyword=region"}, {"2:50/0", "2:60/0"}, "Regions"},
      {{"keyword=host", "2:*/*"}, {"2:22/0", "2:5020/0", "2:5030/0"}, "Hosts"},
      {{"keyword=node", "3:*/*"}, {"3:3/13"}, "an empty first field"},
      {{"2:5020/*", "keyword=node", "ivan"}, {"2:5020/1042"}, "every kind of term at once"},
  };
  for (const auto& c : cases) {
    std::string why = c.why;
    SCOPED_TRACE(why);
    RunResult result = run_on_nodelist(trovo_program, structure_list, c.args);
    EXPECT_EQ(written_addresses(result.out), c.found);
    // The status can be derived from the result here because no row mixes an exact address that is
    // found with one that is not. Such a mix gives 3 even though something was written.
    EXPECT_EQ(result.status, c.found.empty() ? 3 : 0);
  }
}

TEST(TrovoTerms, BadArgumentsGetTheUsageText) {
  // One bad argument is enough to refuse the whole command line, even beside a good address, as
  // the rows with -X and --Verify show.
  const struct {
    std::vector<std::string> args;
    const char* why;
  } cases[] = {
      {{}, "no argument"},
      {{"-Q", "-F"}, "options but no term"},
      {{"2:50*/*"}, "digits and * in one part"},
      {{"2:5020/"}, "no node"},
      {{"5020"}, "a number alone"},
      {{"2:5020/1042.*"}, "a point is digits"},
      {{"2:5020/1042@"}, "@ with no domain"},
      {{"1:2:3/4"}, "two colons"},
      {{"-X", "2:5020/1042"}, "an unknown option"},
      {{"-", "2:5020/1042"}, "a lone dash"},
      {{"-C", "2:5020/1042"}, "-C with no path"},
      {{"colour=red"}, "an unknown key"},
      {{"keyword=boss"}, "an unknown keyword"},
      {{"name="}, "an empty text"},
      {{""}, "an empty argument"},
      {{"2:5020/1042", "--Verify"}, "only the exact word is taken out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The list is the one that serves the good terms, so a refusal can only come from the
    // arguments.
    RunResult result = run_on_nodelist(trovo_program, structure_list, c.args);
    EXPECT_EQ(result.out, "");
    // There is neither an echo nor a trailer, so the usage text comes in place of a search. The
    // status is 1 and not the 3 of a search that finds nothing.
    EXPECT_EQ(result.err, banner + usage);
    EXPECT_EQ(result.status, 1);
  }
}

TEST(TrovoTerms, OptionsInAnyOrderAndTheLastCounts) {
  // The start of the output tells the three formats apart: a bare address with indented fields for
  // -F, a JSON object for -J, and address and line together when neither is given. Longer
  // spellings such as -json, -Jay and -quiet are accepted.
  const struct {
    std::vector<std::string> args;
    std::string starts;
    const char* why;
  } cases[] = {
      {{"2:2/5", "-json", "-f"}, "2:2/5\r\n  keyword   (node)\r\n", "-F after -J counts"},
      {{"-f", "-Jay", "2:2/5"}, "{\"address\":\"2:2/5\"", "-J after -F counts, in any case"},
      {{"-quiet", "2:2/5"}, "2:2/5 ,5,Admin_Node,", "-Q anywhere"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    RunResult result = run_on_nodelist(trovo_program, structure_list, c.args);
    // Only the beginning is compared, which is enough to recognise the format; the whole output is
    // printed if it does not fit.
    EXPECT_TRUE(result.out.starts_with(c.starts)) << result.out;
    EXPECT_EQ(result.status, 0);
  }
  // -Q takes away the echo of the terms but leaves the banner and the trailer.
  RunResult quiet = run_on_nodelist(trovo_program, structure_list, {"2:2/5", "-Q"});
  EXPECT_EQ(quiet.err, banner + trailer);
}

TEST(TrovoTerms, TheEchoShowsEachTermAsWritten) {
  // The literal with the control byte is split because a hex escape takes in every hex digit that
  // follows: "\x01b" would be the single character 0x1B, not 0x01 and a "b".
  const struct {
    std::vector<std::string> args;
    std::string echoed;
    const char* why;
  } cases[] = {
      {{"-F", "2:5020/*", "flag=IBN"}, "2:5020/* flag=IBN ", "options left out"},
      {{"sysop=ivan petrov", "2:5020/*"}, "\"sysop=ivan petrov\" 2:5020/* ", "a blank: quoted"},
      {{"name=a\x01"
        "b",
        "2:5020/*"},
       "name=a?b 2:5020/* ",
       "a control byte as ?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    RunResult result = run_on_nodelist(trovo_program, structure_list, c.args);
    // Some of these terms find nothing and some do, so only the part of standard error up to the
    // echo is compared.
    EXPECT_TRUE(result.err.starts_with(banner + echo(c.echoed))) << result.err;
  }
}

TEST(TrovoStatus, NotesAndStatusesAfterThePass) {
  // This is the exact output line for the entry, taken from `structure` so that the two cannot
  // drift apart.
  const std::string entry_1042 = "2:5020/1042 " + line_starting(structure, ",1042,") + "\r\n";
  // An exact address that is not found or is ruled out gives a note and status 3, even when
  // another one is found. Notes on points and domains only inform: 2:5020/1042.5 finds its boss
  // and ends with 0. For 2:5020/9999.1 both kinds appear, the missing entry first. Texts and
  // patterns with a star get no note but still give 3 when nothing matches.
  const struct {
    std::vector<std::string> args;
    std::string out;
    std::string notes;
    int status;
    const char* why;
  } cases[] = {
      {{"2:5020/1042"}, entry_1042, "", 0, "found"},
      {{"2:7777/1"}, "", "\n2:7777/1: no such entry in nodelist.001\n", 3, "no such entry"},
      {{"2:5020/9999"},
       "",
       "\n2:5020/9999: no such entry in nodelist.001; its net 2:5020 is listed\n",
       3,
       "the net is listed, not the node"},
      {{"2:5020/1042", "flag=ITN"},
       "",
       "\n2:5020/1042: listed in nodelist.001, but ruled out by another term\n",
       3,
       "ruled out"},
      {{"2:5020/1042", "2:5020/9999", "2:7777/1"},
       entry_1042,
       "\n2:5020/9999: no such entry in nodelist.001; its net 2:5020 is listed\n"
       "\n2:7777/1: no such entry in nodelist.001\n",
       3,
       "one found, two not: in the order given"},
      {{"2:5020/1042.5"},
       entry_1042,
       "\n2:5020/1042.5: points are not listed in the nodelist; looked up as its boss "
       "2:5020/1042\n",
       0,
       "a point: its boss"},
      {{"2:5020/1042@fidonet"},
       entry_1042,
       "\n2:5020/1042@fidonet: the domain is not matched; TROVO reads one network's list, "
       "nodelist.001\n",
       0,
       "a domain"},
      {{"2:5020/9999.1"},
       "",
       "\n2:5020/9999.1: no such entry in nodelist.001; its net 2:5020 is listed\n"
       "\n2:5020/9999.1: points are not listed in the nodelist; looked up as its boss "
       "2:5020/9999\n",
       3,
       "a point whose boss is not listed"},
      {{"nowhere"}, "", "", 3, "a text found nowhere: no note"},
      {{"2:9999/*"}, "", "", 3, "a pattern with * that finds nothing: no note"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    RunResult result = run_on_nodelist(trovo_program, structure_list, c.args);
    EXPECT_EQ(result.out, c.out);
    // The echo is rebuilt by putting a blank after each argument. That works because no argument
    // in the table is an option, which would be left out, or holds a blank, which would be quoted.
    std::string terms;
    for (const std::string& arg : c.args)
      terms += arg + " ";
    EXPECT_EQ(result.err, done_err(terms, c.notes));
    EXPECT_EQ(result.status, c.status);
  }
}

TEST(TrovoStatus, OneOutranksThree) {
  // No list at all, and a list whose check value fails, with nothing found.
  TempDir empty;
  // NL names an empty folder. The terms are accepted and echoed before the list turns out to be
  // missing, and no trailer follows.
  RunResult none = run_with_nl(trovo_program, empty.path(), {"2:7777/1"});
  EXPECT_EQ(none.err, banner + echo("2:7777/1 ") + crlf("\nNodelist not found!\n"));
  EXPECT_EQ(none.status, 1);
  // The first line of `structure` claims the value 00000, which is not the CRC of the lines below
  // it, so --verify fails on this list while the address is missing as well.
  RunResult mismatch = run_on_nodelist(trovo_program, structure_list, {"--verify", "2:7777/1"});
  // The value covers everything after the first line, so the body starts two characters past the
  // first "\r".
  const std::string body = structure_list.substr(structure_list.find("\r\n") + 2);
  const std::string contents =
      testing_support::check_value_text(testing_support::crc16_bitwise(body));
  // The note on the address comes first and the verdict last, with no trailer. The status is the 1
  // of the failed check, not the 3 of the missing address.
  EXPECT_EQ(mismatch.err, banner + echo("2:7777/1 ") +
                              crlf("\n2:7777/1: no such entry in nodelist.001\n"
                                   "\nnodelist.001: CRC mismatch (first line 00000, contents " +
                                   contents.substr(3) + ")!\n"));
  EXPECT_EQ(mismatch.status, 1);
}

TEST(TrovoLocation, FoundAsVarpoFindsIt) {
  TempDir dir;
  // This list is a decoy under the usual name in the same folder. If it were read, zone 21 would
  // not be found.
  write_file(dir.file("nodelist.200"), list_of({"Zone,1,Wrong_List,A,B,1-000-000-0001,300,CM"}));
  write_file(dir.file("fsxnet.123"), list_of({"Zone,21,Other_Net,A,B,1-000-000-0021,300,CM",
                                              ",100,Other_Hub,A,Bo_Other,1-000-000-0100,300,CM"}));
  // The third part of NL gives the name of the list, so fsxnet.123 is read. Node 100 stands right
  // under the Zone line, where the net has the number of the zone: hence 21:21/100.
  RunResult othernet =
      run_with_nl(trovo_program, dir.path() + ";" + dir.path() + ";fsxnet", {"21:21/100"});
  EXPECT_EQ(othernet.out, "21:21/100 ,100,Other_Hub,A,Bo_Other,1-000-000-0100,300,CM\r\n");
  EXPECT_EQ(othernet.status, 0);

  // The file holds the same text as NL did in the run above, this time ended by CR LF, which must
  // not become part of the list's name.
  write_file(dir.file("trovo.cfg"), dir.path() + ";" + dir.path() + ";fsxnet\r\n");
  RunOptions options;
  // The path follows -C directly, with no blank between. -F and -J stand on either side of the
  // address, and the later one decides, so JSON is expected.
  options.args = {"-C" + dir.file("trovo.cfg"), "-F", "21:21/100", "-J"};
  RunResult from_config = run_program(trovo_program, options);
  // Standard error is printed on failure, since a list that was not found would be reported there.
  EXPECT_TRUE(from_config.out.starts_with("{\"address\":\"21:21/100\"")) << from_config.err;
  EXPECT_EQ(from_config.status, 0);
}

}  // namespace
