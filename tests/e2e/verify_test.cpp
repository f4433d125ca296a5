// --verify, --help and --version through the real programs: the verdict on
// the nodelist's check value in each tool, and the rule that takes these
// words out of the arguments.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/tool_texts.h"

using testing_support::crlf;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::write_file;

namespace krune = testing_support::krune;
namespace selde = testing_support::selde;
namespace trovo = testing_support::trovo;
namespace varpo = testing_support::varpo;

namespace {

// Lines are held without line ends, so nodelist() can join the same contents with CR LF or with LF
// alone. The zones matter to the selector cases: "+2:" covers Zone 2 and "+3:" Zone 3, and the
// line that gets damaged is the last one of Zone 3.
const std::vector<std::string> body = {
    "Zone,2,Zone_Two,Elsewhere,Flo_Finn,000-0005,9600,CM",
    "Region,20,Region_20,Elsewhere,Hal_Hart,000-0006,9600,",
    ";S a comment inside Region 20",
    "Host,333,Net_333,Elsewhere,Jo_Jank,000-0008,9600,",
    ",1,Node_333_1,Elsewhere,Lu_Lamb,000-0010,9600,",
    "Zone,3,Zone_Three,Faraway,Uma_Urn,000-0018,9600,CM",
    "Region,30,Region_30,Faraway,Xia_Xu,000-0021,9600,",
    ",1,Node_R30,Faraway,Yul_York,000-0022,9600,",
};

// Its contents sum to 915 (binascii.crc_hqx over the lines after the first,
// CR LF each); with Yul_Yorq in the last line, to 61504.
std::string nodelist(const std::string& value, const char* line_end = "\r\n",
                     const std::string& last_sysop = "Yul_York") {
  // The value goes in exactly as given, with its own separator, right after "002". This line is
  // outside the sum, so changing the value leaves the contents at 915.
  std::string text =
      ";A Test nodelist for Friday, January 2, 2026 -- Day number 002" + value + line_end;
  // Taken by copy, since the replacement below edits the line and body is shared by every call.
  for (std::string line : body) {
    // The 8 is the length of "Yul_York". "Yul_Yorq" is as long, so the damaged list differs from
    // the good one in a single byte, k to q.
    if (line.find("Yul_York") != std::string::npos)
      line.replace(line.find("Yul_York"), 8, last_sysop);
    text += line + line_end;
  }
  // The closing Ctrl-Z marks the end of the list. Text appended to the result therefore lies after
  // the end, which the Ctrl-Z cases rely on.
  return text + "\x1a";
}

// Built at start-up from body, so it has to stay below body: constants in one source file are
// initialized in the order of their definitions.
const std::string good = nodelist(" : 00915");
// The first line still claims 00915 while the contents now sum to 61504, the two numbers
// mismatch() spells out.
const std::string damaged = nodelist(" : 00915", "\r\n", "Yul_Yorq");
// The digits are right but a blank follows them. The cases expect this to count as a first line
// without a value, not as a match.
const std::string no_value = nodelist(" : 00915 ");

std::string ok(const std::string& name) { return crlf("\n" + name + ": CRC 00915 ok\n"); }
// Both numbers are fixed, so this text fits the damaged list alone. Another damaged list would
// need its own contents sum here.
std::string mismatch(const std::string& name) {
  return crlf("\n" + name + ": CRC mismatch (first line 00915, contents 61504)!\n");
}
std::string no_crc(const std::string& name) {
  return crlf("\n" + name + ": no CRC in its first line!\n");
}

// Works on its own copy, so the case's arguments stay whole. std::erase drops each element equal
// to the word, wherever it stands, and keeps the order of the rest.
std::vector<std::string> without_verify(std::vector<std::string> args) {
  std::erase(args, "--verify");
  return args;
}

struct Case {
  const char* why;
  std::vector<std::string> args;
  // The whole nodelist text, fed to standard input or written as nodelist.002, depending on the
  // tool.
  std::string list;
  // All of standard error, banner included, compared byte for byte.
  std::string err;
  // Expected of the run with --verify. The run without it must give 0 in each case, even for a
  // damaged list.
  int status;
};

// Every case's standard output must be that of the same run without
// --verify: the product is written as usual, whatever the verdict.
void expect_cases(const std::string& program, const std::vector<Case>& cases, bool list_on_stdin) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A new directory for each case, so that no list from an earlier case can be found through NL.
    TempDir dir;
    RunOptions options;
    options.args = c.args;
    if (list_on_stdin) {
      options.input = c.list;
    } else {
      // The file name has to agree with the name the VARPO and KRUNE tests pass to ok(),
      // mismatch() and no_crc(), since the verdict line shows it.
      write_file(dir.file("nodelist.002"), c.list);
      options.env = {{"NL", dir.path()}};
    }
    RunResult result = run_program(program, options);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
    // Only the arguments change. Input and environment stay as they were, so a difference in
    // output can come from --verify alone.
    options.args = without_verify(c.args);
    RunResult plain = run_program(program, options);
    EXPECT_EQ(result.out, plain.out);
    // Without --verify the check value is not judged: the damaged list and the one without a value
    // succeed here too.
    EXPECT_EQ(plain.status, 0);
  }
}

