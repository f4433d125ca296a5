// MENDO through the real program: a folder of lists, nodediffs and packed
// files before the run, the folder, both streams and the status after it,
// byte for byte. The message lines are the tests' own (tool_texts.h).

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/archive_writer.h"
#include "tests/support/mendo_fixture.h"
#include "tests/support/nodediff_model.h"
#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"
#include "tests/support/tool_texts.h"

namespace ts = testing_support;
using ts::crlf;
using ts::fixture_body;
using ts::fixture_list;
using ts::lf_only;
using ts::make_diff;
using ts::mendo_program;
using ts::read_file;
using ts::RunOptions;
using ts::RunResult;
using ts::TempDir;
using ts::write_file;
using ts::mendo::done_err;
using ts::mendo::failed_err;

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// Four weeks of the invented network, and the diffs between them.
const std::string w359 = fixture_list("December 25, 2026", "359", fixture_body(0));
// The lists are seven days apart and cross a year's end, so the extension 359 belongs to an older
// list than 001. Cases that hold both therefore show whether the choice goes by date or by number.
const std::string w001 = fixture_list("January 1, 2027", "001", fixture_body(1));
const std::string w008 = fixture_list("January 8, 2027", "008", fixture_body(2));
const std::string w015 = fixture_list("January 15, 2027", "015", fixture_body(3));
// Each diff leads from its first argument to its second. The diffs must stay below the lists,
// because objects at namespace scope in one source file are initialized in the order they are
// defined, and a diff made earlier would be built from empty strings.
const std::string d001 = make_diff(w359, w001);
const std::string d008 = make_diff(w001, w008);
const std::string d015 = make_diff(w008, w015);
// The line expected when nodediff.008 is applied to nodelist.001. Its check value is read from the
// first line of `w008`, so a change to the fixture carries through to the many cases that use this
// constant.
const std::string step_008 = ts::mendo::step_line(
    "nodelist.008", "nodelist.001", "nodediff.008",
    static_cast<std::uint16_t>(ts::stated_check_value(ts::first_line_of(w008))));

// Another list of 8 January: what a network that reissued the week sent.
std::string other_w008() {
  // The body starts as that of `w008`, so the two editions differ in one added entry and in the
  // check value that follows from it.
  std::vector<std::string> body = fixture_body(2);
  // Made in its place before the last line, not inserted as a temporary:
  // g++ 12's cross compilers for arm64 and s390x, with link-time
  // optimization, take that insert for an overread (-Wstringop-overread).
  body.emplace(body.end() - 1);
  // The empty string was placed before the last line, so it now stands second from the end. With
  // four lines at first there are five now: index 3 is the new entry and index 4 is still the old
  // last line.
  body[body.size() - 2] = ",91,Reissued_Point,Redcliff_NL,Dirk_Dunmere,7-000-000-0091,300,MO";
  // Date and day number are the same as in `w008`. The program can therefore tell the editions
  // apart neither by date nor by the name they would be given.
  return fixture_list("January 8, 2027", "008", body);
}

// The check value a list claims in its first line, as against `summed`, which works it out from
// the contents. The two agree for a sound list; the cases with a damaged list need both, since the
// error tells the claimed and the computed number side by side.
std::uint16_t stated(const std::string& list) {
  return static_cast<std::uint16_t>(ts::stated_check_value(ts::first_line_of(list)));
}
// Computed bit by bit in the test support, apart from the program under test, so a wrong sum there
// is not repeated in the expected message.
std::uint16_t summed(const std::string& list) { return ts::crc16_bitwise(ts::summed_body(list)); }

// The error on a diff that continues the 8 January list, when it is not here.
std::string needs_w008(const std::string& diff) {
  // The diff's own first line names the list it continues, by date and check value. Both go into
  // the error, so that a sysop can tell which edition to look for.
  return ts::mendo::unapplied_error(diff, "January 8, 2027", ts::mendo::five_digits(stated(w008)));
}

// Every entry under `root`, by its path from there: files with their bytes,
// anything else marked.
Files tree(const std::string& root) {
  // The map is keyed by path and therefore sorted, and its markers are the same ones `put_files`
  // understands. A snapshot taken before the run can thus be edited and compared with one taken
  // after it.
  Files files;
  // With an error code the iterator does not throw. If the root cannot be opened it equals the end
  // iterator at once and the result is an empty map, which the caller then reports as missing
  // files.
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string name = fs::relative(it->path(), root).generic_string();
    // The link test must come first. The directory and regular file tests follow links, so a link
    // to a list would otherwise be recorded with the list's bytes and pass for a real file.
    if (it->is_symlink())
      files[name] = "<link>";
    else if (it->is_directory())
      files[name] = "<dir>";
    else if (it->is_regular_file())
      files[name] = read_file(it->path().string());
    else
      files[name] = "<other>";
  }
  return files;
}

// Writes the starting state of a case. Bytes equal to "<dir>" make a directory instead of a file,
// which is how a case puts a directory where the new list should go.
void put_files(const TempDir& dir, const Files& files) {
  for (const auto& [name, bytes] : files) {
    // A name such as "nl/nodelist.001" needs its folder first, so a case does not have to list
    // "nl" itself.
    fs::create_directories(fs::path(dir.file(name)).parent_path());
    if (bytes == "<dir>")
      fs::create_directories(dir.file(name));
    else
      write_file(dir.file(name), bytes);
  }
}

// `text` with every "@" replaced by `dir`.
std::string expand(std::string text, const std::string& dir) {
  // Each search starts again from the front, so `dir` must not hold an "@" itself, or the loop
  // would not end. With the folder /tmp/x, "@/nl;@/nd" becomes "/tmp/x/nl;/tmp/x/nd".
  for (std::size_t at; (at = text.find('@')) != std::string::npos;)
    text.replace(at, 1, dir);
  return text;
}

// One run of MENDO on a folder, and all it should leave.
struct FolderCase {
  // The cases name their members with designated initializers, which C++ accepts only in the order
  // of declaration. Moving a member here means reordering the cases that use it. The label is
  // shown with a failure through SCOPED_TRACE.
  const char* why;
  // The folder before the run, by path from the test's own directory. What is here and is named in
  // neither `written` nor `removed` must come through the run unchanged.
  Files files;
  // The defaults on this and the following members let a case leave out what it does not use.
  std::vector<std::string> args = {};
  /// The message lines after the banner, each with its "\n"; "@" stands for
  /// the folder.
  std::string messages = {};
  /// 0: the trailer closes standard error.
  int status = 0;
  /// Files that the run adds or replaces, and those it removes.
  Files written = {};
  // Paths from the test's directory, as in `files`, so a list in a subfolder is "nl/nodelist.001"
  // here although the message gives its bare name.
  std::vector<std::string> removed = {};
  // Empty unless a case uses -O, so the remaining cases also prove that the run writes nothing to
  // standard output.
  std::string out = {};
  /// NL, "@" standing for the folder.
  std::string nl = "@";
  /// The working directory under the folder, when not the test's own.
  std::string cwd = {};
};

