// --verify on a list that changes while a tool reads it: cut short,
// extended, or written over. The run is held in the middle of its pass by a
// full standard output, the list is changed, and the run goes on. Its
// product is that of the bytes it read, those of the list as it is after
// the change, and its verdict is never "ok".

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"

using testing_support::read_file;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

struct Tool {
  const char* program;
  std::vector<std::string> args;
  bool on_standard_input;
  const char* why;
};

const Tool tools[] = {
    {VARPO_PATH, {"--verify"}, false, "VARPO"},
    {KRUNE_PATH, {"--verify", "+1:", "+2:"}, false, "KRUNE +1: +2:"},
    {KRUNE_PATH, {"--verify", "+1:"}, false, "KRUNE +1:, which stops early"},
    {SELDE_PATH, {"-A", "--verify"}, true, "SELDE -A, the list as standard input"},
    {TROVO_PATH, {"--verify", "*:*/*"}, false, "TROVO *:*/*"},
};

// Writes `bytes` over the file at `path` as a copy does: cut to nothing,
// then written from its start.
void write_over(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

RunOptions on_list(const Tool& tool, const std::string& path) {
  RunOptions options;
  options.args = tool.args;
  if (tool.on_standard_input)
    options.stdin_path = path;
  else
    options.env = {{"NL", path.substr(0, path.rfind('/'))}};
  return options;
}

// Some 4 MB, with its true check value and without its closing Ctrl-Z, so
// that lines added at its end are part of it. Every tool's product is far
// more than a pipe and the output buffer hold, so each run is held before
// it has read a third of the list.
std::string generated_list() {
  TempDir dir;
  RunOptions generate;
  generate.args = {"--bytes", "4000000"};
  RunResult list = run_program(testing_support::nlgen_program, generate);
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out.back(), '\x1a');
  list.out.pop_back();
  return list.out;
}

// The verdict line of `err`, the last one that names `name`, and what
// follows it.
std::size_t verdict_at(const std::string& err, const std::string& name) {
  return err.rfind("\r\n" + name + ": ");
}

TEST(VerifyChanged, AListChangedWhileItIsReadIsNeverOk) {
  const std::string list = generated_list();
  const std::size_t late = list.size() * 3 / 4;
  std::string altered = list;
  // A node's number near the end: the first line is the old one.
  altered[list.find("\r\n,", late) + 3] ^= 1;
  struct Change {
    const char* why;
    std::string after;  // the list as it is after the change
    bool same_bytes;    // the bytes read are those of the list as it was
  };
  const Change changes[] = {
      {"cut short", list.substr(0, late), false},
      {"lines added at its end",
       list + ",9,Node_Added,Nowhere,Al_Ames,000-0000,9600,\r\n" +
           ",10,Node_Added_Too,Nowhere,Bo_Berg,000-0000,9600,\r\n",
       false},
      {"written over by a list that differs near its end", altered, false},
      {"written over with its own bytes", list, true},
  };
  for (const Tool& tool : tools) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(tool.why) + ", the list " + change.why);
      TempDir dir;
      const std::string path = dir.file("nodelist.001");
      const std::string name = tool.on_standard_input ? "standard input" : "nodelist.001";
      write_file(path, list);
      // Dated far back, so that a write in the run gives another time even
      // where file times are coarse.
      const struct timespec long_ago[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), long_ago, 0), 0);
      RunOptions options = on_list(tool, path);
      options.while_output_held = [&] {
        if (change.after.size() < list.size())
          ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(change.after.size())), 0);
        else
          write_over(path, change.after);
      };
      RunResult held = run_program(tool.program, options);
      ASSERT_EQ(read_file(path), change.after);

      // The same tool on the list as it is now reads the bytes the held run
      // read: the same product, and the verdict of their sum, a mismatch
      // unless they are the list's own. The held run tells that its list
      // changed in place of that verdict, and ends without a trailer.
      RunResult fresh = run_program(tool.program, on_list(tool, path));
      EXPECT_EQ(fresh.status, change.same_bytes ? 0 : 1);
      EXPECT_NE(fresh.err.find(change.same_bytes ? " ok\r\n" : ": CRC mismatch (first line "),
                std::string::npos)
          << fresh.err;
      EXPECT_EQ(held.status, 1);
      EXPECT_EQ(held.err, fresh.err.substr(0, verdict_at(fresh.err, name)) + "\r\n" + name +
                              ": changed while it was read!\r\n");
      EXPECT_EQ(held.out.size(), fresh.out.size());
      EXPECT_TRUE(held.out == fresh.out) << "the product is that of the bytes read";
    }
  }
}

}  // namespace