// A good verdict is followed by the trailer and status 0, a bad one ends standard error with
// status 1. -Q silences the ok line but not a mismatch. The LF-only list still gives 00915, so
// line ends count as CR LF in the sum whatever the input holds. Empty input is reported like a
// first line without a value.
TEST(Verify, Selde) {
  const std::string name = "standard input";
  expect_cases(
      SELDE_PATH,
      {
          {"ok", {"-S", "--verify"}, good, selde::banner + ok(name) + selde::trailer, 0},
          {"ok, LF only",
           {"--verify", "-A"},
           nodelist(" : 00915", "\n"),
           selde::banner + ok(name) + selde::trailer,
           0},
          {"-Q leaves the ok line out",
           {"-S", "-Q", "--verify"},
           good,
           selde::banner + selde::trailer,
           0},
          {"mismatch", {"-S", "--verify"}, damaged, selde::banner + mismatch(name), 1},
          {"mismatch with -Q",
           {"-Q", "-Z", "--verify"},
           damaged,
           selde::banner + mismatch(name),
           1},
          {"no value", {"-S", "--verify"}, no_value, selde::banner + no_crc(name), 1},
          {"no first line at all", {"-S", "--verify"}, "", selde::banner + no_crc(name), 1},
      },
      true);
}

// The list is found through NL, so the verdict names the file and not standard input.
TEST(Verify, Varpo) {
  const std::string name = "nodelist.002";
  expect_cases(VARPO_PATH,
               {
                   {"ok", {"--verify"}, good, varpo::banner + ok(name) + varpo::trailer, 0},
                   {"-Q leaves the ok line out",
                    {"--verify", "-Q"},
                    good,
                    varpo::banner + varpo::trailer,
                    0},
                   {"mismatch", {"--verify"}, damaged, varpo::banner + mismatch(name), 1},
                   {"no value", {"--verify"}, no_value, varpo::banner + no_crc(name), 1},
               },
               false);
}

// The echo of the selectors comes before the verdict, and -Q drops both. In the single-selector
// mismatch the damaged byte is in Zone 3, after all that "+2:" selects: a run that stopped reading
// at the end of Zone 2 would never see it.
TEST(Verify, Krune) {
  const std::string name = "nodelist.002";
  const std::string echo = crlf("\nLooking for +2: ...\n");
  const std::string echo_both = crlf("\nLooking for +2: +3: ...\n");
  expect_cases(
      KRUNE_PATH,
      {
          {"ok",
           {"--verify", "+2:", "+3:"},
           good,
           krune::banner + echo_both + ok(name) + krune::trailer,
           0},
          {"-Q leaves the echo and the ok line out",
           {"-Q", "+2:", "--verify"},
           good,
           krune::banner + krune::trailer,
           0},
          {"mismatch",
           {"+2:", "+3:", "--verify"},
           damaged,
           krune::banner + echo_both + mismatch(name),
           1},
          {"a single selector and a mismatch after its area: read to the end",
           {"+2:", "--verify"},
           damaged,
           krune::banner + echo + mismatch(name),
           1},
          {"no value", {"+2:", "--verify"}, no_value, krune::banner + echo + no_crc(name), 1},
      },
      false);
}

// What follows a list's Ctrl-Z is no part of it: a sum that read on would
// not match.
const std::string after_ctrl_z = "Zone,9,Zone_Nine,Nowhere,Al_Ames,000-0030,9600,\r\n";