// Sets up a fresh folder, works out what it should hold afterwards, runs the program once and
// compares both streams, the status and the whole folder. Its checks are all non-fatal, so one run
// reports every difference it finds, and a failing case does not keep the next ones from running.
void check_case(const FolderCase& c) {
  SCOPED_TRACE(c.why);
  TempDir dir;
  put_files(dir, c.files);
  // Read back from the disk rather than copied from `c.files`, because `put_files` also creates
  // parent folders. A case with "nl/nodelist.001" has an entry "nl" marked "<dir>" that its own
  // table never mentions.
  Files expected = tree(dir.path());
  // Assignment through the index covers both kinds of change: a new name is added and an existing
  // one gets its new bytes.
  for (const auto& [name, bytes] : c.written)
    expected[name] = bytes;
  for (const std::string& name : c.removed)
    expected.erase(name);

  RunOptions options;
  options.args = c.args;
  // Temporary files are sent to the same directory, so one that outlives the run is caught as an
  // entry that appeared.
  options.env = {{"NL", expand(c.nl, dir.path())}, {"TMPDIR", dir.path()}};
  // Used where the working directory matters, namely to show that relative names inside an archive
  // are not resolved against it.
  if (!c.cwd.empty())
    options.cwd = dir.file(c.cwd);
  const RunResult result = ts::run_program(mendo_program, options);

  // The temporary directory's path is known only now, so the "@" marks in the expected messages
  // are replaced here and not in the tables.
  const std::string messages = expand(c.messages, dir.path());
  // The helpers put the expected message lines into the full text of standard error, with one form
  // for a clean end and one for a failed run. The comparison is exact, so an extra note or a
  // changed order of lines fails the case.
  EXPECT_EQ(result.err, c.status == 0 ? done_err(messages) : failed_err(messages));
  EXPECT_EQ(result.status, c.status);
  // Compared with == inside EXPECT_TRUE so that a failure prints two sizes. EXPECT_EQ would print
  // both lists in full, and some are thousands of lines long.
  EXPECT_TRUE(result.out == c.out)
      << "standard output: " << result.out.size() << " bytes, " << c.out.size() << " expected";
  const Files after = tree(dir.path());
  EXPECT_EQ(after.size(), expected.size());
  // This loop finds entries that are missing or hold other bytes; the one after it finds entries
  // the run should not have made. Neither would notice the other's kind of difference.
  for (const auto& [name, bytes] : expected) {
    auto found = after.find(name);
    if (found == after.end())
      ADD_FAILURE() << name << " is missing";
    else
      EXPECT_TRUE(found->second == bytes) << name << " holds other bytes (" << found->second.size()
                                          << " for " << bytes.size() << ")";
  }
  for (const auto& [name, bytes] : after)
    EXPECT_TRUE(expected.count(name)) << name << " appeared";
}

using ts::mendo::apply_error;
using ts::mendo::bad_diff_note;
using ts::mendo::clash_error;
using ts::mendo::conflict_error;
using ts::mendo::crc_mismatch_error;
using ts::mendo::damaged_error;
using ts::mendo::empty_error;
using ts::mendo::encrypted_error;
using ts::mendo::folder_error;
using ts::mendo::no_list_error;
using ts::mendo::no_members_note;
using ts::mendo::not_a_list_note;
using ts::mendo::other_choice_note;
using ts::mendo::other_edition_error;
using ts::mendo::output_line;
using ts::mendo::removed_line;
using ts::mendo::step_line;
using ts::mendo::unapplied_error;
using ts::mendo::undated_diff_note;
using ts::mendo::undated_list_note;
using ts::mendo::unread_format_error;
using ts::mendo::up_to_date_line;
using ts::mendo::varpo_choice_note;
using ts::mendo::written_line;

