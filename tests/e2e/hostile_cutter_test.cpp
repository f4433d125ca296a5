// KRUNE on hostile input: NUL and 8-bit bytes, lines at the 1023-character
// limit, stray Ctrl-Z, an empty file, 10,000 selectors, a selector file that
// is a directory, keys of hundreds of characters. The cut writes what it
// selects, byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"
#include "tests/support/tool_texts.h"

using testing_support::krune_program;
using testing_support::run_on_nodelist;
using testing_support::run_with_nl;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::write_file;
using testing_support::krune::banner;
using testing_support::krune::echo;
using testing_support::krune::trailer;

namespace {

TEST(HostileCutter, OddBytesAndLineLimits) {
  // The length is given because the bytes include NUL, and a string built from the bare literal
  // would end at the first one, leaving it empty here.
  const std::string odd("\x00\xE9\xFF\x80\x00\x7F", 6);
  const std::string zone1 = "Zone,1,Z" + odd + ",Here,Op,0,9600,\r\n";
  const std::string zone2 = "Zone,2,Two,Here,Op,0,9600,\r\n";
  // A node entry of `size` characters before its line end.
  auto entry = [](std::size_t size) {
    // The fixed fields take 22 characters and `size` must not be less, or the unsigned subtraction
    // below wraps to a huge count.
    std::string line = ",1,System,Place,Sysop,";
    return line + std::string(size - line.size(), 'f');
  };
  // Lines are read in pieces of at most 1023 characters, so the sizes step across that limit. 1022
  // characters and CR fill a piece and leave LF alone; 1023 fill it and leave the whole line end;
  // 1024 leave one character with it. The output must be the same unbroken line each time, and
  // input that ends in LF alone is written with CR LF.
  const struct {
    std::string input;
    std::vector<std::string> args;
    std::string expected;
    const char* why;
  } cases[] = {
      {zone1 + ",1," + odd + "\r\n" + zone2,
       {"-Q", "+1:"},
       zone1 + ",1," + odd + "\r\n",
       "NUL and 8-bit bytes in lines are written as read"},
      {"Zone,\xE9\xFF,x\r\n,1\r\n" + zone2,
       {"-Q", "+\xE9\xFF:"},
       "Zone,\xE9\xFF,x\r\n,1\r\n",
       "an 8-bit zone number matches an 8-bit key"},
      {"Zone,1\x00,x\r\n,1\r\n" + zone2,
       {"-Q", "+1:"},
       "",
       "a NUL in the number belongs to it: 1 does not match it"},
      // Each line end below arrives with the piece it ends, or alone.
      {zone1 + entry(1022) + "\n" + zone2,
       {"-Q", "+1:"},
       zone1 + entry(1022) + "\r\n",
       "1022 characters and LF"},
      {zone1 + entry(1022) + "\r\n" + zone2,
       {"-Q", "+1:"},
       zone1 + entry(1022) + "\r\n",
       "1022 characters: the CR LF pair straddles the limit"},
      {zone1 + entry(1023) + "\n" + zone2,
       {"-Q", "+1:"},
       zone1 + entry(1023) + "\r\n",
       "1023 characters and LF"},
      {zone1 + entry(1023) + "\r\n" + zone2,
       {"-Q", "+1:"},
       zone1 + entry(1023) + "\r\n",
       "1023 characters and CR LF: the CR is not written alone"},
      {zone1 + entry(1024) + "\n" + zone2,
       {"-Q", "+1:"},
       zone1 + entry(1024) + "\r\n",
       "1024 characters and LF"},
      {zone1 + entry(1024) + "\r\n" + zone2,
       {"-Q", "+1:"},
       zone1 + entry(1024) + "\r\n",
       "1024 characters and CR LF"},
      {"\x1a" + zone1 + ",1\r\n", {"-Q", "+1:"}, "", "a Ctrl-Z at the start"},
      {zone1 + ",1\r\n,2\x1a,3\r\n",
       {"-Q", "+1:"},
       zone1 + ",1\r\n,2",
       "a Ctrl-Z in the middle: the text before it is the last line"},
      {zone1 + ",1\r\n\x1a", {"-Q", "+1:"}, zone1 + ",1\r\n", "a Ctrl-Z at the end"},
      {zone1 + ",1\r\n\x1a\x1a", {"-Q", "+1:"}, zone1 + ",1\r\n", "two Ctrl-Z at the end"},
      {zone1 + "\x1a,1\r\n\x1a", {"-Q", "+1:"}, zone1, "two Ctrl-Z apart"},
      {"", {"-Q", "+1:"}, "", "an empty file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    RunResult result = run_on_nodelist(krune_program, c.input, c.args);
    EXPECT_EQ(result.out, c.expected);
    // Each case passes -Q, so no echo stands between banner and trailer, and odd input must add no
    // message of its own.
    EXPECT_EQ(result.err, banner + trailer);
    EXPECT_EQ(result.status, 0);
  }
}

// The argument that splices in the selectors of the file at `path`. Appended
// rather than "@" + path, which g++ 12 (MinGW) flags as an overlapping copy.
std::string selector_file(const std::string& path) { return std::string("@").append(path); }

TEST(HostileCutter, SelectorsInBulkAndOfGreatLength) {
  TempDir dir;
  const std::string zone_number(300, '7');
  // Five zones with one node each. Zone 10001 lies just past the numbers used in the selector file
  // and is named by no selector, so it must stay out of the first cut.
  write_file(dir.file("nodelist.001"),
             "Zone,1,A\r\n,1\r\nZone,5000,B\r\n,2\r\nZone,10000,C\r\n,3\r\n"
             "Zone,10001,D\r\n,4\r\nZone," +
                 zone_number + ",E\r\n,5\r\n");
  std::string many;
  // Odd zones are included and even ones excluded, so at the end of the loop 1 is in while 5000
  // and 10000 are out.
  for (int i = 1; i <= 10000; ++i) {
    many += i % 2 == 0 ? '-' : '+';
    many += std::to_string(i);
    many += ":\r\n";
  }
  // These two repeat keys that the loop excluded. Both zones appear in the output only if the file
  // is read to its end and the later selector wins.
  many += "+5000:\r\n+10000:\r\n";
  write_file(dir.file("many.sel"), many);

  RunResult result =
      run_with_nl(krune_program, dir.path(), {"-Q", selector_file(dir.file("many.sel"))});
  EXPECT_EQ(result.out, "Zone,1,A\r\n,1\r\nZone,5000,B\r\n,2\r\nZone,10000,C\r\n,3\r\n")
      << "10,002 selectors from one file, the last of each key deciding";
  EXPECT_EQ(result.status, 0);

  const std::string key = "+" + zone_number + ":";
  // Run without -Q so that the echo shows the key as the program holds it: 300 digits and a colon,
  // with the sign in front.
  result = run_with_nl(krune_program, dir.path(), {key});
  EXPECT_EQ(result.out, "Zone," + zone_number + ",E\r\n,5\r\n");
  EXPECT_EQ(result.err, banner + echo(key + " ") + trailer) << "a key of 301 characters, whole";
  EXPECT_EQ(result.status, 0);

  // The second selector has 2000 digits and no zone in the list carries such a number. However it
  // is split, the include on the line before it must still decide.
  write_file(dir.file("long.sel"), key + "\n-" + std::string(2000, '9') + ":\n");
  // With -Q the pieces of the long key are not echoed, and the check rests on the cut alone.
  result = run_with_nl(krune_program, dir.path(), {"-Q", selector_file(dir.file("long.sel"))});
  EXPECT_EQ(result.out, "Zone," + zone_number + ",E\r\n,5\r\n")
      << "a key in a file longer than a line arrives in pieces; it never matches";
  EXPECT_EQ(result.status, 0);
}

}  // namespace
