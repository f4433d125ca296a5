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

Candidate text(const char* name, updater::TextKind kind, updater::Date date, int member = -1) {
  Candidate c;
  c.name = name;
  c.kind = kind;
  c.date = date;
  c.place.member = member;
  return c;
}

TEST(ChainStart, LatestListThenPlainFileThenNameOrder) {
  using updater::TextKind;
  const updater::Date day1{2027, 1, 1}, day8{2027, 1, 8};
  const struct {
    std::vector<Candidate> candidates;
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
    gatherer_->gather(setting_, &candidates_, [](const std::string&, updater::LineKind) {});
    if (!chain_->start(&candidates_, setting_.nodelist_dir, setting_.nodelist_base))
      return updater::report_of(Event::no_list, {});
    RunEnd end = chain_->build(nl::ToolOptions{}, collected);
    if (!end)
      chain_->judge_unapplied(collected);
    return end;
  }
  updater::Chain& chain() { return *chain_; }
  ~ChainRun() {
    if (chain_)
      chain_->discard_work_files();
  }

  Collected collected;

private:
  ts::TempDir dir_;
  nl::NodelistSetting setting_;
  std::vector<Candidate> candidates_;
  std::unique_ptr<updater::CandidateGatherer> gatherer_;
  std::unique_ptr<updater::Chain> chain_;
};

const std::string week1 = ts::fixture_list("January 1, 2027", "001", ts::fixture_body(1));
const std::string week2 = ts::fixture_list("January 8, 2027", "008", ts::fixture_body(2));
const std::string week3 = ts::fixture_list("January 15, 2027", "015", ts::fixture_body(3));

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
  EXPECT_EQ(run.chain().current_file_name(), "nodelist.015");
  EXPECT_EQ(ts::read_file(run.chain().current_list().place.path), week3);
}

TEST(ChainRounds, AFailedDiffIsReportedAndTheRoundGoesOn) {
  ChainRun run;
  run.put("nodelist.001", week1);
  std::string broken = ts::make_diff(week1, week2);
  // The command after the new first line, in line 5.
  broken[broken.find("\r\nC", broken.find("\r\nA1\r\n") + 6) + 2] = 'X';
  run.put("nodediff.008", broken);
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

TEST(ChainRounds, TwoDiffsOfOneRoundAndDate) {
  const std::string other_week2 = ts::fixture_list("January 8, 2027", "008", ts::fixture_body(5));
  const struct {
    std::string second_new;
    bool conflict;
    const char* why;
  } cases[] = {
      {week2, false, "the same list twice: both applied"},
      {other_week2, true, "two different lists: the run ends"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ChainRun run;
    run.put("nodelist.001", week1);
    run.put("nodediff.008", ts::make_diff(week1, week2));
    run.put("nodediff.108", ts::make_diff(week1, c.second_new));
    RunEnd end = run.build();
    if (c.conflict) {
      ASSERT_TRUE(end);
      EXPECT_EQ(end->event, Event::conflict);
      EXPECT_EQ(end->name, "nodediff.008");
      EXPECT_EQ(end->other, "nodediff.108");
      EXPECT_TRUE(run.collected.lines.empty());
    } else {
      EXPECT_FALSE(end);
      ASSERT_EQ(run.collected.lines.size(), 2u);
      EXPECT_EQ(run.collected.lines[0].third, "nodediff.008");
      EXPECT_EQ(run.collected.lines[1].third, "nodediff.108");
    }
  }
}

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
    if (!c.diff.empty())
      run.put("nodediff.008", c.diff);
    RunEnd end = run.build();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->event, Event::crc_mismatch);
    EXPECT_EQ(end->name, "nodelist.001");
    EXPECT_NE(end->first_line, end->contents);
  }
}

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

}  // namespace