// The general course of a run: which list and diffs are chosen, what is applied, under which name
// the result is written, and what is said of the files that stay. Lists are compared byte for
// byte, so line ends and the closing Ctrl-Z count as well.
TEST(MendoUpdate, ChoosesAppliesAndWrites) {
  const ts::GeneratedWeek week = ts::generated_week({"--seed", "21", "--nodes", "2000"});
  // Stops here if the generator gave nothing, since the cases below would otherwise work on empty
  // files and fail with misleading messages.
  ASSERT_FALSE(week.diff.empty());
  // 27 December 1996 is day 362 of a leap year, and the list a week later is dated 3 January 1997,
  // day 003. The newer list thus has the lower extension, which a choice by number would get
  // wrong.
  const ts::GeneratedWeek wrap =
      ts::generated_week({"--seed", "22", "--nodes", "300", "--date", "1996-12-27"});
  ASSERT_FALSE(wrap.diff.empty());
  // Made once because two cases expect the same step and differ only in what happens to the older
  // list.
  const std::string wrap_step =
      step_line("nodelist.003", "nodelist.362", "nodediff.003", stated(wrap.new_list));
  const std::string week_step =
      step_line("nodelist.008", "nodelist.001", "nodediff.008", stated(week.new_list));

  // The chain case spells its last lines out in full, "CRC 01489" included, so the wording and the
  // leading zero are pinned apart from the helpers. In the lists that must not verify, the last
  // four bytes, one character and the line end with its Ctrl-Z, are cut off and "XX" with a new
  // ending is put there. The first line keeps its claim, so `stated` still gives the value of
  // `w001` while `summed` gives another.
  const FolderCase cases[] = {
      {.why = "a list and its diff from nlgen give the next week, byte for byte",
       .files = {{"nodelist.001", week.old_list}, {"nodediff.008", week.diff}},
       .messages = week_step + written_line("nodelist.008"),
       .written = {{"nodelist.008", week.new_list}}},
      {.why = "-Q leaves the step line out",
       .files = {{"nodelist.001", week.old_list}, {"nodediff.008", week.diff}},
       .args = {"-Q"},
       .messages = written_line("nodelist.008"),
       .written = {{"nodelist.008", week.new_list}}},
      {.why = "-Q keeps the errors, the notes and the folder's line",
       .files = {{"nodelist.099", w001},
                 {"nodediff.008", d008},
                 {"nodediff.a08", std::string("\x1a\x08NODEDIFF.008", 14)},
                 {"nodelist.txt", "notes of the sysop\r\n"}},
       .args = {"-Q"},
       .messages = unread_format_error("nodediff.a08", "ARC") + not_a_list_note("nodelist.txt") +
                   written_line("nodelist.008") + other_choice_note("nodelist.099", "nodelist.008"),
       .status = 1,
       .written = {{"nodelist.008", w008}}},
      {.why = "a chain of two weeks, the second's check value with a leading zero",
       .files = {{"nodelist.001", w001}, {"nodediff.008", d008}, {"nodediff.015", d015}},
       .messages = step_008 + "nodelist.015 from nodelist.008 and nodediff.015: CRC 01489 ok\n" +
                   "nodelist.015 written\n",
       .written = {{"nodelist.015", w015}}},
      {.why = "last week's result is there: only the new week's diff applies",
       .files = {{"nodelist.001", w001},
                 {"nodelist.008", w008},
                 {"nodediff.008", d008},
                 {"nodediff.015", d015}},
       .messages = step_line("nodelist.015", "nodelist.008", "nodediff.015", stated(w015)) +
                   written_line("nodelist.015"),
       .written = {{"nodelist.015", w015}}},
      {.why = "of two diffs for one list, the later result wins",
       .files = {{"nodelist.001", w001},
                 {"nodediff.008", d008},
                 {"nodediff.x15", make_diff(w001, w015)}},
       .messages = step_008 +
                   step_line("nodelist.015", "nodelist.001", "nodediff.x15", stated(w015)) +
                   written_line("nodelist.015"),
       .written = {{"nodelist.015", w015}}},
      {.why = "the folder holds the current list: nothing to do",
       .files = {{"nodelist.008", w008}},
       .messages = up_to_date_line("nodelist.008")},
      {.why = "a stale diff is passed over without a word",
       .files = {{"nodelist.008", w008}, {"nodediff.001", d001}},
       .messages = up_to_date_line("nodelist.008")},
      {.why = "a diff applied before is passed over without a word",
       .files = {{"nodelist.001", w001}, {"nodediff.008", d008}, {"nodelist.008", w008}},
       .messages = up_to_date_line("nodelist.008")},
      {.why = "an LF-only copy of the current list counts as up to date",
       .files = {{"nodelist.001", w001}, {"nodediff.008", d008}, {"nodelist.008", lf_only(w008)}},
       .messages = up_to_date_line("nodelist.008")},
      {.why = "the current list under another list's name counts as up to date",
       .files = {{"nodelist.001", w001}, {"nodediff.008", d008}, {"nodelist.108", lf_only(w008)}},
       .messages = up_to_date_line("nodelist.108")},
      {.why = "a copy without its Ctrl-Z counts as up to date",
       .files = {{"nodelist.001", w001},
                 {"nodediff.008", d008},
                 {"nodelist.008", w008.substr(0, w008.size() - 1)}},
       .messages = up_to_date_line("nodelist.008")},
      {.why = "an LF-only start gives a DOS text",
       .files = {{"nodelist.001", lf_only(w001)}, {"nodediff.008", lf_only(d008)}},
       .messages = step_008 + written_line("nodelist.008"),
       .written = {{"nodelist.008", w008}}},
      {.why = "the start's name gives the written name's case",
       .files = {{"NODELIST.001", w001}, {"nodediff.008", d008}},
       .messages = step_line("NODELIST.008", "NODELIST.001", "nodediff.008", stated(w008)) +
                   written_line("NODELIST.008"),
       .written = {{"NODELIST.008", w008}}},
      {.why = "a missing week is an error once the verified list is safe",
       .files = {{"nodelist.001", w001}, {"nodediff.015", d015}},
       .messages = needs_w008("nodediff.015") + up_to_date_line("nodelist.001"),
       .status = 1},
      {.why = "two differing results of one date: an error, nothing written",
       .files = {{"nodelist.001", w001},
                 {"nodediff.008", d008},
                 {"nodediff.a08", make_diff(w001, other_w008())}},
       .messages = conflict_error("nodediff.008", "nodediff.a08"),
       .status = 1},
      {.why = "-O with two differing results: nothing goes out",
       .files = {{"nodelist.001", w001},
                 {"nodediff.008", d008},
                 {"nodediff.a08", make_diff(w001, other_w008())}},
       .args = {"-O"},
       .messages = conflict_error("nodediff.008", "nodediff.a08"),
       .status = 1},
      {.why = "the year's wrap, the older list pruned",
       .files = {{"nodelist.362", wrap.old_list}, {"nodediff.003", wrap.diff}},
       .args = {"-P"},
       .messages = wrap_step + written_line("nodelist.003") + removed_line("nodelist.362"),
       .written = {{"nodelist.003", wrap.new_list}},
       .removed = {"nodelist.362"}},
      {.why = "the year's wrap unpruned: the other tools still read the old list",
       .files = {{"nodelist.362", wrap.old_list}, {"nodediff.003", wrap.diff}},
       .messages = wrap_step + written_line("nodelist.003") +
                   other_choice_note("nodelist.362", "nodelist.003"),
       .written = {{"nodelist.003", wrap.new_list}}},
      {.why = "-P keeps what is not a dated list of the folder",
       .files = {{"nodelist.359", w359},
                 {"nodelist.001", w001},
                 {"nodediff.001", d001},
                 {"nodediff.008", d008},
                 {"nodelist.txt", "notes of the sysop\r\n"}},
       .args = {"-P"},
       .messages = not_a_list_note("nodelist.txt") + step_008 + written_line("nodelist.008") +
                   removed_line("nodelist.001") + removed_line("nodelist.359"),
       .written = {{"nodelist.008", w008}},
       .removed = {"nodelist.001", "nodelist.359"}},
      {.why = "a name that lies about its day",
       .files = {{"nodelist.099", w001}, {"nodediff.008", d008}},
       .messages = step_line("nodelist.008", "nodelist.099", "nodediff.008", stated(w008)) +
                   written_line("nodelist.008") + other_choice_note("nodelist.099", "nodelist.008"),
       .written = {{"nodelist.008", w008}}},
      {.why = "a name clash: an error, the entry left as it is",
       .files = {{"nodelist.001", w001},
                 {"nodediff.008", d008},
                 {"NODELIST.008", "not a list\r\n"}},
       .messages = not_a_list_note("NODELIST.008") + step_008 + clash_error("NODELIST.008"),
       .status = 1},
      {.why = "a directory with the new list's name clashes",
       .files = {{"nodelist.001", w001}, {"nodediff.008", d008}, {"nodelist.008", "<dir>"}},
       .messages = step_008 + clash_error("nodelist.008"),
       .status = 1},
      {.why = "-O writes the list to standard output and leaves the folder alone",
       .files = {{"nodelist.001", w001}, {"nodediff.008", d008}},
       .args = {"-O"},
       .messages = step_008 + output_line("nodelist.008"),
       .out = w008},
      {.why = "-O of a folder up to date, and -P with it removes nothing",
       .files = {{"nodelist.001", w001}, {"nodelist.008", lf_only(w008)}},
       .args = {"-O", "-P"},
       .messages = output_line("nodelist.008"),
       .out = w008},
      {.why = "-O -P with two folders changes neither",
       .files = {{"nl/nodelist.359", w359}, {"nl/nodelist.001", w001}, {"nd/nodediff.008", d008}},
       .args = {"-O", "-P"},
       .messages = step_008 + output_line("nodelist.008"),
       .out = w008,
       .nl = "@/nl;@/nd"},
      {.why = "lists and diffs in folders of their own",
       .files = {{"nl/nodelist.001", w001}, {"nd/nodediff.008", d008}},
       .messages = step_008 + written_line("nodelist.008"),
       .written = {{"nl/nodelist.008", w008}},
       .nl = "@/nl;@/nd"},
      {.why = "a network whose lists and diffs share a base name",
       .files = {{"othernet.001", w001}, {"othernet.d08", d008}},
       .messages = step_line("othernet.008", "othernet.001", "othernet.d08", stated(w008)) +
                   written_line("othernet.008"),
       .written = {{"othernet.008", w008}},
       .nl = "@;@;othernet;othernet"},
      {.why = "the note on another base name names VARPO alone",
       .files = {{"othernet.099", w001}, {"othernet.d08", d008}},
       .messages = step_line("othernet.008", "othernet.099", "othernet.d08", stated(w008)) +
                   written_line("othernet.008") + varpo_choice_note("othernet.099", "othernet.008"),
       .written = {{"othernet.008", w008}},
       .nl = "@;@;othernet;othernet"},
      {.why = "a name of a packed list holding a plain list",
       .files = {{"nodelist.z01", w001}, {"nodediff.008", d008}},
       .messages = step_line("nodelist.008", "nodelist.z01", "nodediff.008", stated(w008)) +
                   written_line("nodelist.008"),
       .written = {{"nodelist.008", w008}}},
      {.why = "a start list that does not verify: an error, nothing written",
       .files = {{"nodelist.001", w001.substr(0, w001.size() - 4) + "XX\r\n\x1a"},
                 {"nodediff.008", d008}},
       .messages = crc_mismatch_error("nodelist.001", stated(w001),
                                      summed(w001.substr(0, w001.size() - 4) + "XX\r\n\x1a")),
       .status = 1},
      {.why = "-O of a start list that does not verify: nothing goes out",
       .files = {{"nodelist.001", w001.substr(0, w001.size() - 4) + "XX\r\n\x1a"}},
       .args = {"-O"},
       .messages = crc_mismatch_error("nodelist.001", stated(w001),
                                      summed(w001.substr(0, w001.size() - 4) + "XX\r\n\x1a")),
       .status = 1},
      {.why = "no dated list at all",
       .files = {{"nodediff.008", d008}},
       .messages = no_list_error("nodelist.* or nodediff.*", "@"),
       .status = 1},
  };
  // Each case gets a folder of its own, so their order does not matter.
  for (const FolderCase& c : cases)
    check_case(c);
}

// The lines of `diff` with line `number` (1 = the first) replaced by
// `line`, or with `line` added at the end when `number` is past the last.
std::string with_line(const std::string& diff, std::size_t number, const std::string& line) {
  std::vector<std::string> lines = ts::lines_as_read(diff);
  // A number past the end by any amount adds one line directly after the last, so no gap is filled
  // with empty lines.
  if (number > lines.size())
    lines.push_back(line);
  else
    lines[number - 1] = line;
  std::string text;
  for (const std::string& l : lines)
    text += l + "\r\n";
  return text;
}

