// MENDO's chain by itself: the start it chooses, the rounds it applies and
// the conflicts it refuses, read from what it reports and returns.

#include "updater/chain.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/nodelist/nodelist_location.h"
#include "tests/support/mendo_fixture.h"
#include "tests/support/run_program.h"
#include "updater/candidates.h"
#include "updater/report.h"

namespace ts = testing_support;
using updater::Candidate;
using updater::Event;
using updater::Report;
using updater::RunEnd;

namespace {

// Fills in the fields in which the start_choice cases differ. A member of -1 is a plain file; 0
// and up is a place in an archive.
Candidate text(const char* name, updater::TextKind kind, updater::Date date, int member = -1) {
  Candidate c;
  c.name = name;
  c.kind = kind;
  c.date = date;
  c.place.member = member;
  return c;
}

// Tests the order of preference: latest date, then plain file before archive member, then name.
// For the last two rules the winner stands once first and once last, so neither taking the first
// match nor the last would pass. Z.Z08:a wins as member 1 over member 0, so the name counts and
// not the place in the archive.
TEST(ChainStart, LatestListThenPlainFileThenNameOrder) {
  using updater::TextKind;
  const updater::Date day1{2027, 1, 1}, day8{2027, 1, 8};
  const struct {
    std::vector<Candidate> candidates;
    // Index into candidates, or -1 when none of them is a list.
    int chosen;
    const char* why;
  } cases[] = {
      {{text("nodelist.008", TextKind::list, day8), text("nodelist.001", TextKind::list, day1)},
       0,
       "the latest date, wherever it is listed"},
      {{text("nodelist.001", TextKind::list, day1), text("nodediff.008", TextKind::diff, day8)},
       0,
       "a diff is no start"},
      {{text("NODELIST.Z08:NODELIST.008", TextKind::list, day8, 0),
        text("nodelist.zz8", TextKind::list, day8)},
       1,
       "of one date, a plain file before an archive member listed first"},
      {{text("nodelist.008", TextKind::list, day8),
        text("NODELIST.A08:NODELIST.008", TextKind::list, day8, 0)},
       0,
       "of one date, a plain file before an archive member listed after it"},
      {{text("nodelist.b08", TextKind::list, day8), text("nodelist.a08", TextKind::list, day8)},
       1,
       "of two plain files, the first name"},
      {{text("Z.Z08:b", TextKind::list, day8, 0), text("Z.Z08:a", TextKind::list, day8, 1)},
       1,
       "of two members, the first name"},
      {{text("nodelist.a08", TextKind::list, day8), text("nodelist.b08", TextKind::list, day8)},
       0,
       "the first name, listed first"},
      {{text("nodediff.008", TextKind::diff, day8)}, -1, "no list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(updater::start_choice(c.candidates), c.chosen);
  }
}

// What the chain reports, in order.
struct Collected final : updater::ReportSink {
  // Keeps a copy, so that the tests can look at the lines after build has returned.
  void report(const Report& line) override { lines.push_back(line); }
  std::vector<Report> lines;
};

// A folder of lists and diffs, gathered and chained as a run does.
class ChainRun {
public:
  void put(const std::string& name, const std::string& bytes) {
    ts::write_file(dir_.file(name), bytes);
  }
  // Gathers the folder and builds the chain; the end it came to.
  RunEnd build() {
    setting_ = nl::split_nl_setting(dir_.path());
    gatherer_.reset(new updater::CandidateGatherer);
    chain_.reset(new updater::Chain);
    // The lines of the gathering are dropped here, so collected holds the chain's alone. This has
    // to come before start, which works on the candidates gathered.
    gatherer_->gather(setting_, &candidates_, [](const std::string&, updater::LineKind) {});
    // With no list to start from the run ends before anything is built, and the caller gets that
    // in the same form as an ending error from build.
    if (!chain_->start(&candidates_, setting_.nodelist_dir, setting_.nodelist_base))
      return updater::report_of(Event::no_list, {});
    RunEnd end = chain_->build(nl::ToolOptions{}, collected);
    // An empty end means that no error stopped the run, though lines for failed or damaged files
    // may have been collected. Diffs left unapplied are judged just in that case; after an ending
    // error the collected lines are those of build alone.
    if (!end)
      chain_->judge_unapplied(collected);
    return end;
  }
  updater::Chain& chain() { return *chain_; }
  // The files of the run's own in the folder.
  std::size_t work_files() const {
    // rfind from position 0 can match at the start of the name alone, and the comparison adds 1 or
    // 0.
    std::size_t count = 0;
    for (const std::string& name : ts::folder_names(dir_.path()))
      count += name.rfind(updater::work_file_prefix, 0) == 0;
    return count;
  }
  // The body runs before the members are destroyed, so the work files are given up while the
  // folder is still there. chain_ is null if build was not called.
  ~ChainRun() {
    if (chain_)
      chain_->discard_work_files();
  }

  Collected collected;

private:
  // Members are destroyed from the last to the first: the chain goes before the candidates whose
  // address it was given, and the folder goes last. Keep this order when adding a member.
  ts::TempDir dir_;
  nl::NodelistSetting setting_;
  std::vector<Candidate> candidates_;
  std::unique_ptr<updater::CandidateGatherer> gatherer_;
  std::unique_ptr<updater::Chain> chain_;
};

// Three lists a week apart. The second argument matches the extension the tests expect of a made
// list, 008 for January 8. The number given to fixture_body sets the contents apart: the tests get
// a rival January 8 list by giving 5 or 6 in place of 2.
const std::string week1 = ts::fixture_list("January 1, 2027", "001", ts::fixture_body(1));
const std::string week2 = ts::fixture_list("January 8, 2027", "008", ts::fixture_body(2));
const std::string week3 = ts::fixture_list("January 15, 2027", "015", ts::fixture_body(3));

// nodediff.015 is made from week2, which is not in the folder, so it fits nothing until the first
// round has made nodelist.008. A step line gives the made list in name, the list it came from in
// other and the diff in third.
TEST(ChainRounds, EachRoundContinuesTheLatestList) {
  ChainRun run;
  run.put("nodelist.001", week1);
  run.put("nodediff.008", ts::make_diff(week1, week2));
  run.put("nodediff.015", ts::make_diff(week2, week3));
  ASSERT_FALSE(run.build());
  ASSERT_EQ(run.collected.lines.size(), 2u);
  const Report& first = run.collected.lines[0];
  EXPECT_EQ(first.event, Event::step);
  EXPECT_EQ(first.name, "nodelist.008");
  EXPECT_EQ(first.other, "nodelist.001");
  EXPECT_EQ(first.third, "nodediff.008");
  const Report& second = run.collected.lines[1];
  EXPECT_EQ(second.name, "nodelist.015");
  EXPECT_EQ(second.other, "nodelist.008");
  EXPECT_EQ(second.third, "nodediff.015");
  // This is the name worked out for the list. The bytes of a made list are in a work file, which
  // is why they are read through place.path.
  EXPECT_EQ(run.chain().current_file_name(), "nodelist.015");
  EXPECT_EQ(ts::read_file(run.chain().current_list().place.path), week3);
}

TEST(ChainRounds, AFailedDiffIsReportedAndTheRoundGoesOn) {
  ChainRun run;
  run.put("nodelist.001", week1);
  // The inner find below stops at the CR LF before A1, and adding 6 passes A1 and both line ends,
  // so the outer search begins at the new first line. It matches the CR LF and C behind that line,
  // and 2 more is the C itself. This relies on make_diff writing an A1 and then a C.
  std::string broken = ts::make_diff(week1, week2);
  // The command after the new first line, in line 5.
  broken[broken.find("\r\nC", broken.find("\r\nA1\r\n") + 6) + 2] = 'X';
  run.put("nodediff.008", broken);
  // The same diff unharmed, under a name that sorts after nodediff.008, so the failure is met
  // first and the step follows it.
  run.put("nodediff.108", ts::make_diff(week1, week2));
  ASSERT_FALSE(run.build());
  ASSERT_EQ(run.collected.lines.size(), 2u);
  const Report& failed = run.collected.lines[0];
  EXPECT_EQ(failed.event, Event::apply_failed);
  EXPECT_EQ(failed.name, "nodediff.008");
  EXPECT_EQ(failed.other, "nodelist.001");
  EXPECT_EQ(failed.failure, updater::ApplyFailure::bad_command);
  EXPECT_EQ(failed.line, 5u);
  EXPECT_EQ(run.collected.lines[1].third, "nodediff.108");
  EXPECT_EQ(run.chain().current_file_name(), "nodelist.008");
}

// A diff that makes `new_list` of `old_list` by deleting every old line and
// adding every new one: other bytes than make_diff's, the same list.
std::string replacing_diff(const std::string& old_list, const std::string& new_list) {
  const std::vector<std::string> old_lines = ts::lines_as_read(old_list);
  const std::vector<std::string> new_lines = ts::lines_as_read(new_list);
  // The first line is counted among the deleted ones though it also heads the diff: for lists of
  // 12 and 13 lines the commands are D12 and A13. The lines are held without their ends, so CR LF
  // is put back behind each.
  std::string diff = old_lines[0] + "\r\nD" + std::to_string(old_lines.size()) + "\r\nA" +
                     std::to_string(new_lines.size()) + "\r\n";
  for (const std::string& line : new_lines)
    diff += line + "\r\n";
  return diff;
}

TEST(ChainRounds, TwoDiffsOfOneRoundAndDate) {
  const std::string other_week2 = ts::fixture_list("January 8, 2027", "008", ts::fixture_body(5));
  const struct {
    std::string second;
    // The diff that each step line should name, in order. It is empty for the conflict, where no
    // line may be collected: the two results are compared before a step is reported.
    std::vector<std::string> steps;
    bool conflict;
    const char* why;
  } cases[] = {
      {ts::make_diff(week1, week2),
       {"nodediff.008"},
       false,
       "a copy of the diff: applied once, the first name in the step line"},
      {ts::lf_only(ts::make_diff(week1, week2)),
       {"nodediff.008"},
       false,
       "a copy with other line ends holds the same commands: applied once"},
      {replacing_diff(week1, week2),
       {"nodediff.008", "nodediff.108"},
       false,
       "another diff that makes the same list: both applied, one list kept"},
      {ts::make_diff(week1, other_week2), {}, true, "two different lists: the run ends"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ChainRun run;
    run.put("nodelist.001", week1);
    // Written before nodediff.008, so that nodediff.008 comes first in the results by its name and
    // not by the order of writing.
    run.put("nodediff.108", c.second);
    run.put("nodediff.008", ts::make_diff(week1, week2));
    RunEnd end = run.build();
    if (c.conflict) {
      ASSERT_TRUE(end);
      EXPECT_EQ(end->event, Event::conflict);
      EXPECT_EQ(end->name, "nodediff.008");
      EXPECT_EQ(end->other, "nodediff.108");
      EXPECT_TRUE(run.collected.lines.empty());
      continue;
    }
    EXPECT_FALSE(end);
    ASSERT_EQ(run.collected.lines.size(), c.steps.size());
    for (std::size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(run.collected.lines[i].third, c.steps[i]);
    // Whichever diffs were applied, the list must be week2 byte for byte. In the case with two
    // steps, the second list made is the same and its file must be gone again.
    EXPECT_EQ(ts::read_file(run.chain().current_list().place.path), week2);
    // The current list and nothing else of the run's own in the folder.
    EXPECT_EQ(run.work_files(), 1u);
  }
}

// One letter of the body changes case while the first line stays, so the value stated there no
// longer fits. This is the one list in the folder, so there is none to fall back on and the run
// ends; the damaged lists in ChainChoice below have a sound one beside them.
TEST(ChainRounds, TheStartMustSumToItsCheckValue) {
  std::string damaged = week1;
  damaged[damaged.find("Lantern_BBS")] = 'l';
  const struct {
    std::string diff;
    const char* why;
  } cases[] = {
      {ts::make_diff(week1, week2), "summed beside the first diff applied"},
      {{}, "summed alone when no diff fits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ChainRun run;
    run.put("nodelist.001", damaged);
    // An empty diff stands for no file at all, which is the second case.
    if (!c.diff.empty())
      run.put("nodediff.008", c.diff);
    RunEnd end = run.build();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->event, Event::crc_mismatch);
    EXPECT_EQ(end->name, "nodelist.001");
    // The value stated in the first line against the one summed from the contents.
    EXPECT_NE(end->first_line, end->contents);
  }
}

// The diff needs week2, which nothing here supplies. That is reported as a line and does not end
// the run, so build returns an empty end and the start remains the current list.
TEST(ChainRounds, ADiffThatContinuesNoListIsAnError) {
  ChainRun run;
  run.put("nodelist.001", week1);
  run.put("nodediff.015", ts::make_diff(week2, week3));
  ASSERT_FALSE(run.build());
  ASSERT_EQ(run.collected.lines.size(), 1u);
  EXPECT_EQ(run.collected.lines[0].event, Event::unapplied);
  EXPECT_EQ(run.collected.lines[0].name, "nodediff.015");
  EXPECT_EQ(run.chain().current_file_name(), "nodelist.001");
}

// `list` with one byte of its body changed: its check value fails.
std::string damaged(std::string list) {
  // The text must hold Lantern_BBS: find would otherwise give npos, an index out of range. The
  // first line is untouched, so the list keeps its date and is still weighed as a candidate. The
  // parameter is a copy, which leaves the shared week constants whole.
  list[list.find("Lantern_BBS")] = 'l';
  return list;
}

TEST(ChainChoice, TheNewestListThatVerifiesIsTheBaseLine) {
  const std::string week4 = ts::fixture_list("January 22, 2027", "022", ts::fixture_body(4));
  // Another edition of the second week, and the third week made from it.
  const std::string reissued = ts::fixture_list("January 8, 2027", "008", ts::fixture_body(6));
  // Body 7 and not 3, so that current_bytes shows which edition was continued: week3 itself would
  // have the same name and date but other bytes.
  const std::string week3_of_reissue =
      ts::fixture_list("January 15, 2027", "015", ts::fixture_body(7));
  // In the last case two step lines name nodelist.015, since nodediff.015 makes it from week2 and
  // nodediff.x15 makes the same list from week1; nodediff.022 then continues it. In the fourth,
  // nodediff.008 leads to no list later than nodelist.008, so it is neither applied nor reported
  // as left over.
  const struct {
    const char* why;
    std::vector<std::pair<std::string, std::string>> files;
    // Each line: its event and the name it gives.
    std::vector<std::pair<Event, std::string>> lines;
    std::string current;
    std::string current_bytes;
    // Set where the made list takes the damaged file's own name, nodelist.008. The damage is then
    // told through damaged_copy() and there is no crc_mismatch line. In the case after it the
    // damaged file is nodelist.108, so it gets a line and this stays false.
    bool damaged_copy = false;
  } cases[] = {
      {"a damaged newest list: the one before it, and the diff that makes the week",
       {{"nodelist.001", week1},
        {"nodelist.008", damaged(week2)},
        {"nodediff.008", ts::make_diff(week1, week2)}},
       {{Event::step, "nodelist.008"}},
       "nodelist.008",
       week2,
       true},
      {"a damaged newest list under another name is an error of its own",
       {{"nodelist.001", week1},
        {"nodelist.108", damaged(week2)},
        {"nodediff.008", ts::make_diff(week1, week2)}},
       {{Event::crc_mismatch, "nodelist.108"}, {Event::step, "nodelist.008"}},
       "nodelist.008",
       week2},
      {"a damaged newest list and nothing that makes it: the list before it",
       {{"nodelist.001", week1}, {"nodelist.008", damaged(week2)}},
       {{Event::crc_mismatch, "nodelist.008"}},
       "nodelist.001",
       week1},
      {"a damaged old list that no diff needs costs no word",
       {{"nodelist.001", damaged(week1)},
        {"nodelist.008", week2},
        {"nodediff.008", ts::make_diff(week1, week2)}},
       {},
       "nodelist.008",
       week2},
      {"a damaged old list that a diff to apply fits is an error, the rest goes on",
       {{"nodelist.001", damaged(week1)},
        {"nodelist.008", week2},
        {"nodediff.008", ts::make_diff(week1, week2)},
        {"nodediff.015", ts::make_diff(week2, week3)},
        {"nodediff.x15", ts::make_diff(week1, week3)}},
       {{Event::step, "nodelist.015"}, {Event::crc_mismatch, "nodelist.001"}},
       "nodelist.015",
       week3},
      {"two editions of a week: the diff continues the one after the first in order",
       {{"nodelist.008", week2},
        {"nodelist.a08", reissued},
        {"nodediff.015", ts::make_diff(reissued, week3_of_reissue)}},
       {{Event::step, "nodelist.015"}},
       "nodelist.015",
       week3_of_reissue},
      {"every diff later than the base line, to every list it fits, over two weeks",
       {{"nodelist.001", week1},
        {"nodelist.008", week2},
        {"nodediff.015", ts::make_diff(week2, week3)},
        {"nodediff.x15", ts::make_diff(week1, week3)},
        {"nodediff.022", ts::make_diff(week3, week4)}},
       {{Event::step, "nodelist.015"},
        {Event::step, "nodelist.015"},
        {Event::step, "nodelist.022"}},
       "nodelist.022",
       week4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ChainRun run;
    for (const auto& [name, bytes] : c.files)
      run.put(name, bytes);
    // No case here ends the run, not even those with a crc_mismatch line, because each folder
    // holds a list that verifies to go on from.
    ASSERT_FALSE(run.build());
    // ASSERT, because the loop indexes the collected lines by the expected count.
    ASSERT_EQ(run.collected.lines.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(run.collected.lines[i].event, c.lines[i].first) << i;
      EXPECT_EQ(run.collected.lines[i].name, c.lines[i].second) << i;
    }
    EXPECT_EQ(run.chain().current_file_name(), c.current);
    EXPECT_EQ(ts::read_file(run.chain().current_list().place.path), c.current_bytes);
    EXPECT_EQ(bool(run.chain().damaged_copy()), c.damaged_copy);
    if (c.damaged_copy) {
      const Report& copy = *run.chain().damaged_copy();
      EXPECT_EQ(copy.event, Event::damaged_copy);
      EXPECT_EQ(copy.name, "nodelist.008");
      // What the sound list of that name was made from: the base list, then the diff.
      EXPECT_EQ(copy.names, (std::vector<std::string>{"nodelist.001", "nodediff.008"}));
      EXPECT_NE(copy.first_line, copy.contents);
    }
  }
}

// Two editions of one date do no harm when a diff continues one of them, as a case above shows.
// Here that diff fails, so January 8 stays the latest date and nothing decides between the two
// lists.
TEST(ChainChoice, TwoEditionsOfTheLatestDateAreAnError) {
  const std::string reissued = ts::fixture_list("January 8, 2027", "008", ts::fixture_body(6));
  std::string broken = ts::make_diff(reissued, week3);
  // Spoils the command behind the new first line, as in the failed diff test above, so no list of
  // January 15 can be made.
  broken[broken.find("\r\nC", broken.find("\r\nA1\r\n") + 6) + 2] = 'X';
  ChainRun run;
  run.put("nodelist.008", week2);
  run.put("nodelist.a08", reissued);
  run.put("nodediff.015", broken);
  RunEnd end = run.build();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->event, Event::list_conflict);
  EXPECT_EQ(end->name, "nodelist.008");
  EXPECT_EQ(end->other, "nodelist.a08");
  ASSERT_EQ(run.collected.lines.size(), 1u);
  EXPECT_EQ(run.collected.lines[0].event, Event::apply_failed);
  // The diff was tried on nodelist.a08, the edition it was made from, and its failure is reported
  // before the run ends.
  EXPECT_EQ(run.collected.lines[0].other, "nodelist.a08");
}

}  // namespace
