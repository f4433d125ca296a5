// nlgen's lists carry the true check value of their contents in their first
// line, summed here apart from nlgen, a bit at a time; its next weeks are
// the lists their nodediffs make, applied here by a plain model.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/crc16_bitwise.h"
#include "tests/support/nodediff_model.h"
#include "tests/support/run_program.h"

using testing_support::apply_nodediff;
using testing_support::check_value_text;
using testing_support::crc16_bitwise;
using testing_support::DiffResult;
using testing_support::lines_as_read;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::stated_check_value;
using testing_support::summed_body;
using testing_support::TempDir;

namespace {

// Runs the nlgen program as a child process and judges its output with separate helpers: a bitwise
// CRC, a plain nodediff model and line readers. The first test checks one list and its check
// value. The later tests on next weeks go through next_week, which gathers the old list, the new
// list and the diff of one run into a Week; they then apply the diff, compare dates and check
// values, or look for a fault put in on purpose. The last test covers options that must be
// refused.
TEST(Nlgen, CheckValueAgreesWithTheBitwiseSum) {
  // 0x31C3 is the published check result for CRC-16 with polynomial 0x1021 and a zero start. Every
  // expected sum in these tests comes from this helper, so a mistake in it shows here rather than
  // as a fault of nlgen.
  EXPECT_EQ(crc16_bitwise("123456789"), 0x31C3) << "the summing rule itself";
  const struct {
    std::vector<std::string> args;
    const char* why;
  } cases[] = {
      {{"--seed", "1", "--nodes", "300"}, "a few nets"},
      {{"--seed", "4", "--nodes", "50"}, "a value with a leading zero (05938)"},
      {{"--seed", "2", "--nodes", "3000"}, "more than one zone"},
      {{"--seed", "9", "--bytes", "100000"}, "cut by size"},
      {{"--lines", "2"}, "a body of one line"},
      {{"--lines", "1"}, "the first line alone: an empty body sums to 00000"},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& a : c.args)
      trace += a + " ";
    SCOPED_TRACE(trace + ": " + c.why);
    RunOptions options;
    options.args = c.args;
    RunResult result = run_program(NLGEN_PATH, options);
    ASSERT_EQ(result.status, 0);
    const std::string& list = result.out;
    // Every line ends in CR LF and the Ctrl-Z is the last byte, so the raw
    // bytes between the first line's end and the Ctrl-Z are what is summed.
    ASSERT_TRUE(list.ends_with("\r\n\x1a")) << "a closing Ctrl-Z after a line end";
    // find gives the first Ctrl-Z, so its being at the last index proves that there is just one.
    ASSERT_EQ(list.find('\x1a'), list.size() - 1) << "no Ctrl-Z before the end";
    // The check of the ending above guarantees at least one CR LF, so first_end is a real position
    // and the arithmetic below cannot start from npos.
    const std::size_t first_end = list.find("\r\n");
    const std::string first = list.substr(0, first_end);
    const std::string body = list.substr(first_end + 2, list.size() - 1 - (first_end + 2));
    // Must come before the subtraction below: size() is unsigned, so a shorter line would wrap to
    // a huge offset and substr would throw. Eight characters hold " : " and five digits, enough
    // for 65535.
    ASSERT_GE(first.size(), 8u);
    EXPECT_EQ(first.substr(first.size() - 8), check_value_text(crc16_bitwise(body))) << first;
  }
}

// The members are filled by position in next_week, and the first three are all strings, so
// reordering them would swap lists and diff without a compile error.
struct Week {
  std::string old_list, new_list, diff;
  int status = -1;
  std::string err;
};

/// nlgen with `args` and --next-week: the list on standard output, the new
/// list and the diff from their files.
Week next_week(std::vector<std::string> args) {
  // Destroyed only after the returned Week has been built, so the files are read while the
  // directory object still lives; keep the reads in this scope.
  TempDir dir;
  // args is a copy, so the caller's own list of options stays as it was. --next-week takes two
  // paths, first the new list, then the diff.
  args.insert(args.end(), {"--next-week", dir.file("new"), dir.file("diff")});
  RunOptions options;
  options.args = args;
  RunResult result = run_program(NLGEN_PATH, options);
  return {result.out, read_file(dir.file("new")), read_file(dir.file("diff")), result.status,
          result.err};
}

// Puts a space after each argument, the last one too; used to name a failing case.
std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& a : args)
    text += a + " ";
  return text;
}