// Separates what earns a note from what is an error. A file that is no list, has no usable date,
// or is a broken diff for some other list gets a note and the status stays 0. A broken diff that
// continues the list held is an error with status 1, since this week's list may depend on it.
TEST(MendoUpdate, TellsWhatEachCandidateIs) {
  using ts::headed_list;
  // Only the text up to the date, so that the lists below can differ in what follows it: no day
  // number, a wrong one, or one far along the line.
  const std::string head_008 = ";A Testnet Nodelist for Friday, January 8, 2027";
  // Without a day number in the first line the extension has to come from the date: 8 January is
  // day 8, so the file is named nodelist.008.
  const std::string no_day_number = headed_list(head_008, fixture_body(2));
  // The date is still 8 January but the line claims day 009. The claim wins over the calendar, and
  // the written file is nodelist.009.
  const std::string other_day_number =
      headed_list(head_008 + " -- Day number 009", fixture_body(2));
  // The 200000 characters stand between the date and the day number, so a reader that stops early
  // would lose the number, and the diff has to carry the long line unharmed.
  const std::string long_head =
      headed_list(head_008 + " --" + std::string(200000, '=') + " Day number 008", fixture_body(2));
  // The same bytes under a second name. Both diffs would give the same list, so the program must
  // apply one of them and must not report a conflict.
  const std::string d008_twin = d008;
  // In the case with one folder named twice, "@" and "@/" are the same directory; reading both
  // would find each file a second time. In the last case the list comes from the diff folder as
  // NODELIST.008 but is written in lower case, as its name follows the base name of the setting
  // and not that of the file found there.
  const FolderCase cases[] = {
      {.why = "a list without a date",
       .files = {{"nodelist.001", w001},
                 {"nodelist.002", headed_list(";A Testnet", fixture_body(5))}},
       .messages = undated_list_note("nodelist.002") + up_to_date_line("nodelist.001") +
                   other_choice_note("nodelist.002", "nodelist.001")},
      {.why = "a date the calendar lacks",
       .files = {{"nodelist.001", w001},
                 {"nodelist.060", fixture_list("February 30, 2027", "061", fixture_body(5))}},
       .messages = undated_list_note("nodelist.060") + up_to_date_line("nodelist.001") +
                   other_choice_note("nodelist.060", "nodelist.001")},
      {.why = "a diff whose added first line has no date",
       .files = {{"nodelist.001", w001},
                 {"nodediff.008", with_line(d008, 4, ";A Testnet Nodelist : 00000")}},
       .messages = undated_diff_note("nodediff.008") + up_to_date_line("nodelist.001")},
      {.why = "a bad command before the first A, in a diff for another list",
       .files = {{"nodelist.001", w001}, {"nodediff.015", with_line(d015, 3, "A 1")}},
       .messages = bad_diff_note("nodediff.015") + up_to_date_line("nodelist.001")},
      {.why = "a bad command before the first A, in a diff for the current list",
       .files = {{"nodelist.001", w001}, {"nodediff.008", with_line(d008, 3, "A 1")}},
       .messages = apply_error("nodediff.008", "nodelist.001", "a bad command in line 3") +
                   up_to_date_line("nodelist.001"),
       .status = 1},
      {.why = "a Ctrl-Z alone is no list",
       .files = {{"nodelist.001", w001}, {"nodediff.008", "\x1a"}},
       .messages = not_a_list_note("nodediff.008") + up_to_date_line("nodelist.001")},
      {.why = "long extensions are no candidates",
       .files = {{"nodelist.001", w001}, {"nodelist.0008", w008}, {"nodediff.0008", d008}},
       .messages = up_to_date_line("nodelist.001")},
      {.why = "names of either case",
       .files = {{"NodeList.001", w001}, {"NODEDIFF.008", d008}},
       .messages = step_line("NodeList.008", "NodeList.001", "NODEDIFF.008", stated(w008)) +
                   written_line("NodeList.008"),
       .written = {{"NodeList.008", w008}}},
      {.why = "one folder named twice is read once",
       .files = {{"nodelist.001", w001}, {"nodediff.008", d008}},
       .messages = step_008 + written_line("nodelist.008"),
       .written = {{"nodelist.008", w008}},
       .nl = "@;@/"},
      {.why = "a copy of a diff is applied once, under the first name",
       .files = {{"nodelist.001", w001}, {"nodediff.008", d008}, {"nodediff.a08", d008_twin}},
       .messages = step_008 + written_line("nodelist.008"),
       .written = {{"nodelist.008", w008}}},
      {.why = "a diff closed by a Ctrl-Z",
       .files = {{"nodelist.001", w001}, {"nodediff.008", d008 + "\x1a"}},
       .messages = step_008 + written_line("nodelist.008"),
       .written = {{"nodelist.008", w008}}},
      {.why = "no day number: the name from the day of the year",
       .files = {{"nodelist.001", w001}, {"nodediff.008", make_diff(w001, no_day_number)}},
       .messages =
           step_line("nodelist.008", "nodelist.001", "nodediff.008", stated(no_day_number)) +
           written_line("nodelist.008"),
       .written = {{"nodelist.008", no_day_number}}},
      {.why = "the day number written in the list names it",
       .files = {{"nodelist.001", w001}, {"nodediff.008", make_diff(w001, other_day_number)}},
       .messages =
           step_line("nodelist.009", "nodelist.001", "nodediff.008", stated(other_day_number)) +
           written_line("nodelist.009"),
       .written = {{"nodelist.009", other_day_number}}},
      {.why = "a first line longer than any buffer",
       .files = {{"nodelist.001", w001}, {"nodediff.008", make_diff(w001, long_head)}},
       .messages = step_line("nodelist.008", "nodelist.001", "nodediff.008", stated(long_head)) +
                   written_line("nodelist.008"),
       .written = {{"nodelist.008", long_head}}},
      {.why = "a full list in the diff folder: the setting's base name",
       .files = {{"nl/nodelist.001", w001}, {"nd/NODELIST.008", w008}},
       .messages = written_line("nodelist.008"),
       .written = {{"nl/nodelist.008", w008}},
       .nl = "@/nl;@/nd"},
  };
  for (const FolderCase& c : cases)
    check_case(c);
}

// A candidate that cannot be read may hold this week's list or diff: it is an
// error, and the run still writes the current list from the rest, then ends
// with status 1, so a weekly job never takes last week's list for success.
TEST(MendoUpdate, ACandidateItCannotReadFailsTheRunYetTheRestIsWritten) {
  // The length is given because the bytes end in a zero byte, which the constructor without a
  // length would take for the end: 2 bytes, 12 characters of the name and the zero make 15.
  const std::string arc("\x1a\x08NODEDIFF.008\0", 15);
  // For the cases a week later, where nodelist.008 is already there and the next step starts from
  // it.
  const std::string step_015 =
      step_line("nodelist.015", "nodelist.008", "nodediff.015", stated(w015));
  // The cases share status 1 whatever was written, and the error on the unread file comes before
  // the step lines because candidates are read before anything is applied. Where -P is given,
  // nodelist.008 stays: an error in the run holds back every removal. In the last case the diff
  // folder is fine, but without a list folder there is no start list, so both the folder error and
  // the missing list are told.
  const FolderCase cases[] = {
      {.why = "an ARC diff beside the plain one",
       .files = {{"nodelist.001", w001}, {"nodediff.008", d008}, {"nodediff.a08", arc}},
       .messages =
           unread_format_error("nodediff.a08", "ARC") + step_008 + written_line("nodelist.008"),
       .status = 1,
       .written = {{"nodelist.008", w008}}},
      {.why = "a week later the ARC file is still there: still an error",
       .files = {{"nodelist.001", w001},
                 {"nodelist.008", w008},
                 {"nodediff.a08", arc},
                 {"nodediff.015", d015}},
       .messages =
           unread_format_error("nodediff.a08", "ARC") + step_015 + written_line("nodelist.015"),
       .status = 1,
       .written = {{"nodelist.015", w015}}},
      {.why = "and -P removes nothing while it is",
       .files = {{"nodelist.008", w008}, {"nodediff.a08", arc}, {"nodediff.015", d015}},
       .args = {"-P"},
       .messages =
           unread_format_error("nodediff.a08", "ARC") + step_015 + written_line("nodelist.015"),
       .status = 1,
       .written = {{"nodelist.015", w015}}},
      {.why = "an ARJ file",
       .files = {{"nodelist.001", w001},
                 {"nodediff.008", d008},
                 {"nodediff.j08", std::string("\x60\xea\x26\x00\x1e", 5)}},
       .messages =
           unread_format_error("nodediff.j08", "ARJ") + step_008 + written_line("nodelist.008"),
       .status = 1,
       .written = {{"nodelist.008", w008}}},
      {.why = "an empty file, a transfer that failed",
       .files = {{"nodelist.001", w001}, {"nodediff.008", d008}, {"nodediff.a08", ""}},
       .messages = empty_error("nodediff.a08") + step_008 + written_line("nodelist.008"),
       .status = 1,
       .written = {{"nodelist.008", w008}}},
      {.why = "an empty file and -O: the list still goes out",
       .files = {{"nodelist.001", w001}, {"nodediff.008", d008}, {"nodelist.a08", ""}},
       .args = {"-O"},
       .messages = empty_error("nodelist.a08") + step_008 + output_line("nodelist.008"),
       .status = 1,
       .out = w008},
      {.why = "a nodediff folder misspelt in the setting, named in full",
       .files = {{"nl/nodelist.001", w001}, {"nl/nodediff.008", d008}},
       .messages = folder_error("@/nodiff") + step_008 + written_line("nodelist.008"),
       .status = 1,
       .written = {{"nl/nodelist.008", w008}},
       .nl = "@/nl;@/nodiff/"},
      {.why = "a nodediff folder that is a file",
       .files = {{"nodelist.001", w001}, {"nodediff.008", d008}},
       .messages = folder_error("@/nodediff.008") + step_008 + written_line("nodelist.008"),
       .status = 1,
       .written = {{"nodelist.008", w008}},
       .nl = "@;@/nodediff.008"},
      {.why = "a nodelist folder that is not there: nothing to read from or write to",
       .files = {{"nd/nodediff.008", d008}},
       .messages =
           folder_error("@/gone") + no_list_error("nodelist.* or nodediff.*", "@/gone or @/nd"),
       .status = 1,
       .nl = "@/gone;@/nd"},
  };
  for (const FolderCase& c : cases)
    check_case(c);
}

