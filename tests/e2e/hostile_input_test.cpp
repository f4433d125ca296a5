// The tools on input no nodelist holds: a line of 100 MB, and a
// megabyte of random bytes. Each reads it to its end in memory that does not
// grow with the line, and writes what a plain model of the input says.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"
#include "tests/support/tool_models.h"
#include "tests/support/tool_texts.h"

using testing_support::crlf;
using testing_support::pieces_as_read;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

struct Tool {
  const char* name;
  const char* program;
  // SELDE reads its standard input; VARPO and KRUNE the nodelist NL names.
  bool reads_standard_input;
  std::string banner_and_trailer;
};

const Tool selde{"SELDE", testing_support::selde_program, true,
                 testing_support::selde::banner + testing_support::selde::trailer};
const Tool varpo{"VARPO", testing_support::varpo_program, false,
                 testing_support::varpo::banner + testing_support::varpo::trailer};
const Tool krune{"KRUNE", testing_support::krune_program, false,
                 testing_support::krune::banner + testing_support::krune::trailer};
const Tool trovo{"TROVO", testing_support::trovo_program, false,
                 testing_support::trovo::banner + testing_support::trovo::trailer};

// Runs `tool` with `args` on the nodelist.001 in `dir`; standard output goes
// to `stdout_path` when one is given.
RunResult run_on_list(const Tool& tool, const TempDir& dir, std::vector<std::string> args,
                      const std::string& stdout_path = {}) {
  RunOptions options;
  options.args = std::move(args);
  options.stdout_path = stdout_path;
  if (tool.reads_standard_input)
    options.stdin_path = dir.file("nodelist.001");
  else
    options.env = {{"NL", dir.path()}};
  return run_program(tool.program, options);
}

// `head`, then `unit` `count` times, then `tail`: a text too large to build
// twice.
struct Repeated {
  std::string head;
  std::string unit;
  std::size_t count;
  std::string tail;

  void write_to(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out << head;
    const std::string block = units(1 << 20);
    const std::size_t per_block = unit.empty() ? 0 : block.size() / unit.size();
    for (std::size_t left = per_block ? count : 0; left > 0;) {
      std::size_t n = std::min(left, per_block);
      out.write(block.data(), static_cast<std::streamsize>(n * unit.size()));
      left -= n;
    }
    out << tail;
  }

  // Where `text` first differs from this text; empty when it does not.
  std::string difference(std::string_view text) const {
    const std::size_t size = head.size() + count * unit.size() + tail.size();
    if (text.size() != size)
      return std::to_string(text.size()) + " bytes instead of " + std::to_string(size);
    if (!text.starts_with(head))
      return "the head differs: " + std::string(text.substr(0, head.size()));
    if (!text.ends_with(tail))
      return "the tail differs";
    const std::string block = units(1 << 20);
    std::string_view middle = text.substr(head.size(), count * unit.size());
    for (std::size_t at = 0; at < middle.size(); at += block.size()) {
      if (middle.substr(at, block.size()) !=
          std::string_view(block).substr(0, std::min(block.size(), middle.size() - at)))
        return "the repeated part differs in the block from byte " +
               std::to_string(head.size() + at);
    }
    return "";
  }

private:
  // `unit` repeated to about `size` bytes.
  std::string units(std::size_t size) const {
    std::string block;
    while (!unit.empty() && block.size() + unit.size() <= size)
      block += unit;
    return block;
  }
};

