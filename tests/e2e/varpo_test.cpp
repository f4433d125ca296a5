// VARPO through the real program: where it finds its nodelist, what it
// writes for each kind of line, and its command line.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
using testing_support::varpo_program;
using testing_support::write_file;
using testing_support::varpo::banner;
using testing_support::varpo::trailer;
using testing_support::varpo::usage;

namespace {

// Runs VARPO on nodelists made for each test and compares its output, its messages and its exit
// status. To settle which file is read, most candidates carry their own name in the sysop field,
// which VARPO passes on, so the output names the chosen file. Further tests fix what becomes of
// each kind of line, which arguments are taken and what a full disk does. A good run ends with the
// trailer and status 0; a failed one has status 1 and an error or usage text in the trailer's
// place.
const std::string not_found = crlf("\nNodelist not found!\n");

// A nodelist whose one entry names its file, so the output tells which file
// was read.
void put_nodelist(const TempDir& dir, const std::string& name) {
  // The name sits in the fifth field, since the third and fourth come out as dashes and those
  // after the sysop come out empty.
  write_file(dir.file(name), ",1,System,Place," + name + ",1-2-3,9600,CM\r\n");
}
std::string reduced_from(const std::string& name) { return crlf(",1,-,-," + name + ",,,\n"); }

// `text` with every "@" replaced by `dir`.
std::string expand(std::string text, const std::string& dir) {
  // `dir` must hold no "@" itself: the search starts at the front again after each replacement.
  for (std::size_t at; (at = text.find('@')) != std::string::npos;)
    text.replace(at, 1, dir);
  return text;
}

void expect_read(const RunResult& result, const std::string& name) {
  EXPECT_EQ(result.out, reduced_from(name));
  EXPECT_EQ(result.err, banner + trailer);
  EXPECT_EQ(result.status, 0);
}

void expect_not_found(const RunResult& result) {
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, banner + not_found);
  EXPECT_EQ(result.status, 1);
}