// The errors that leave a sysop to find a list say where MENDO looked, and
// which list a diff needs.
TEST(MendoUpdate, SaysWhereItLookedAndWhatAListNeeds) {
  // Cuts the first line from its " : " to the line end, which takes away the check value of the
  // list the diff continues and leaves the date. The error can then name the needed list by date
  // alone, hence the empty string passed for the number.
  std::string d008_no_crc = d008;
  d008_no_crc.replace(d008_no_crc.find(" : "), d008_no_crc.find("\r\n") - d008_no_crc.find(" : "),
                      "");
  // When the bases for lists and diffs differ only in letter case, the error names one pattern,
  // "othernet.*", instead of the same one twice. The edition cases turn on what the diff
  // continues. If that list is here and sound, the diff leads to another edition of the week held.
  // If it is absent, or its contents fail the check, the diff counts as unapplied and the needed
  // date and check value are told.
  const FolderCase cases[] = {
      {.why = "no dated list: both folders and both patterns",
       .files = {{"nl/nodelist.txt", "notes of the sysop\r\n"}, {"nd/nodediff.008", d008}},
       .messages = not_a_list_note("nodelist.txt") +
                   no_list_error("nodelist.* or nodediff.*", "@/nl or @/nd"),
       .status = 1,
       .nl = "@/nl;@/nd"},
      {.why = "no dated list: a network's lists under the default base name",
       .files = {{"othernet.001", w001}},
       .messages = no_list_error("nodelist.* or nodediff.*", "@"),
       .status = 1},
      {.why = "no dated list: one base for lists and diffs, written in two cases",
       .files = {{"nodediff.008", d008}},
       .messages = no_list_error("othernet.*", "@"),
       .status = 1,
       .nl = "@;@;othernet;OTHERNET"},
      {.why = "a diff whose list is missing: its date and check value",
       .files = {{"nodelist.001", w001}, {"nodediff.015", d015}},
       .messages = needs_w008("nodediff.015") + up_to_date_line("nodelist.001"),
       .status = 1},
      {.why = "a diff whose list is missing and whose first line has no check value",
       .files = {{"nodelist.359", w359}, {"nodediff.008", d008_no_crc}},
       .messages = ts::mendo::unapplied_error("nodediff.008", "January 1, 2027", "") +
                   up_to_date_line("nodelist.359"),
       .status = 1},
      {.why = "a diff from a list here to another edition of the week held",
       .files = {{"nodelist.001", w001},
                 {"nodelist.008", w008},
                 {"nodediff.a08", make_diff(w001, other_w008())}},
       .messages =
           other_edition_error("nodediff.a08", "nodelist.001") + up_to_date_line("nodelist.008"),
       .status = 1},
      {.why = "a diff that continues another edition of the week held: both named",
       .files = {{"nodelist.008", w008}, {"nodediff.015", make_diff(other_w008(), w015)}},
       .messages = ts::mendo::unapplied_error("nodediff.015", "January 8, 2027",
                                              ts::mendo::five_digits(stated(other_w008())),
                                              "nodelist.008") +
                   up_to_date_line("nodelist.008"),
       .status = 1},
      {.why = "a list here that fits but fails its CRC is not the list the diff needs",
       .files = {{"nodelist.001", w001.substr(0, w001.size() - 4) + "XX\r\n\x1a"},
                 {"nodelist.008", w008},
                 {"nodediff.a08", make_diff(w001, other_w008())}},
       .messages = ts::mendo::unapplied_error("nodediff.a08", "January 1, 2027",
                                              ts::mendo::five_digits(stated(w001))) +
                   up_to_date_line("nodelist.008"),
       .status = 1},
  };
  for (const FolderCase& c : cases)
    check_case(c);
}

// What -P may delete: lists with a date, in the nodelist folder, older than the current one, and
// only when the run had no error. Removals are told in name order here, so nodelist.001 comes
// before nodelist.359 although the latter is older.
TEST(MendoUpdate, PrunesOnlyOlderListsOfTheNodelistFolder) {
  // In the third case nd/nodelist.358 is a dated list older than the current one, yet it stays
  // because it lies in the diff folder. The diffs in both folders stay too. The LF-only
  // nodelist.001 of the first case shows that the line ends do not shield an old list from
  // removal.
  const FolderCase cases[] = {
      {.why = "up to date, the older lists go",
       .files = {{"nodelist.359", w359}, {"nodelist.001", lf_only(w001)}, {"nodelist.008", w008}},
       .args = {"-P"},
       .messages = up_to_date_line("nodelist.008") + removed_line("nodelist.001") +
                   removed_line("nodelist.359"),
       .removed = {"nodelist.001", "nodelist.359"}},
      {.why = "an error: nothing is removed",
       .files = {{"nodelist.359", w359}, {"nodelist.001", w001}, {"nodediff.015", d015}},
       .args = {"-P"},
       .messages = needs_w008("nodediff.015") + up_to_date_line("nodelist.001") +
                   other_choice_note("nodelist.359", "nodelist.001"),
       .status = 1},
      {.why = "lists of the diff folder, archives and diffs stay",
       .files = {{"nl/nodelist.359", w359},
                 {"nl/nodelist.001", w001},
                 {"nl/nodediff.001", d001},
                 {"nd/nodelist.358", w359},
                 {"nd/nodediff.008", d008}},
       .args = {"-P"},
       .messages = step_008 + written_line("nodelist.008") + removed_line("nodelist.001") +
                   removed_line("nodelist.359"),
       .written = {{"nl/nodelist.008", w008}},
       .removed = {"nl/nodelist.001", "nl/nodelist.359"},
       .nl = "@/nl;@/nd"},
      // One folder of the disk, however the setting writes it: each entry
      // read once, through the nodelist folder, so -P sees its lists.
      {.why = "the nodediff folder written as the nodelist folder with /. after it",
       .files = {{"nodelist.001", w001}, {"nodediff.008", d008}},
       .args = {"-P"},
       .messages = step_008 + written_line("nodelist.008") + removed_line("nodelist.001"),
       .written = {{"nodelist.008", w008}},
       .removed = {"nodelist.001"},
       .nl = "@;@/."},
      {.why = "the nodelist folder written with /. after it",
       .files = {{"nodelist.001", w001}, {"nodediff.008", d008}},
       .args = {"-P"},
       .messages = step_008 + written_line("nodelist.008") + removed_line("nodelist.001"),
       .written = {{"nodelist.008", w008}},
       .removed = {"nodelist.001"},
       .nl = "@/.;@"},
      {.why = "-Q keeps the removals' lines",
       .files = {{"nodelist.001", w001}, {"nodediff.008", d008}},
       .args = {"-Q", "-P"},
       .messages = written_line("nodelist.008") + removed_line("nodelist.001"),
       .written = {{"nodelist.008", w008}},
       .removed = {"nodelist.001"}},
  };
  for (const FolderCase& c : cases)
    check_case(c);
}

