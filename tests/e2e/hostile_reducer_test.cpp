// VARPO on a hostile nodelist: NUL and 8-bit bytes, a line of 100 MB,
// binary garbage, lines at the 1023-character limit, stray Ctrl-Z, an empty
// file. Every piece read gives its reduced line; no byte of the kept fields
// is lost.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"
#include "tests/support/tool_texts.h"

using testing_support::crlf;
using testing_support::read_file;
using testing_support::run_on_nodelist;
using testing_support::run_with_nl;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::varpo_program;
using testing_support::write_file;
using testing_support::varpo::banner;
using testing_support::varpo::trailer;

namespace {

// A plain model of the reduction: the text as read (up to the first
// Ctrl-Z, CR LF as LF) in pieces of at most 1023 characters, each reduced.
std::string reduced_model(std::string text) {
  text = text.substr(0, text.find('\x1a'));
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
    text.erase(at, 1);
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t lf = text.find('\n', at);
    std::size_t size =
        std::min<std::size_t>(lf == std::string::npos ? text.size() - at : lf + 1 - at, 1023);
    std::string piece = text.substr(at, size);
    at += size;
    if (piece[0] == ';') {
      out += piece;
      continue;
    }
    std::string fields[5];
    std::size_t from = 0;
    for (int i = 0; i < 5 && from <= piece.size(); ++i) {
      std::size_t comma = piece.find(',', from);
      fields[i] = piece.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
      from = comma == std::string::npos ? piece.size() + 1 : comma + 1;
    }
    out += fields[0] + "," + fields[1] + ",-,-," + fields[4] + ",,,\n";
  }
  return crlf(out);
}

TEST(HostileReducer, OddBytesAndLineLimits) {
  const std::string odd("\x00\xE9\xFF\x80\x00\x7F", 6);
  // A node entry of `size` characters before its line end: the sysop's
  // field is closed, the rest is flags.
  auto entry = [](std::size_t size) {
    std::string line = ",1,System,Place,Sysop,";
    return line + std::string(size - line.size(), 'f');
  };
  const std::string whole = crlf(",1,-,-,Sysop,,,\n");
  const std::string empty_line = crlf("\n,,-,-,,,,\n");
  const struct {
    std::string input;
    std::string expected;
    const char* why;
  } cases[] = {
      {"Zone," + odd + ",Sys" + odd + ",Loc," + odd + "Op" + odd + ",Ph\r\n",
       "Zone," + odd + ",-,-," + odd + "Op" + odd + ",,,\r\n",
       "NUL and 8-bit bytes in the kept fields are kept"},
      {";" + odd + "\r\n", ";" + odd + "\r\n", "and in a comment"},
      {entry(1022) + "\n", whole, "1022 characters and LF: one piece"},
      {entry(1022) + "\r\n", whole, "1022 characters: the CR LF pair straddles the limit"},
      {entry(1023) + "\n", whole + empty_line, "1023 characters and LF: the newline alone"},
      {entry(1023) + "\r\n", whole + empty_line, "1023 characters and CR LF: no CR left over"},
      {entry(1024) + "\n", whole + crlf("f\n,,-,-,,,,\n"), "1024 characters and LF"},
      {entry(1024) + "\r\n", whole + crlf("f\n,,-,-,,,,\n"), "1024 characters and CR LF"},
      {"\x1a,1,S,L,Op,\r\n", "", "a Ctrl-Z at the start"},
      {",1,S,L,Op,\r\n,2,S\x1a,L,Op2,\r\n,3\r\n", crlf(",1,-,-,Op,,,\n,2,-,-,,,,\n"),
       "a Ctrl-Z in the middle ends the input there"},
      {",1,S,L,Op,\r\n\x1a", crlf(",1,-,-,Op,,,\n"), "a Ctrl-Z at the end"},
      {",1,S,L,Op,\r\n\x1a\x1a", crlf(",1,-,-,Op,,,\n"), "two Ctrl-Z at the end"},
      {",1,S,L,Op,\r\n\x1a,2,S,L,Op,\r\n\x1a", crlf(",1,-,-,Op,,,\n"), "two Ctrl-Z apart"},
      {"", "", "an empty file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    RunResult result = run_on_nodelist(varpo_program, c.input);
    EXPECT_EQ(result.out, c.expected);
    EXPECT_EQ(result.out, reduced_model(c.input)) << "the model disagrees";
    EXPECT_EQ(result.err, banner + trailer);
    EXPECT_EQ(result.status, 0);
  }
}

// A line of 100 MB arrives in pieces of 1023 characters, each reduced as a
// line of its own, in memory that does not grow with the line.
TEST(HostileReducer, LineOf100MegabytesInPieces) {
  TempDir dir;
  constexpr std::size_t pieces = (100u << 20) / 1023 + 1;
  {
    std::ofstream out(dir.file("nodelist.001"), std::ios::binary);
    std::string piece(1023, ',');
    for (std::size_t i = 0; i < pieces; ++i)
      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    out << "\r\n,1,S,L,Op,\r\n";
  }
  std::string out_path = dir.file("reduced");
  // The same run on a short nodelist first: the peak memory of a child
  // counts what it shared with this process before it started the program.
  TempDir short_dir;
  write_file(short_dir.file("nodelist.001"), ",,,,,\r\n,1,S,L,Op,\r\n");
  RunResult small = run_with_nl(varpo_program, short_dir.path(), {}, short_dir.file("reduced"));
  RunResult result = run_with_nl(varpo_program, dir.path(), {}, out_path);
  EXPECT_EQ(result.err, banner + trailer);
  EXPECT_EQ(result.status, 0);
  std::string expected;
  for (std::size_t i = 0; i < pieces; ++i)
    expected += ",,-,-,,,,\r\n";
  expected += crlf("\n,,-,-,,,,\n,1,-,-,Op,,,\n");
  EXPECT_TRUE(read_file(out_path) == expected) << "the reduced pieces differ";
  if (result.peak_memory_kib != 0) {
    EXPECT_LT(result.peak_memory_kib, small.peak_memory_kib + 16 * 1024)
        << "VARPO held the long line in memory";
  }
}

TEST(HostileReducer, BinaryGarbage) {
  std::mt19937 random(20260102);
  for (bool with_ctrl_z : {false, true}) {
    SCOPED_TRACE(with_ctrl_z ? "with Ctrl-Z" : "without Ctrl-Z");
    std::string garbage(1 << 20, '\0');
    for (char& c : garbage) {
      c = static_cast<char>(random());
      if (!with_ctrl_z && c == '\x1a')
        c = ',';
    }
    RunResult result = run_on_nodelist(varpo_program, garbage);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, banner + trailer);
    EXPECT_TRUE(result.out == reduced_model(garbage)) << "the reduced garbage differs";
  }
}

}  // namespace