// A line of 100 MB, after and before short ones. The same run on the line
// cut to three characters goes first: the peak memory of a child counts
// what it shared with this process before it started the program.
TEST(HostileInput, LineOf100MegabytesInFixedMemory) {
  constexpr std::size_t line_size = 100u << 20;
  const std::string zone1 = "Zone,1,Z,Here,Op,0,9600,\r\n";
  const std::string node2 = ",2,N,Here,Op,0,9600,\r\n";
  const struct {
    const Tool& tool;
    std::vector<std::string> args;
    Repeated input;
    Repeated out;
    const char* why;
    /// Standard error when it is more than the banner and the trailer.
    std::string err = {};
  } cases[] = {
      {selde,
       {"-Summary"},
       {"Zone,1\r\nZone,", "x", line_size - 5, "\r\n,1\r\n"},
       {testing_support::selde::summary_text({.zones = 2, .normal = 1}), "", 0, ""},
       "a Zone line of 100 MB counts once"},
      {varpo,
       {},
       {"", ",", ((line_size / 1023) + 1) * 1023, "\r\n,1,S,L,Op,\r\n"},
       {"", ",,-,-,,,,\r\n", line_size / 1023 + 1, crlf("\n,,-,-,,,,\n,1,-,-,Op,,,\n")},
       "it arrives in pieces of 1023 characters, each reduced as a line of its own"},
      {krune,
       {"-Q", "+1:"},
       {zone1 + ",1,", "x", line_size, "\r\n" + node2 + "Zone,2,Two,Here,Op,0,9600,\r\n"},
       {zone1 + ",1,", "x", line_size, "\r\n" + node2},
       "in a selected zone it is written whole, piece by piece"},
      {trovo,
       {"-Q", "1:1/*"},
       {zone1 + ",1,", "x", line_size, "\r\n" + node2},
       {"1:1/0 " + zone1 + "1:1/2 " + node2, "", 0, ""},
       "it is no entry, the entries around it are found",
       testing_support::trovo::banner +
           crlf("\nline 2 of nodelist.001 is longer than 65536 characters: no entry\n") +
           testing_support::trovo::trailer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool.name) + ": " + c.why);
    TempDir short_dir;
    Repeated short_input = c.input;
    short_input.count = 3;
    short_input.write_to(short_dir.file("nodelist.001"));
    RunResult small = run_on_list(c.tool, short_dir, c.args, short_dir.file("out"));

    TempDir dir;
    c.input.write_to(dir.file("nodelist.001"));
    RunResult result = run_on_list(c.tool, dir, c.args, dir.file("out"));
    EXPECT_EQ(result.err, c.err.empty() ? c.tool.banner_and_trailer : c.err);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(c.out.difference(read_file(dir.file("out"))), "");
    if (result.peak_memory_kib != 0) {
      EXPECT_LT(result.peak_memory_kib, small.peak_memory_kib + 16 * 1024)
          << c.tool.name << " held the long line in memory";
    }
  }
}

// SELDE's count of random bytes: they make no keyword and rarely a comment,
// so the summary's nodes and the comments account for every line up to the
// first Ctrl-Z.
std::string counted_model(const std::string& input) {
  const std::string text = input.substr(0, input.find('\x1a'));
  std::int64_t lines = 0;
  for (std::size_t at = 0; at < text.size(); ++lines) {
    std::size_t lf = text.find('\n', at);
    at = lf == std::string::npos ? text.size() : lf + 1;
  }
  std::int64_t comments = text.empty() || text[0] != ';' ? 0 : 1;
  for (std::size_t at = text.find("\n;"); at != std::string::npos; at = text.find("\n;", at + 1))
    ++comments;
  return testing_support::selde::summary_text({.normal = lines - comments});
}

// KRUNE's cut of random bytes under a selected zone: they hold no header
// line, so every piece that is no comment is written, as read.
std::string cut_model(const std::string& input) {
  std::string out;
  for (const std::string& piece : pieces_as_read(input)) {
    if (piece[0] != ';')
      out += crlf(piece);
  }
  return out;
}

TEST(HostileInput, BinaryGarbage) {
  const struct {
    const Tool& tool;
    std::vector<std::string> args;
    std::uint32_t seed;
    std::vector<bool> with_ctrl_z;  // each a run of its own
    char ctrl_z_stand_in;           // what a Ctrl-Z becomes where there is none
    std::string head;               // ahead of the random bytes
    std::string (*model)(const std::string& input);
  } cases[] = {
      {selde, {"-All"}, 20260101, {false, true}, '\n', "", counted_model},
      {varpo, {}, 20260102, {false, true}, ',', "", testing_support::reduced_model},
      {krune, {"-Q", "+1:", "-2:"}, 20260103, {false}, '\n', "Zone,1,x\n", cut_model},
  };
  for (const auto& c : cases) {
    std::mt19937 random(c.seed);
    for (bool with_ctrl_z : c.with_ctrl_z) {
      SCOPED_TRACE(std::string(c.tool.name) + (with_ctrl_z ? ": with Ctrl-Z" : ": without Ctrl-Z"));
      std::string garbage(1 << 20, '\0');
      for (char& b : garbage) {
        b = static_cast<char>(random());
        if (!with_ctrl_z && b == '\x1a')
          b = c.ctrl_z_stand_in;
      }
      const std::string input = c.head + garbage;
      TempDir dir;
      write_file(dir.file("nodelist.001"), input);
      RunResult result = run_on_list(c.tool, dir, c.args);
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.err, c.tool.banner_and_trailer);
      EXPECT_TRUE(result.out == c.model(input)) << "the output differs from the model's";
    }
  }
}

}  // namespace