// Whatever is wrong with the diff, the start list stays the current one: the run tells the reason,
// reports nodelist.001 as up to date, ends with status 1 and adds no file. The reasons include
// line numbers, which are worked out from the diffs so that they follow the fixture.
TEST(MendoUpdate, RefusesEachBrokenDiffAndWritesNothing) {
  const std::string up_to_date = up_to_date_line("nodelist.001");
  // Also the place to add a command: `with_line` puts number `d008_lines` + 1 after the last line.
  const std::size_t d008_lines = ts::lines_as_read(d008).size();
  // Without its leading semicolon, as the case puts that in front. It has the date and day number
  // of 8 January but no check value, so the diff can be dated yet not verified.
  const std::string no_crc_first =
      "A Testnet Nodelist for Friday, January 8, 2027 -- Day number 008";
  ASSERT_EQ(ts::lines_as_read(d008)[4], "C5") << "the fixture's first copy";
  // The line number of a command added after the last line.
  const std::string added = std::to_string(d008_lines + 1);
  // `reason` is the part of the error that differs from case to case; the names of diff and start
  // list are added in the loop.
  const struct {
    const char* why;
    std::string diff;
    std::string reason;
  } edited[] = {
      {"a small letter", with_line(d008, 5, "c5"), "a bad command in line 5"},
      {"a count of zero", with_line(d008, 5, "C0"), "a bad command in line 5"},
      {"a blank after the count", with_line(d008, 5, "C5 "), "a bad command in line 5"},
      {"a sign before the count", with_line(d008, 5, "C+5"), "a bad command in line 5"},
      {"another letter", with_line(d008, 5, "X5"), "a bad command in line 5"},
      {"an empty line at the end", d008 + "\r\n", "a bad command in line " + added},
      {"an A past the end", with_line(d008, d008_lines + 1, "A1"),
       "an A command in line " + added + " reaches past its end"},
      {"a C past the old list's end", with_line(d008, d008_lines + 1, "C1"),
       "a C or D command in line " + added + " reaches past the end of nodelist.001"},
      {"a D past the old list's end", with_line(d008, d008_lines + 1, "D1"),
       "a C or D command in line " + added + " reaches past the end of nodelist.001"},
      {"the old list not used to its end",
       with_line(d008, d008_lines,
                 "C" + std::to_string(std::stoul(ts::lines_as_read(d008).back().substr(1)) - 1)),
       "nodelist.001 has lines left after the last command"},
      {"no CRC in the new first line", with_line(d008, 4, ";" + no_crc_first),
       "no CRC in the new first line"},
  };
  // `d008` already uses the old list up to its end, so one more C1 or D1 has nothing to take, and
  // an added A1 has no text line after it. For the unused end, the count of the last command is
  // lowered by one: a closing "C9" would become "C8", leaving one old line over.
  for (const auto& b : edited)
    check_case({.why = b.why,
                .files = {{"nodelist.001", w001}, {"nodediff.008", b.diff}},
                .messages = apply_error("nodediff.008", "nodelist.001", b.reason) + up_to_date,
                .status = 1});

  // nlgen's faults, each breaking one check alone.
  auto broken = [](const char* fault) {
    // Seed and size are the same for all five weeks, so they differ only in the fault asked for.
    return ts::generated_week({"--seed", "31", "--nodes", "500", "--break", fault});
  };
  // Kept in named variables because the table below holds references to them, and because their
  // diffs are also counted for the expected line numbers.
  const ts::GeneratedWeek wrong_crc = broken("wrong-crc"), add_past_end = broken("add-past-end"),
                          copy_past_end = broken("copy-past-end"),
                          old_end_unused = broken("old-end-unused"),
                          date_not_later = broken("date-not-later");
  // A count of lines is also the number of the last line, as numbering starts at 1.
  auto lines = [](const ts::GeneratedWeek& week) { return ts::lines_as_read(week.diff).size(); };
  // The wrong-crc reason needs both numbers of the list the diff should give: what its first line
  // claims and what its contents add up to.
  const struct {
    const char* fault;
    const ts::GeneratedWeek& week;
    std::string reason;
  } faults[] = {
      {"wrong-crc", wrong_crc,
       "CRC mismatch (first line " + ts::mendo::five_digits(stated(wrong_crc.new_list)) +
           ", contents " + ts::mendo::five_digits(summed(wrong_crc.new_list)) + ")"},
      // The A stands before the diff's last line.
      {"add-past-end", add_past_end,
       "an A command in line " + std::to_string(lines(add_past_end) - 1) + " reaches past its end"},
      // The C is the last line.
      {"copy-past-end", copy_past_end,
       "a C or D command in line " + std::to_string(lines(copy_past_end)) +
           " reaches past the end of nodelist.001"},
      {"old-end-unused", old_end_unused, "nodelist.001 has lines left after the last command"},
      {"date-not-later", date_not_later, "the new list is not dated later"},
  };
  // The start list comes from the same generated week as the diff. With `w001` the diff would not
  // fit the list at all, and the fault under test would never be reached.
  for (const auto& f : faults) {
    // An empty diff would be reported as an empty file and hide the fault, so the test stops and
    // names the fault that could not be made.
    ASSERT_FALSE(f.week.diff.empty()) << f.fault;
    check_case({.why = f.fault,
                .files = {{"nodelist.001", f.week.old_list}, {"nodediff.008", f.week.diff}},
                .messages = apply_error("nodediff.008", "nodelist.001", f.reason) + up_to_date,
                .status = 1});
  }
}