TEST(Nlgen, NextWeekIsWhatItsDiffMakesOfTheList) {
  const struct {
    std::vector<std::string> args;
    const char* old_date;
    // The date seven days on, sought as part of the new first line. The day number restarts with
    // the year: day 362 of 1996, a leap year, gives 362 + 7 - 366 = 3, so 003.
    const char* new_date;
    const char* why;
  } cases[] = {
      {{"--seed", "2", "--nodes", "3000"},
       "Friday, January 1, 2027 -- Day number 001",
       "Friday, January 8, 2027 -- Day number 008",
       "the default date"},
      {{"--seed", "5", "--nodes", "500", "--date", "1996-12-27"},
       "Friday, December 27, 1996 -- Day number 362",
       "Friday, January 3, 1997 -- Day number 003",
       "the year's wrap"},
      {{"--seed", "6", "--nodes", "400", "--date", "2027-12-31"},
       "Friday, December 31, 2027 -- Day number 365",
       "Friday, January 7, 2028 -- Day number 007",
       "from the last day of a year"},
      {{"--seed", "7", "--nodes", "400", "--date", "2028-12-29"},
       "Friday, December 29, 2028 -- Day number 364",
       "Friday, January 5, 2029 -- Day number 005",
       "the wrap of a leap year"},
      {{"--seed", "8", "--nodes", "400", "--date", "2028-02-25"},
       "Friday, February 25, 2028 -- Day number 056",
       "Friday, March 3, 2028 -- Day number 063",
       "over a 29 February"},
      {{"--seed", "9", "--nodes", "400", "--date", "2026-07-15"},
       "Wednesday, July 15, 2026 -- Day number 196",
       "Wednesday, July 22, 2026 -- Day number 203",
       "a weekday other than Friday"},
      {{"--seed", "3", "--nodes", "2000", "--edits", "400", "--edit-seed", "11"},
       "January 1, 2027",
       "January 8, 2027",
       "many changes, some next to each other"},
      {{"--seed", "3", "--nodes", "200", "--edits", "1000"},
       "January 1, 2027",
       "January 8, 2027",
       "a change at every line"},
      {{"--seed", "3", "--nodes", "200", "--edits", "0"},
       "January 1, 2027",
       "January 8, 2027",
       "no change but the first line"},
      {{"--seed", "4", "--nodes", "300", "--long-line", "70000"},
       "January 1, 2027",
       "January 8, 2027",
       "an added line longer than any buffer of the tools"},
      {{"--lines", "1"}, "January 1, 2027", "January 8, 2027", "the first line alone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args) + ": " + c.why);
    RunOptions plain;
    plain.args = c.args;
    // A run without --next-week, kept as the reference for the list that the second run prints.
    const std::string alone = run_program(NLGEN_PATH, plain).out;
    const Week week = next_week(c.args);
    ASSERT_EQ(week.status, 0) << week.err;
    EXPECT_EQ(week.old_list, alone) << "the list is the same with or without its next week";

    const DiffResult made = apply_nodediff(week.old_list, week.diff);
    // Stops the case on a fault, since comparing the model's list only has meaning when the whole
    // diff could be applied.
    ASSERT_EQ(made.fault, DiffResult::none);
    // Compared as a bool, so a failure prints the message instead of two whole lists.
    EXPECT_TRUE(made.list == week.new_list) << "the diff applied gives the new list";

    const std::vector<std::string> old_lines = lines_as_read(week.old_list);
    const std::vector<std::string> new_lines = lines_as_read(week.new_list);
    EXPECT_NE(old_lines[0].find(c.old_date), std::string::npos) << old_lines[0];
    EXPECT_NE(new_lines[0].find(c.new_date), std::string::npos) << new_lines[0];
    // The stated value is checked against a sum made here. As the patched list was just found
    // equal to the new one, this holds for the diff's result as well.
    EXPECT_EQ(stated_check_value(new_lines[0]), crc16_bitwise(summed_body(week.new_list)))
        << new_lines[0];
    EXPECT_TRUE(week.new_list.ends_with("\r\n\x1a")) << "a DOS text, as the list itself";
    EXPECT_EQ(week.new_list.find('\x1a'), week.new_list.size() - 1);
    EXPECT_TRUE(week.diff.ends_with("\r\n")) << "the diff ends in its last line's CR LF";
    EXPECT_EQ(week.diff.find('\x1a'), std::string::npos) << "and has no Ctrl-Z";
    EXPECT_EQ(lines_as_read(week.diff)[0], old_lines[0])
        << "the diff begins with the old first line";
    // Counts every LF, with or without a CR before it. A line ending in a bare LF raises this
    // count alone: "a\r\nb\n" gives 2 here and 1 below.
    const std::size_t lf_count =
        static_cast<std::size_t>(std::count(week.diff.begin(), week.diff.end(), '\n'));
    const std::size_t crlf_count = [&] {
      std::size_t n = 0;
      // find restarts one byte after each match, at its LF, so no pair is counted twice.
      for (std::size_t at = 0; (at = week.diff.find("\r\n", at)) != std::string::npos; ++at)
        ++n;
      return n;
    }();
    EXPECT_EQ(lf_count, crlf_count) << "every line of the diff ends in CR LF";
  }
}

TEST(Nlgen, ChangesAreAddedDeletedAndChangedLines) {
  const Week week = next_week({"--seed", "2", "--nodes", "3000"});
  ASSERT_EQ(week.status, 0) << week.err;
  std::size_t adds = 0, copies = 0, deletes = 0;
  for (const std::string& line : lines_as_read(week.diff)) {
    // Picks out the diff's command lines, a letter followed by a count that starts with 1 to 9.
    // Added text such as "Down,12" fails on its second character. The size test comes first, so
    // that line[1] exists.
    if (line.size() >= 2 && line[1] >= '1' && line[1] <= '9') {
      // Adds 0 or 1 for each command, not the number of lines it covers: "A3" counts once.
      adds += line[0] == 'A';
      copies += line[0] == 'C';
      deletes += line[0] == 'D';
    }
  }
  EXPECT_GT(adds, 10u);
  EXPECT_GT(copies, 10u);
  EXPECT_GT(deletes, 10u);
  // The diff must stay under a tenth of the list: for a list of 200000 bytes, below 20000.
  EXPECT_LT(week.diff.size() * 10, week.old_list.size()) << "a week changes a small part";
}

TEST(Nlgen, OtherEditSeedsMakeOtherWeeksOfTheSameDate) {
  const Week first = next_week({"--seed", "2", "--nodes", "500", "--edit-seed", "1"});
  const Week again = next_week({"--seed", "2", "--nodes", "500", "--edit-seed", "1"});
  const Week other = next_week({"--seed", "2", "--nodes", "500", "--edit-seed", "2"});
  // The same edit seed must repeat both the new list and the diff byte for byte.
  EXPECT_TRUE(first.new_list == again.new_list && first.diff == again.diff) << "the same bytes";
  EXPECT_TRUE(first.new_list != other.new_list);
  const std::string first_date = lines_as_read(first.new_list)[0];
  const std::string other_date = lines_as_read(other.new_list)[0];
  // Cuts each first line at its last " : ", leaving the date without the check value, which
  // follows the contents and so may differ between the two weeks.
  EXPECT_EQ(first_date.substr(0, first_date.rfind(" : ")),
            other_date.substr(0, other_date.rfind(" : ")));
}

TEST(Nlgen, EachFaultBreaksItsDiffAlone) {
  const struct {
    const char* fault;
    // What the model reports when it applies the diff. A wrong check value or date leaves the diff
    // applicable, so those rows expect none here and are told apart by the two flags below.
    DiffResult::Fault found;
    bool check_value_right;
    bool date_later;
  } cases[] = {
      {"wrong-crc", DiffResult::none, false, true},
      {"add-past-end", DiffResult::add_past_end, true, true},
      {"copy-past-end", DiffResult::past_old_end, true, true},
      {"old-end-unused", DiffResult::old_end_unused, true, true},
      {"date-not-later", DiffResult::none, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    const Week week = next_week({"--seed", "5", "--nodes", "500", "--break", c.fault});
    // A requested fault lies in the output, not in the run, so nlgen still ends with status 0.
    ASSERT_EQ(week.status, 0) << week.err;
    EXPECT_EQ(apply_nodediff(week.old_list, week.diff).fault, c.found);
    const std::string new_first = lines_as_read(week.new_list)[0];
    // Compares the outcome with the expected flag, so the wrong-crc row passes only when the
    // stated and the computed values differ.
    EXPECT_EQ(stated_check_value(new_first) == crc16_bitwise(summed_body(week.new_list)),
              c.check_value_right)
        << new_first;
    const std::string old_first = lines_as_read(week.old_list)[0];
    // True when the first lines differ ahead of their check values; with date-not-later that text
    // must be the same in both lists.
    EXPECT_EQ(new_first.substr(0, new_first.rfind(" : ")) !=
                  old_first.substr(0, old_first.rfind(" : ")),
              c.date_later)
        << new_first;
  }
}

TEST(Nlgen, RefusesBadOptions) {
  const struct {
    std::vector<std::string> args;
    const char* why;
  } cases[] = {
      {{"--lines", "5", "--date", "2027-02-29"}, "a day the calendar lacks"},
      {{"--lines", "5", "--date", "2027-1-1x"}, "not a date"},
      {{"--lines", "5", "--break", "crc"}, "an unknown fault"},
      {{"--lines", "5", "--next-week", "only-one"}, "--next-week without its diff"},
      {{"--lines", "5", "--edits", "1001"}, "more changes than lines"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    RunOptions options;
    options.args = c.args;
    RunResult result = run_program(NLGEN_PATH, options);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.starts_with("usage: nlgen")) << result.err;
    // The usage text goes to standard error alone, so a refused run leaves nothing in a redirected
    // list.
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