TEST(VarpoLocation, ChoosesTheNewestNodelist) {
  const struct {
    std::vector<std::string> files;
    std::vector<std::string> dirs;
    const char* nl;      // "@" stands for the directory
    const char* chosen;  // nullptr: "Nodelist not found!"
    const char* why;
  } cases[] = {
      {{"nodelist.123", "nodelist.045"}, {}, "@", "nodelist.123", "highest extension"},
      {{"nodelist.123"}, {}, "@/", "nodelist.123", "NL with its closing separator"},
      {{"nodelist.123"}, {}, "@;/srv/nodediff", "nodelist.123", "second part not used"},
      {{"nodelist.123"}, {}, ";@", "nodelist.123", "leading semicolon passed over"},
      {{"nodelist.200", "nodex.123"},
       {},
       "@;/srv/nd;NODEX",
       "nodex.123",
       "third part is the base name, any case"},
      {{"nodelist.200", "nodex.123"},
       {},
       "@;/srv/nd;nodex;nodediff",
       "nodex.123",
       "fourth part not read"},
      {{"nodelist.200", "nodex.123"},
       {},
       "@;;NODEX",
       "nodelist.200",
       "two semicolons are one separator: NODEX is the second part"},
      {{"nodelistx.123"}, {}, "@;/srv/nd;nodelistx", nullptr, "a base of nine finds nothing"},
      {{"nodelist.365", "nodelist.99"}, {}, "@", "nodelist.99", "text: 9 over 3"},
      {{"nodelist.123", "nodelist.1AB"}, {}, "@", "nodelist.1AB", "text: A over 2"},
      {{"nodelist.ZIP", "nodelist.A23", "nodelist", "nodelist.007"},
       {},
       "@",
       "nodelist.007",
       "ZIP, A23 and a bare nodelist never chosen"},
      {{"nodelist.ZIP", "nodelist.A23", "nodelist"}, {}, "@", nullptr, "nothing else"},
      {{"nodelist.000"}, {}, "@", nullptr, "000 only"},
      {{}, {}, "@", nullptr, "empty directory"},
      {{"nodelist.123"}, {}, "@/missing", nullptr, "no such directory"},
      {{"nodelist.100"}, {"nodelist.200"}, "@", "nodelist.100", "a subdirectory is not listed"},
      {{"NODELIST.365", "nodelist.364"}, {}, "@", "NODELIST.365", "upper case found and opened"},
      {{"nodelist.365.gz", "nodelist.365~", "nodelist.364"},
       {},
       "@",
       "nodelist.364",
       "no second dot, no four-letter extension"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    for (const auto& name : c.files)
      put_nodelist(dir, name);
    // Directories with a nodelist's name: nodelist.200 would win over nodelist.100 if they
    // counted.
    for (const auto& name : c.dirs)
      std::filesystem::create_directory(dir.file(name));
    auto result = run_with_nl(varpo_program, expand(c.nl, dir.path()));
    if (c.chosen)
      expect_read(result, c.chosen);
    else
      expect_not_found(result);
  }
}

// The names are ordered so that a wrong choice would show: .500 leads to a directory and .400 to
// nothing, both higher than .300, whose target is a real list. VARPO has to pass over those two
// and still prefer the link to the plain nodelist.100.
TEST(VarpoLocation, SymbolicLinkCountsAsWhatItPointsTo) {
  TempDir dir;
  put_nodelist(dir, "nodelist.100");
  write_file(dir.file("list"), ",1,S,P,through the link,p,s,f\n");
  // Only this first link reports through an error code, so that a host which refuses links skips
  // the test. The later calls throw on failure.
  std::error_code error;
  std::filesystem::create_symlink("list", dir.file("nodelist.300"), error);
  if (error)
    GTEST_SKIP() << "no symbolic links on this host: " << error.message();
  std::filesystem::create_symlink("gone", dir.file("nodelist.400"));
  std::filesystem::create_directory(dir.file("sub"));
  std::filesystem::create_symlink("sub", dir.file("nodelist.500"));
  auto result = run_with_nl(varpo_program, dir.path());
  EXPECT_EQ(result.out, crlf(",1,-,-,through the link,,,\n"));
  EXPECT_EQ(result.status, 0);
}

// Where the setting comes from: the -C file, else NL, else the current
// directory; never merged.
TEST(VarpoLocation, SettingSources) {
  // The two directories hold different lists, so the number read back tells which setting was
  // used.
  TempDir first, second;
  put_nodelist(first, "nodelist.111");
  put_nodelist(second, "nodelist.222");
  // An empty file and an empty first line differ. With no line at all NL takes over, while a line
  // with nothing on it is a setting and means the current directory, even though NL is set.
  const struct {
    std::optional<std::string> config;  // the -C file's bytes; nullopt: no such file
    // Kept apart from `config` so that a row can name a file that does not exist: `config` nullopt
    // and this true.
    bool give_config;                   // whether -C names the file at all
    std::optional<std::string> nl;
    // False puts the run in `scratch`, which holds no nodelist, so a wrong fall back to the
    // current directory would end in "Nodelist not found!".
    bool cwd_second;
    const char* chosen;
    const char* why;
  } cases[] = {
      {"@1\n", true, "@2", false, "nodelist.111", "the file wins over NL"},
      {"@1\r\n", true, "@2", false, "nodelist.111", "CR LF not part of the setting"},
      {"@1", true, "@2", false, "nodelist.111", "no newline at all"},
      {"@1\n@2\n", true, "@2", false, "nodelist.111", "only the first line"},
      {"@1;/srv/nd\n", true, std::nullopt, false, "nodelist.111", "file parts split too"},
      {std::nullopt, true, "@2", false, "nodelist.222", "missing file: NL, silently"},
      {"", true, "@2", false, "nodelist.222", "empty file: NL"},
      {"\x1a@1\n", true, "@2", false, "nodelist.222", "Ctrl-Z first: no line, NL"},
      {"\n", true, "@1", true, "nodelist.222", "an empty first line: current directory"},
      {std::nullopt, false, "@1", true, "nodelist.111", "NL without -C"},
      {std::nullopt, false, std::nullopt, true, "nodelist.222", "neither: current directory"},
      {std::nullopt, false, "", true, "nodelist.222", "empty NL: current directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir scratch;
    // Puts the real directories in for "@1" and "@2". The bytes around them, such as a CR, a
    // Ctrl-Z or a lacking newline, stay as the row gives them.
    auto paths = [&](const std::string& text) {
      std::string out = text;
      for (std::size_t at; (at = out.find("@1")) != std::string::npos;)
        out.replace(at, 2, first.path());
      for (std::size_t at; (at = out.find("@2")) != std::string::npos;)
        out.replace(at, 2, second.path());
      return out;
    };
    RunOptions options;
    std::string config_file = scratch.file("nl.cfg");
    if (c.config)
      write_file(config_file, paths(*c.config));
    if (c.give_config)
      options.args = {"-C" + config_file};
    if (c.nl)
      options.env = {{"NL", paths(*c.nl)}};
    options.cwd = c.cwd_second ? second.path() : scratch.path();
    expect_read(run_program(varpo_program, options), c.chosen);
  }
}

TEST(VarpoReduce, EveryKindOfLine) {
  // The text before the tail, ",1,S,P,Sysop,", has 13 characters, so the line is 2000 long without
  // its newline. VARPO takes it in pieces of at most 1023 characters: the first yields a whole
  // reduced entry, and the other 977 are treated as a line of their own.
  const std::string long_tail(2000 - 13, 'x');
  // Without a comma the whole line is the keyword, so it comes out in full and the other fields
  // are added to it.
  const std::string long_keyword(1000, 'K');
  const std::string sysop40 = "Firstname Middlename Lastname-Verylongxx";
  // A kept field that ends the line without a comma carries the newline along, which is why some
  // expected entries break in two: "Zone,1" comes out with its newline, and the missing rest
  // follows on the next line. A newline inside a dropped field goes with that field.
  const struct {
    std::string in;
    std::string out;  // before every "\n" becomes CR LF
    const char* why;
  } cases[] = {
      {",123,Name,Place,Sysop,Phone,Speed,Flags\n", ",123,-,-,Sysop,,,\n", "ordinary node"},
      {"Zone,1,Name,Place,Sysop\n", "Zone,1,-,-,Sysop\n,,,\n", "no comma after the sysop"},
      {"Zone,1,Name\n", "Zone,1,-,-,,,,\n", "ends in a skipped field"},
      {"Zone,1\n", "Zone,1\n,-,-,,,,\n", "no comma after the number"},
      {"\n", "\n,,-,-,,,,\n", "an empty line"},
      {";Comment\n", ";Comment\n", "comment unchanged"},
      {";A, comment, with, commas", ";A, comment, with, commas", "last comment without newline"},
      {" ;x,1,S,P,Op,p\n", " ;x,1,-,-,Op,,,\n", "a blank before ; is no comment"},
      {"Zone,2,N,P,A,p,s,f\nRegion,20,N,P,B,p,s,f\nHost,200,N,P,C,p,s,f\nHub,10,N,P,D,p,s,f\n"
       "Pvt,11,N,P,E,p,s,f\nHold,12,N,P,F,p,s,f\nDown,13,N,P,G,p,s,f\nZones,14,N,P,H,p\n",
       "Zone,2,-,-,A,,,\nRegion,20,-,-,B,,,\nHost,200,-,-,C,,,\nHub,10,-,-,D,,,\n"
       "Pvt,11,-,-,E,,,\nHold,12,-,-,F,,,\nDown,13,-,-,G,,,\nZones,14,-,-,H,,,\n",
       "keywords kept, untested"},
      {",1,S,P,Sysop," + long_tail + "\n",
       ",1,-,-,Sysop,,,\n" + std::string(977, 'x') + "\n,,-,-,,,,\n",
       "2000 characters: 1023, then 977 with the newline"},
      {",1,S,P,Last", ",1,-,-,Last,,,\n", "last line without newline"},
      {",1,S,P," + sysop40 + ",p,s,f\n", ",1,-,-," + sysop40 + ",,,\n", "40-character sysop"},
      {long_keyword + "\n", long_keyword + "\n,,-,-,,,,\n", "longer than the line it comes from"},
      {",1,S,P,A\r\n;c\r\n,2,S,P,B,\r\n", ",1,-,-,A\n,,,\n;c\n,2,-,-,B,,,\n", "CR LF read as LF"},
      {",1,S,P,A,\n\x1a,2,S,P,B,\n", ",1,-,-,A,,,\n", "Ctrl-Z ends the nodelist"},
      {"", "", "an empty nodelist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The input goes in as written, without crlf, because some rows test the line ends themselves.
    auto result = run_on_nodelist(varpo_program, c.in);
    EXPECT_EQ(result.out, crlf(c.out));
    EXPECT_EQ(result.err, banner + trailer);
    EXPECT_EQ(result.status, 0);
  }
}

// The two lists differ in number and sysop, so the output shows whether the -C file was obeyed:
// entry 9 comes only from `other`, entry 1 from the nodelist the run is given.
TEST(VarpoArguments, OneOptionAtMost) {
  TempDir other;
  write_file(other.file("nodelist.900"), ",9,S,P,Other,p\n");
  TempDir scratch;
  const std::string config = scratch.file("nl.cfg");
  write_file(config, other.path() + "\n");
  const std::string nodelist = ",1,S,P,Op,p,s,f\n";
  const std::string normal = crlf(",1,-,-,Op,,,\n");
  const std::string from_config = crlf(",9,-,-,Other,,,\n");
  const struct {
    std::vector<std::string> args;
    const std::string* out;  // nullptr: the usage text
    const char* why;
  } cases[] = {
      {{}, &normal, "none"},
      {{"-Q"}, &normal, "-Q changes nothing"},
      {{"-quiet"}, &normal, "anything after the letter, either case"},
      {{"-C" + config}, &from_config, "-C followed by a path"},
      {{"-c" + config}, &from_config, "-c"},
      {{"-C"}, &normal, "-C alone names no file"},
      {{"-Q", "-C" + config}, nullptr, "-Q with -C"},
      {{"-C" + config, "-Q"}, nullptr, "-C with -Q"},
      {{"-Q", "-Q"}, nullptr, "two arguments, each good alone"},
      {{"-X"}, nullptr, "another letter"},
      {{"-"}, nullptr, "a dash alone"},
      {{"Q"}, nullptr, "no dash"},
      {{"+2:20"}, nullptr, "a selector is no option here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto result = run_on_nodelist(varpo_program, nodelist, c.args);
    if (c.out) {
      EXPECT_EQ(result.out, *c.out);
      EXPECT_EQ(result.err, banner + trailer);
      EXPECT_EQ(result.status, 0);
    } else {
      // A refused command line must not write a single entry, though a readable nodelist is at
      // hand.
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, banner + usage);
      EXPECT_EQ(result.status, 1);
    }
  }
}

// Every write to /dev/full fails for lack of space. The list itself is good, so the error can come
// only from the output, and no trailer may follow it.
TEST(VarpoOutput, FullDiskIsAnError) {
  TempDir dir;
  write_file(dir.file("nodelist.001"), ",1,S,P,Op,p,s,f\n");
  auto result = run_with_nl(varpo_program, dir.path(), {}, "/dev/full");
  EXPECT_EQ(result.err, banner + crlf("\nerror writing standard output!\n"));
  EXPECT_EQ(result.status, 1);
}

}  // namespace