// Lists and diffs inside archives take part in the choice like plain files and are named
// "archive:member" in the messages. A list from an archive is always written out plain in these
// cases.
TEST(MendoUpdate, ReadsPackedFilesAsTheirPlainTwins) {
  // The archives are made while the test runs, so without a writer the test is skipped and the
  // reason shown, rather than failed.
  if (!ts::archive_writer_missing().empty())
    GTEST_SKIP() << ts::archive_writer_missing();
  using PackFormat = ts::ArchiveKind;
  const std::string zip_list = ts::make_archive(PackFormat::zip, {{"NODELIST.001", w001}});
  const std::string zip_diff = ts::make_archive(PackFormat::zip, {{"NODEDIFF.008", d008}});
  const std::string seven_list = ts::make_archive(PackFormat::seven_zip, {{"NODELIST.001", w001}});
  // Packed with LF line ends while the case expects `w008` with CR LF, so it also shows that a
  // list is turned into a DOS text on its way out of an archive.
  const std::string zip_w008 = ts::make_archive(PackFormat::zip, {{"NODELIST.008", lf_only(w008)}});
  // `make_archive` gives an empty string when it could not write the format. The test stops then,
  // as the cases would otherwise run into the error for empty files.
  ASSERT_FALSE(zip_list.empty() || zip_diff.empty() || seven_list.empty() || zip_w008.empty());
  // Unlike a plain start list, NODELIST.Z01 does not pass its letter case on: the result is
  // nodelist.008. In the last case the run works in nl/sub, so a member "../x" written by its name
  // would land at nl/x and "../../y" at y, both within the tree compared afterwards; the file
  // .keep is there only to create that folder. The damaged or encrypted archives are errors with
  // status 1, while one with no members or with an inner archive only gets a note.
  const FolderCase cases[] = {
      {.why = "a packed list and a packed diff",
       .files = {{"NODELIST.Z01", zip_list}, {"NODEDIFF.Z08", zip_diff}},
       .messages = step_line("nodelist.008", "NODELIST.Z01:NODELIST.001",
                             "NODEDIFF.Z08:NODEDIFF.008", stated(w008)) +
                   written_line("nodelist.008"),
       .written = {{"nodelist.008", w008}}},
      {.why = "a 7z list, whose name the other tools take for a list's",
       .files = {{"nodelist.7z1", seven_list}, {"nodediff.008", d008}},
       .messages =
           step_line("nodelist.008", "nodelist.7z1:NODELIST.001", "nodediff.008", stated(w008)) +
           written_line("nodelist.008") + other_choice_note("nodelist.7z1", "nodelist.008"),
       .written = {{"nodelist.008", w008}}},
      {.why = "a packed full list newer than the plain one, found in the diff folder",
       .files = {{"nl/nodelist.001", w001}, {"nd/nodelist.z08", zip_w008}},
       .messages = written_line("nodelist.008"),
       .written = {{"nl/nodelist.008", w008}},
       .nl = "@/nl;@/nd"},
      {.why = "a list and its diff in one archive",
       .files = {{"nodelist.z08", ts::make_archive(PackFormat::zip, {{"NODELIST.001", w001},
                                                                     {"NODEDIFF.008", d008}})}},
       .messages = step_line("nodelist.008", "nodelist.z08:NODELIST.001",
                             "nodelist.z08:NODEDIFF.008", stated(w008)) +
                   written_line("nodelist.008"),
       .written = {{"nodelist.008", w008}}},
      {.why = "an archive inside an archive is not opened",
       .files = {{"nodelist.001", w001},
                 {"nodediff.z08", ts::make_archive(PackFormat::zip, {{"NODEDIFF.Z08", zip_diff}})}},
       .messages = not_a_list_note("nodediff.z08:NODEDIFF.Z08") + up_to_date_line("nodelist.001")},
      {.why = "a plain list is chosen before its packed twin",
       .files = {{"nodelist.001", w001}, {"nodelist.z01", zip_list}},
       .messages = up_to_date_line("nodelist.001")},
      {.why = "a packed file cut short is an error, and the rest still makes the list",
       .files = {{"nodelist.001", w001},
                 {"nodediff.008", d008},
                 {"nodediff.z08", zip_diff.substr(0, zip_diff.size() / 2)}},
       .messages = damaged_error("nodediff.z08") + step_008 + written_line("nodelist.008"),
       .status = 1,
       .written = {{"nodelist.008", w008}}},
      {.why = "a member encrypted the zip's traditional way",
       .files = {{"nodelist.001", w001},
                 {"nodediff.008", d008},
                 {"nodediff.z08",
                  ts::make_archive(PackFormat::zip_zipcrypto, {{"NODEDIFF.008", d008}})}},
       .messages = encrypted_error("nodediff.z08:NODEDIFF.008", "nodediff.z08") + step_008 +
                   written_line("nodelist.008"),
       .status = 1,
       .written = {{"nodelist.008", w008}}},
      {.why = "an archive with no members is a note",
       .files = {{"nodelist.001", w001},
                 {"nodediff.008", d008},
                 {"nodediff.z08", ts::make_archive(PackFormat::zip, {})},
                 {"nodediff.708", ts::make_archive(PackFormat::seven_zip, {})}},
       .messages = no_members_note("nodediff.708") + no_members_note("nodediff.z08") + step_008 +
                   written_line("nodelist.008"),
       .written = {{"nodelist.008", w008}}},
      {.why = "a member named ../x is read, never written",
       .files = {{"nl/nodelist.001", w001},
                 {"nl/nodelist.z08",
                  ts::make_archive(PackFormat::zip, {{"../x", w008}, {"../../y", d015}})},
                 {"nl/sub/.keep", ""}},
       .messages =
           step_line("nodelist.015", "nodelist.z08:../x", "nodelist.z08:../../y", stated(w015)) +
           written_line("nodelist.015"),
       .written = {{"nl/nodelist.015", w015}},
       .nl = "@/nl",
       .cwd = "nl/sub"},
  };
  for (const FolderCase& c : cases)
    check_case(c);
  // AES where the library's writer has it (it needs a crypto library).
  const std::string aes = ts::make_archive(PackFormat::zip_aes, {{"NODEDIFF.008", d008}});
  // An empty result means the writer has no AES here, and the case is left out without failing the
  // test.
  if (!aes.empty())
    check_case({.why = "a member encrypted with AES",
                .files = {{"nodelist.001", w001}, {"nodediff.008", d008}, {"nodediff.z08", aes}},
                .messages = encrypted_error("nodediff.z08:NODEDIFF.008", "nodediff.z08") +
                            step_008 + written_line("nodelist.008"),
                .status = 1,
                .written = {{"nodelist.008", w008}}});
}