// SELDE's standard input as a file, which is summed beside the count, as a
// file its caller has read into first, and as a pipe, which the count's own
// reads sum.
TEST(Verify, SeldeOnAFileAndOnAPipe) {
  const std::string name = "standard input";
  const std::string lead = ";A caller's own line, read before SELDE starts\r\n";
  // Converted once because the offset field is a signed long, while size() is unsigned.
  const auto lead_size = static_cast<long>(lead.size());
  struct Row {
    const char* why;
    std::string input;
    // True feeds the input through a pipe, false as a file.
    bool pipe;
    // Where the file already stands when SELDE starts. With lead_size, the first byte SELDE should
    // read is the first of the nodelist. Going back to the start would make the caller's line the
    // first line, and that one has no check value.
    long offset;
    std::string err_rest;  // after the banner
    int status;
  };
  const Row rows[] = {
      {"file, ok", good, false, 0, ok(name) + selde::trailer, 0},
      {"file, mismatch", damaged, false, 0, mismatch(name), 1},
      {"pipe, ok", good, true, 0, ok(name) + selde::trailer, 0},
      {"pipe, mismatch", damaged, true, 0, mismatch(name), 1},
      {"pipe, no value", no_value, true, 0, no_crc(name), 1},
      {"file read into: the list begins where it stands", lead + good, false, lead_size,
       ok(name) + selde::trailer, 0},
      {"file read into, mismatch", lead + damaged, false, lead_size, mismatch(name), 1},
      {"file, text after the Ctrl-Z", good + after_ctrl_z, false, 0, ok(name) + selde::trailer, 0},
      {"pipe, text after the Ctrl-Z", good + after_ctrl_z, true, 0, ok(name) + selde::trailer, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    RunOptions options;
    options.args = {"-A", "--verify"};
    options.input = row.input;
    options.input_through_pipe = row.pipe;
    options.input_offset = row.offset;
    RunResult result = run_program(SELDE_PATH, options);
    EXPECT_EQ(result.err, selde::banner + row.err_rest);
    EXPECT_EQ(result.status, row.status);
    // Pipe and offset are kept, so the run without --verify reads the same bytes in the same way.
    options.args = {"-A"};
    RunResult plain = run_program(SELDE_PATH, options);
    EXPECT_EQ(result.out, plain.out);
  }
}

// Both KRUNE rows need the sum to end at the Ctrl-Z, with one selector and with two. Under -Q no
// ok line is shown, so there the good verdict appears as the trailer and status 0 without a
// mismatch text.
TEST(Verify, VarpoAndKruneStopAtTheCtrlZ) {
  const std::string name = "nodelist.002";
  expect_cases(
      VARPO_PATH,
      {{"ok", {"--verify"}, good + after_ctrl_z, varpo::banner + ok(name) + varpo::trailer, 0}},
      false);
  expect_cases(KRUNE_PATH,
               {{"a single selector",
                 {"--verify", "+2:"},
                 good + after_ctrl_z,
                 krune::banner + crlf("\nLooking for +2: ...\n") + ok(name) + krune::trailer,
                 0},
                {"two selectors: no early stop",
                 {"-Q", "--verify", "+2:", "+9:"},
                 good + after_ctrl_z,
                 krune::banner + krune::trailer,
                 0}},
               false);
}

// The first line of each tool's help text, and the end of every one.
std::string help_start(const char* tool) { return std::string("usage: ") + tool + " "; }
const std::string help_end = crlf("silently (SIGPIPE).\n");

TEST(Verify, HelpVersionAndVerifyAreExactWordsTakenOut) {
  TempDir dir;
  write_file(dir.file("nodelist.002"), good);
  write_file(dir.file("words.sel"), "--help\n--version\n+2:\n");
  // A marker, not expected output: rows with it have the start, end and line ends of the help text
  // checked instead of the full text.
  const std::string help = "(help)";
  struct Row {
    const char* why;
    const char* program;
    std::vector<std::string> args;
    std::string banner;
    std::string out;       // "(help)" for the tool's help text; empty: not looked at
    std::string err_rest;  // after the banner
    int status;
  };
  // The rows fall into three groups: --help and --version win over whatever else is given,
  // --verify is removed before arguments are counted, and near misses such as "--Help" or words
  // inside a selector file are ordinary text.
  const Row rows[] = {
      {"--version", KRUNE_PATH, {"--version"}, krune::banner, krune::version, "", 0},
      {"--version of SELDE", SELDE_PATH, {"--version"}, selde::banner, selde::version, "", 0},
      {"--version of VARPO", VARPO_PATH, {"--version"}, varpo::banner, varpo::version, "", 0},
      {"--help", KRUNE_PATH, {"--help"}, krune::banner, help, "", 0},
      {"--help of SELDE", SELDE_PATH, {"--help"}, selde::banner, help, "", 0},
      {"--help of VARPO", VARPO_PATH, {"--help"}, varpo::banner, help, "", 0},
      {"--version of TROVO", TROVO_PATH, {"--version"}, trovo::banner, trovo::version, "", 0},
      {"--help of TROVO", TROVO_PATH, {"--help"}, trovo::banner, help, "", 0},
      {"and over TROVO's terms, before any is looked at",
       TROVO_PATH,
       {"2:50*/*", "--help", "-Q"},
       trovo::banner,
       help,
       "",
       0},
      {"--verify alone is no term of TROVO",
       TROVO_PATH,
       {"--verify"},
       trovo::banner,
       "",
       trovo::usage,
       1},
      {"--help wins over --version",
       SELDE_PATH,
       {"--version", "--help"},
       selde::banner,
       help,
       "",
       0},
      {"both win over bad arguments",
       SELDE_PATH,
       {"-x", "-y", "-z", "--version"},
       selde::banner,
       selde::version,
       "",
       0},
      {"and over a count VARPO does not take",
       VARPO_PATH,
       {"-Q", "-Cx", "--help"},
       varpo::banner,
       help,
       "",
       0},
      {"and over KRUNE's selectors",
       KRUNE_PATH,
       {"+2:", "--version", "-Q"},
       krune::banner,
       krune::version,
       "",
       0},
      {"--verify is not counted among SELDE's two",
       SELDE_PATH,
       {"-S", "--verify", "-Q"},
       selde::banner,
       "",
       selde::trailer,
       0},
      {"the rest is counted",
       SELDE_PATH,
       {"-S", "-Q", "--verify", "-A"},
       selde::banner,
       "",
       selde::usage,
       1},
      {"nor is it VARPO's one",
       VARPO_PATH,
       {"-Q", "--verify"},
       varpo::banner,
       "",
       varpo::trailer,
       0},
      {"--verify alone is no selector",
       KRUNE_PATH,
       {"--verify"},
       krune::banner,
       "",
       krune::usage,
       1},
      {"--Help is an exclude like any other",
       KRUNE_PATH,
       {"-Q", "--Help"},
       krune::banner,
       "",
       krune::trailer,
       0},
      {"--helpx too",
       KRUNE_PATH,
       {"--helpx"},
       krune::banner,
       "",
       crlf("\nLooking for --helpx ...\n") + krune::trailer,
       0},
      {"--Version is a bad option of SELDE",
       SELDE_PATH,
       {"-S", "--Version"},
       selde::banner,
       "",
       selde::usage,
       1},
      {"a selector file's lines are never these words",
       KRUNE_PATH,
       {"@" + dir.file("words.sel")},
       krune::banner,
       "",
       crlf("\nLooking for --help --version +2: ...\n") + krune::trailer,
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    RunOptions options;
    options.args = row.args;
    // Each run gets the list both through NL and on standard input, so one loop serves the tools
    // that look for a file and SELDE, which reads its input.
    options.env = {{"NL", dir.path()}};
    options.input = good;
    RunResult result = run_program(row.program, options);
    EXPECT_EQ(result.status, row.status);
    // After --help and --version no trailer: their text is the product.
    EXPECT_EQ(result.err, row.banner + row.err_rest);
    if (row.out == help) {
      // The tool's name, as its banner's title begins.
      std::string tool = row.banner.substr(2, 5);
      EXPECT_TRUE(result.out.starts_with(help_start(tool.c_str()))) << result.out;
      EXPECT_TRUE(result.out.ends_with(help_end)) << result.out;
      std::string lines = result.out;
      // Removing every CR and letting crlf() put one before each LF rebuilds the text only if it
      // was right already. A bare LF, as in "a\nb\r\n", would come back as "a\r\nb\r\n" and
      // differ.
      std::erase(lines, '\r');
      EXPECT_EQ(result.out, crlf(lines)) << "every line ends in CR LF";
    } else if (!row.out.empty() || row.status != 0) {
      EXPECT_EQ(result.out, row.out);
    }
  }
}

}  // namespace
