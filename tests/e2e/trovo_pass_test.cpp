// TROVO's pass through the real program: the early stop for exact
// addresses and the whole list read for --verify, lines too long to be
// entries, and the rows every tool has (a full standard output, the
// verdict of --verify, a "*" that reaches the program as written).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/crc16_bitwise.h"
#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"
#include "tests/support/tool_texts.h"

using testing_support::check_value_text;
using testing_support::crc16_bitwise;
using testing_support::crlf;
using testing_support::run_on_nodelist;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::trovo_program;
using testing_support::write_file;
using testing_support::trovo::banner;
using testing_support::trovo::echo;
using testing_support::trovo::trailer;

namespace {

// This carries no line end and no check value. check_value_text() adds the value and the caller
// adds CR LF, so the same text can be given a right or a stale value.
const std::string first_line = ";A Test nodelist for Friday, January 2, 2026 -- Day number 002";
const std::string head = "Zone,2,Zone_Two,Zurich,Zed_Admin,1-000-000-0002,300,CM\r\n"
                         "Host,5020,Moscow_Net,Moscow,Hank_Host,1-000-000-5020,300,CM\r\n"
                         ",1042,Some_Station,Moscow,Ivan_Petrov,-Unpublished-,300,CM\r\n";
const std::string tail = ",1043,Later_Station,Moscow,Lev_Later,-Unpublished-,300,CM\r\n";

// A list whose first line carries the value of `body`.
std::string with_value(const std::string& body) {
  // The CRC covers only what follows the CR LF of the first line. The first line can therefore
  // hold the value without changing it.
  return first_line + check_value_text(crc16_bitwise(body)) + "\r\n" + body;
}

// The count includes the ",9," in front but not the CR LF: long_line(65537) is 3 + 65534
// characters, one over the limit. A count below 3 would wrap around in the unsigned subtraction
// and the string could not be built.
std::string long_line(std::size_t characters) {
  return ",9," + std::string(characters - 3, 'x') + "\r\n";
}

TEST(TrovoPass, EarlyStopForExactAddressesAndTheRestReadForVerify) {
  // The value is that of the list before a line too long for an entry came
  // in after 2:5020/1042: a run that read on would say so in a note.
  const std::string good = head + tail;
  // The value is taken over `good`, while the body also holds the long line, so only a run that
  // reads to the end can see that they differ.
  const std::string damaged =
      first_line + check_value_text(crc16_bitwise(good)) + "\r\n" + head + long_line(70000) + tail;
  const std::string found =
      "2:5020/1042 ,1042,Some_Station,Moscow,Ivan_Petrov,-Unpublished-,300,CM\r\n";

  RunResult stopped = run_on_nodelist(trovo_program, damaged, {"2:5020/1042"});
  EXPECT_EQ(stopped.out, found);
  EXPECT_EQ(stopped.err, banner + echo("2:5020/1042 ") + trailer);
  EXPECT_EQ(stopped.status, 0);

  RunResult verified = run_on_nodelist(trovo_program, damaged, {"--verify", "2:5020/1042"});
  EXPECT_EQ(verified.out, found);
  // The expected CRC is computed from the bytes really in the list, starting two characters past
  // the first "\r", which is just after the first line.
  const std::string contents =
      check_value_text(crc16_bitwise(damaged.substr(damaged.find("\r\n") + 2)));
  // A mismatch line ends the output in place of the trailer. The long line gets no note here
  // although its bytes count in the CRC. substr(3) drops the three characters that come before the
  // digits in check_value_text().
  EXPECT_EQ(verified.err, banner + echo("2:5020/1042 ") +
                              crlf("\nnodelist.001: CRC mismatch (first line " +
                                   check_value_text(crc16_bitwise(good)).substr(3) + ", contents " +
                                   contents.substr(3) + ")!\n"));
  EXPECT_EQ(verified.status, 1);

  // A pattern with * reads the whole list, and meets the long line.
  RunResult whole = run_on_nodelist(trovo_program, damaged, {"2:5020/*"});
  // The long line is number 5: first_line, the three lines of `head`, then it. Without --verify
  // the stale value goes unmentioned, and the trailer is written as usual.
  EXPECT_EQ(whole.err,
            banner + echo("2:5020/* ") +
                crlf("\nline 5 of nodelist.001 is longer than 65536 characters: no entry\n") +
                trailer);
  // So does another term beside an exact address.
  RunResult with_text = run_on_nodelist(trovo_program, damaged, {"2:5020/1042", "ivan"});
  // A text can match entries further down, so the first match of the address cannot end the pass.
  // The search is for part of the note only, as the echo is not what is checked here.
  EXPECT_NE(with_text.err.find("line 5 of"), std::string::npos);
  // A line that is too long is only noted; it does not change the exit status of a run that found
  // its address.
  EXPECT_EQ(with_text.status, 0);
}

TEST(TrovoPass, VerifyVerdictBeforeTheTrailer) {
  const std::string good = with_value(head + tail);
  const std::string value = check_value_text(crc16_bitwise(head + tail)).substr(3);
  // Each row gives the whole of standard error, so the place of the verdict is checked too: after
  // any note and before the trailer. A good value leaves the status to the search, 0 when found
  // and 3 when not.
  const struct {
    std::vector<std::string> args;
    std::string err;
    int status;
    const char* why;
  } cases[] = {
      {{"--verify", "2:5020/1043"},
       banner + echo("2:5020/1043 ") + crlf("\nnodelist.001: CRC " + value + " ok\n") + trailer,
       0,
       "found, ok"},
      {{"--verify", "-Q", "2:5020/1043"}, banner + trailer, 0, "-Q leaves the ok line out"},
      {{"--verify", "2:5020/7"},
       banner + echo("2:5020/7 ") +
           crlf("\n2:5020/7: no such entry in nodelist.001; its net 2:5020 is listed\n") +
           crlf("\nnodelist.001: CRC " + value + " ok\n") + trailer,
       3,
       "not found: the note, the verdict, the trailer, status 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    RunResult result = run_on_nodelist(trovo_program, good, c.args);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

TEST(TrovoPass, ALineOverTheLimitIsNoEntryAndTheEntriesAfterItAreFound) {
  // Both sides of the limit are covered: ",7," with 65533 letters is exactly 65536 characters and
  // still an entry, while 65537 is not. The last line has no line end and must be found all the
  // same.
  const std::string list = head + ",7," + std::string(65536 - 3, 'a') + "\r\n" + long_line(65537) +
                           ",8,After_Long\r\n" + long_line(200000) + ",10,Last_Entry";
  RunResult result = run_on_nodelist(trovo_program, list, {"2:5020/*"});
  // There is no 2:5020/9 here, since both long lines begin with ",9,". Node 7 is expected in full,
  // with no character cut off.
  const std::vector<std::string> expected_lines = {
      "2:5020/0 Host,5020,Moscow_Net,Moscow,Hank_Host,1-000-000-5020,300,CM",
      "2:5020/1042 ,1042,Some_Station,Moscow,Ivan_Petrov,-Unpublished-,300,CM",
      "2:5020/7 ,7," + std::string(65536 - 3, 'a'),
      "2:5020/8 ,8,After_Long",
      "2:5020/10 ,10,Last_Entry",
  };
  // Every line written ends in CR LF, also the last one, which has no line end in the list itself.
  std::string expected;
  for (const std::string& line : expected_lines)
    expected += line + "\r\n";
  // The strings are compared inside EXPECT_TRUE so that a failure prints a size and not tens of
  // thousands of letters.
  EXPECT_TRUE(result.out == expected) << result.out.size() << " bytes";
  EXPECT_EQ(result.err,
            banner + echo("2:5020/* ") +
                crlf("\nline 5 of nodelist.001 is longer than 65536 characters: no entry\n"
                     "\nline 7 of nodelist.001 is longer than 65536 characters: no entry\n") +
                trailer);
  EXPECT_EQ(result.status, 0);
}

TEST(TrovoPass, AHeaderOverTheLimitStillPlacesTheLinesBelowIt) {
  // The Host line of net 5021 is no entry, but the node below it is of net
  // 5021, not 5020; a Hub line over the limit the same.
  const std::string list = head + "Host,5021," + std::string(70000, 'h') + "\r\n" +
                           ",1,Net_Node,P,S,0,300,CM\r\n" + "Hub,100," + std::string(70000, 'u') +
                           "\r\n" + ",2,Hub_Node,P,S,0,300,CM\r\n";
  // The pattern also covers 2:5021/0 and 2:5021/100, yet neither gets a block, because their lines
  // are no entries.
  RunResult result = run_on_nodelist(trovo_program, list, {"-Q", "-Full", "2:5021/*"});
  // The two long lines still appear as uplinks, with the numbers 5021 and 100 read from their
  // beginnings. An empty line stands between blocks but not after the last, and underscores are
  // shown as blanks.
  EXPECT_EQ(result.out, crlf("2:5021/1\n"
                             "  keyword   (node)\n"
                             "  system    Net Node\n"
                             "  place     P\n"
                             "  sysop     S\n"
                             "  phone     0\n"
                             "  speed     300\n"
                             "  flags     CM\n"
                             "  uplink    2:5021/0 (Host), 2:2/0 (Zone)\n"
                             "\n"
                             "2:5021/2\n"
                             "  keyword   (node)\n"
                             "  system    Hub Node\n"
                             "  place     P\n"
                             "  sysop     S\n"
                             "  phone     0\n"
                             "  speed     300\n"
                             "  flags     CM\n"
                             "  uplink    2:5021/100 (Hub), 2:5021/0 (Host), 2:2/0 (Zone)\n"));
  EXPECT_EQ(result.err,
            banner +
                crlf("\nline 4 of nodelist.001 is longer than 65536 characters: no entry\n"
                     "\nline 6 of nodelist.001 is longer than 65536 characters: no entry\n") +
                trailer);
  EXPECT_EQ(result.status, 0);
}

TEST(TrovoPass, LongLinesInPiecesKeepTheirAddressAndLineNumbers) {
  // A line of 1500 characters comes in pieces; the lines behind it keep
  // their place, whether the pieces end in CR LF or LF alone.
  for (const char* end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    // The first literal is made a std::string because two character pointers cannot be added.
    // long_line() brings its own CR LF, so in the LF round the list has mixed line ends.
    const std::string list = std::string("Zone,2,Z,P,S,1-000-000-0002,300,CM") + end + ",1," +
                             std::string(1500, 'b') + end + ",2,Name_Two" + end + long_line(70000) +
                             ",3,Name_Three" + end;
    RunResult result = run_on_nodelist(trovo_program, list, {"-Q", "2:2/*"});
    // The output has CR LF in both rounds, whatever the list uses, and the 1500 letters come out
    // as one line.
    EXPECT_EQ(result.out, "2:2/0 Zone,2,Z,P,S,1-000-000-0002,300,CM\r\n2:2/1 ,1," +
                              std::string(1500, 'b') +
                              "\r\n2:2/2 ,2,Name_Two\r\n2:2/3 ,3,Name_Three\r\n");
    // The long line is number 4 only if the line of 1500 characters was counted once and not once
    // for each piece.
    EXPECT_EQ(result.err,
              banner +
                  crlf("\nline 4 of nodelist.001 is longer than 65536 characters: no entry\n") +
                  trailer);
  }
}

TEST(TrovoPass, AFullStandardOutputIsAnError) {
  TempDir dir;
  write_file(dir.file("nodelist.001"), head + tail);
  RunOptions options;
  options.args = {"2:5020/1042"};
  options.env = {{"NL", dir.path()}};
  // On Linux, every write to this device fails as if the disk were full, so the error comes from
  // writing the one entry that is found.
  options.stdout_path = "/dev/full";
  RunResult result = run_program(trovo_program, options);
  EXPECT_EQ(result.err, banner + echo("2:5020/1042 ") + crlf("\nerror writing standard output!\n"));
  EXPECT_EQ(result.status, 1);
  // Status 1 outranks 3, and nothing written is no write error.
  options.args = {"2:5020/7"};
  // `options` still sends standard output to the full device. The address is not listed, so no
  // byte is written and the status stays that of a failed search.
  RunResult nothing = run_program(trovo_program, options);
  EXPECT_EQ(nothing.status, 3);
}

TEST(TrovoPass, AStarReachesTheProgramAsWritten) {
  // In a folder where "5020/*" names a file: no runtime expands it first.
  TempDir dir;
  write_file(dir.file("nodelist.001"), head + tail);
  std::filesystem::create_directory(dir.file("5020"));
  // If the argument were expanded it would become "5020/1042", an exact address with a single
  // entry. The three entries expected below, the Host among them, show that the star arrived.
  write_file(dir.file("5020/1042"), "");
  RunOptions options;
  options.args = {"-Q", "5020/*"};
  // The run sets no NL; the list lies in the working directory, which is also where an expansion
  // would look for matches.
  options.cwd = dir.path();
  RunResult result = run_program(trovo_program, options);
  EXPECT_EQ(result.out,
            "2:5020/0 Host,5020,Moscow_Net,Moscow,Hank_Host,1-000-000-5020,300,CM\r\n"
            "2:5020/1042 ,1042,Some_Station,Moscow,Ivan_Petrov,-Unpublished-,300,CM\r\n"
            "2:5020/1043 ,1043,Later_Station,Moscow,Lev_Later,-Unpublished-,300,CM\r\n");
  EXPECT_EQ(result.status, 0);
}

}  // namespace