// These runs never change the folder, so they share one. The cases that get as far as reading it
// find nodelist.008 and have nothing to apply.
TEST(MendoCommandLine, HelpVersionAndBadArguments) {
  TempDir dir;
  write_file(dir.file("nodelist.008"), w008);
  // In the five-argument case each option is a valid one and repeats are used, so it is the number
  // of arguments that brings up the usage text. "-quiet" and "-o" act as -Q and -O, as the list on
  // standard output shows.
  const struct {
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
    const char* why;
  } cases[] = {
      {{"--version"}, ts::mendo::version, ts::mendo::banner, 0, "the version"},
      {{"-X"}, "", ts::mendo::banner + ts::mendo::usage, 1, "an unknown option"},
      {{"list"}, "", ts::mendo::banner + ts::mendo::usage, 1, "an argument without a dash"},
      {{"-Q", "-O", "-P", "-Q", "-O"},
       "",
       ts::mendo::banner + ts::mendo::usage,
       1,
       "five arguments"},
      {{"-quiet", "-o"},
       w008,
       done_err(output_line("nodelist.008")),
       0,
       "letters of either case, the rest of the word ignored"},
      {{"--verify", "-Q"},
       "",
       done_err(up_to_date_line("nodelist.008")),
       0,
       "--verify changes nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The folder is given through the setting even where the arguments are wrong, so that a usage
    // error cannot be mistaken for a missing setting.
    const RunResult result = ts::run_with_nl(mendo_program, dir.path(), c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    EXPECT_TRUE(result.out == c.out) << result.out.size() << " bytes out";
  }
  // Checked once after the last case: a file written by any of the runs would still be here.
  EXPECT_EQ(ts::folder_names(dir.path()), std::vector<std::string>{"nodelist.008"});
}

// Three settings compete: the NL variable, a first -C file and a second one. Only the second leads
// to the folder with the list and the diff, while the others name a folder that does not exist, so
// a run that took either of them could not write nodelist.008.
TEST(MendoCommandLine, SettingFromTheConfigurationFile) {
  TempDir dir;
  fs::create_directories(dir.file("lists"));
  write_file(dir.file("lists/nodelist.001"), w001);
  write_file(dir.file("lists/nodediff.008"), d008);
  // The second line shows that a configuration file may go on after the setting.
  write_file(dir.file("first.cfg"), dir.file("nowhere") + "\r\nignored line\r\n");
  write_file(dir.file("nl.cfg"), dir.file("lists") + "\r\n");
  RunOptions options;
  // The -Q between the two files shows that other options may stand between them, and it keeps the
  // step line out of the expected text.
  options.args = {"-C" + dir.file("first.cfg"), "-Q", "-C" + dir.file("nl.cfg")};
  options.env = {{"NL", dir.file("nowhere")}};
  const RunResult result = ts::run_program(mendo_program, options);
  EXPECT_EQ(result.err, done_err(written_line("nodelist.008"))) << "the last -C counts";
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(read_file(dir.file("lists/nodelist.008")) == w008);
}

// `list` with one byte of its body changed: its check value fails.
std::string damaged(std::string list) {
  // Moves past the first line, which holds the claimed check value and must stay as it is. The
  // list must have CR LF line ends and a comma in its body.
  std::size_t at = list.find("\r\n") + 2;
  // The byte after the first comma opens the second field, so "Zone,7," would become "Zone,x,".
  // Length and line ends do not change.
  at = list.find(',', at) + 1;
  // The choice between two letters makes sure the byte really changes, even if it was an "x"
  // already. A CRC of 16 bits detects any change confined to one byte, so the damage cannot go
  // unnoticed.
  list[at] = list[at] == 'x' ? 'y' : 'x';
  return list;
}

// Several lists of one date, damaged lists and reissued weeks. A list that fails its check is
// never taken as the current one, but it is not overwritten or removed in these cases either;
// whether it is told depends on whether the run needed it or could put a sound list in its place.
TEST(MendoChoice, TheNewestListTheFoldersCanGive) {
  using ts::mendo::damaged_copy_error;
  using ts::mendo::list_conflict_error;
  // Here, too, the newer list has the lower extension, 003 after 362, so the damaged copy has to
  // be recognised as the newest by its date.
  const ts::GeneratedWeek wrap =
      ts::generated_week({"--seed", "23", "--nodes", "300", "--date", "1996-12-27"});
  ASSERT_FALSE(wrap.diff.empty());
  const std::string wrap_step =
      step_line("nodelist.003", "nodelist.362", "nodediff.003", stated(wrap.new_list));
  // The date in the first line is intact, so this file still presents itself as the newest list
  // and only its contents give it away.
  const std::string broken_003 = damaged(wrap.new_list);
  // Names both numbers of the damaged file and where the sound list came from. The last argument
  // is false because the list does not go to standard output; the -O case below passes true.
  const std::string broken_003_error =
      damaged_copy_error("nodelist.003", stated(broken_003), summed(broken_003),
                         "was made from nodelist.362 and nodediff.003", false);
  // The network's own edition of 8 January, and the week it continues to.
  const std::string reissued = other_w008();
  // Built like `other_w008`, with the same entry before the last line, so that the reissued week
  // and the one after it belong together.
  std::vector<std::string> body = fixture_body(3);
  body.insert(body.end() - 1, ",91,Reissued_Point,Redcliff_NL,Dirk_Dunmere,7-000-000-0091,300,MO");
  const std::string w015_of_reissue = fixture_list("January 15, 2027", "015", body);
  // Continues the reissued edition and not `w008`. With both lists of 8 January in the folder, the
  // check value in the diff's first line decides which one is the start.
  const std::string d015_of_reissue = make_diff(reissued, w015_of_reissue);

  // A vector, since cases that need an archive writer are added below. A damaged nodelist.359
  // costs no word when its diff leads only to the week already held, but is an error once
  // nodediff.x08 would start from it. Two editions of 8 January do no harm as long as the next
  // diff leads past them. In the last case an added "C1" makes that diff fail, the two editions
  // remain the latest, and the program writes neither.
  std::vector<FolderCase> cases = {
      {.why = "a damaged newest list beside what makes it: rebuilt, told, left as it is",
       .files = {{"nodelist.362", wrap.old_list},
                 {"nodediff.003", wrap.diff},
                 {"nodelist.003", broken_003}},
       .messages = wrap_step + broken_003_error,
       .status = 1},
      {.why = "-O gives the rebuilt list",
       .files = {{"nodelist.362", wrap.old_list},
                 {"nodediff.003", wrap.diff},
                 {"nodelist.003", broken_003}},
       .args = {"-O"},
       .messages = wrap_step + output_line("nodelist.003") +
                   damaged_copy_error("nodelist.003", stated(broken_003), summed(broken_003),
                                      "was made from nodelist.362 and nodediff.003", true),
       .status = 1,
       .out = wrap.new_list},
      {.why = "a damaged newest list of another name: an error, the current list written",
       .files = {{"nodelist.362", wrap.old_list},
                 {"nodediff.003", wrap.diff},
                 {"nodelist.103", broken_003}},
       .messages = crc_mismatch_error("nodelist.103", stated(broken_003), summed(broken_003)) +
                   wrap_step + written_line("nodelist.003") +
                   other_choice_note("nodelist.362", "nodelist.003"),
       .status = 1,
       .written = {{"nodelist.003", wrap.new_list}}},
      {.why = "a damaged list that no diff needs costs no word",
       .files = {{"nodelist.359", damaged(w359)}, {"nodelist.001", w001}, {"nodediff.001", d001}},
       .messages =
           up_to_date_line("nodelist.001") + other_choice_note("nodelist.359", "nodelist.001")},
      {.why = "a damaged old list that a diff to apply fits: an error, the rest goes on",
       .files = {{"nodelist.359", damaged(w359)},
                 {"nodelist.001", w001},
                 {"nodediff.008", d008},
                 {"nodediff.x08", make_diff(w359, w008)}},
       .messages = step_008 +
                   crc_mismatch_error("nodelist.359", stated(w359), summed(damaged(w359))) +
                   written_line("nodelist.008") + other_choice_note("nodelist.359", "nodelist.008"),
       .status = 1,
       .written = {{"nodelist.008", w008}}},
      {.why = "two editions of the week, the next diff continuing the second",
       .files = {{"nodelist.001", w001},
                 {"nodediff.008", d008},
                 {"nodelist.008", w008},
                 {"nodelist.108", reissued},
                 {"nodediff.015", d015_of_reissue}},
       .messages =
           step_line("nodelist.015", "nodelist.108", "nodediff.015", stated(w015_of_reissue)) +
           written_line("nodelist.015") + other_choice_note("nodelist.108", "nodelist.015"),
       .written = {{"nodelist.015", w015_of_reissue}}},
      {.why = "two editions of the latest week: an error, nothing written",
       .files = {{"nodelist.008", w008},
                 {"nodelist.108", reissued},
                 {"nodediff.015", d015_of_reissue + "C1\r\n"}},
       .messages = apply_error("nodediff.015", "nodelist.108",
                               "a C or D command in line " +
                                   std::to_string(ts::lines_as_read(d015_of_reissue).size() + 1) +
                                   " reaches past the end of nodelist.108") +
                   list_conflict_error("nodelist.008", "nodelist.108"),
       .status = 1},
  };
  // Only these two cases depend on the writer, so they are left out without it and the others
  // still run.
  if (ts::archive_writer_missing().empty()) {
    const std::string zip_reissued =
        ts::make_archive(ts::ArchiveKind::zip, {{"NODELIST.008", reissued}});
    ASSERT_FALSE(zip_reissued.empty());
    // The plain nodelist.008 is a sound list of the same date, but the diff continues the edition
    // in the archive, so the start is taken from there. With -P both older plain lists go and
    // NODELIST.Z08 stays, as archives are not removed.
    cases.push_back({.why = "the network's edition in an archive beside the one made here",
                     .files = {{"nodelist.001", w001},
                               {"nodediff.008", d008},
                               {"nodelist.008", w008},
                               {"NODELIST.Z08", zip_reissued},
                               {"nodediff.015", d015_of_reissue}},
                     .args = {"-P"},
                     .messages = step_line("nodelist.015", "NODELIST.Z08:NODELIST.008",
                                           "nodediff.015", stated(w015_of_reissue)) +
                                 written_line("nodelist.015") + removed_line("nodelist.001") +
                                 removed_line("nodelist.008"),
                     .written = {{"nodelist.015", w015_of_reissue}},
                     .removed = {"nodelist.001", "nodelist.008"}});
    // The claimed value is the same as in `w008`, because `damaged` leaves the first line alone;
    // that is why the message below can use `stated(w008)` for the broken file.
    const std::string broken_008 = damaged(w008);
    // Nothing is applied here, so no step line is expected: the sound twin is found ready in the
    // archive. The damaged entry has the name the result would need and is not replaced, which
    // makes the run end with status 1.
    cases.push_back(
        {.why = "a damaged list beside its packed twin: the entry left as it is, and told",
         .files = {{"nodelist.008", broken_008},
                   {"NODELIST.Z08",
                    ts::make_archive(ts::ArchiveKind::zip, {{"NODELIST.008", w008}})}},
         .messages = damaged_copy_error("nodelist.008", stated(w008), summed(broken_008),
                                        "is NODELIST.Z08:NODELIST.008", false),
         .status = 1});
  }
  for (const FolderCase& c : cases)
    check_case(c);
}

// With 601 equal diffs the step must be told once and the list written once. A program that
// treated each copy as a new diff would report many steps or a conflict.
TEST(MendoChoice, ManyCopiesOfOneDiffAreAppliedOnce) {
  // Copies in the diff folder, and one in the list folder that is listed
  // first; the step line names the first in name order.
  Files files = {{"nl/nodelist.001", w001}, {"nl/nodediff.z08", d008}};
  // Letters begin at index 10, which the loop uses to start each extension with a letter.
  const std::string digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  // Counts in base 6 for the last two places and moves to the next letter after 36 names, so the
  // 600 extensions are distinct: 0 gives "a00", 36 gives "b00" and 599 gives "q35".
  for (int i = 0; i < 600; ++i)
    files["nd/nodediff." + std::string(1, digits[i / 36 % 36 + 10]) + digits[i / 6 % 6] +
          digits[i % 6]] = d008;
  // The start of the chosen name is "a00" although nodediff.z08 lies in the folder read first, so
  // the order of names counts across both folders. The list goes to the nodelist folder, and the
  // copies stay where they are.
  check_case({.why = "600 copies and one",
              .files = files,
              .messages = step_line("nodelist.008", "nodelist.001", "nodediff.a00", stated(w008)) +
                          written_line("nodelist.008"),
              .written = {{"nl/nodelist.008", w008}},
              .nl = "@/nl;@/nd"});
}

}  // namespace
