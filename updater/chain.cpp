#include "updater/chain.h"

#include "common/frame/frame.h"
#include "common/nodelist/background_sum.h"
#include "updater/apply.h"
#include "updater/list_name.h"
#include "updater/list_writer.h"
#include "updater/messages.h"
#include "updater/report.h"
#include "updater/text_cursor.h"

namespace updater {

namespace {

// A list made in a round.
struct Result {
  std::size_t diff;
  CurrentList list;
  std::uint16_t crc;
};

std::vector<Candidate>* candidates = nullptr;
std::string work_dir;
std::string base;
CurrentList current;
std::vector<Result> results;
// The list being made, until it joins the results or becomes the current one.
std::unique_ptr<platform::NewFile> making;
// The first lines of every list read, or made and verified, in this run.
std::vector<LineDigest> seen_first_lines;
bool start_verified = false;

TextInput old_input;
TextInput diff_input;
TextCursor old_cursor;
TextCursor diff_cursor;
ListWriter writer;

std::string name_for(std::string_view day_number, Date date) {
  return list_file_name(base, day_number, date);
}

void verify_start(const nl::NodelistCrc& crc, bool read_whole) {
  if (!read_whole)
    fatal(read_error(current.name));
  if (!crc.has_value())
    fatal(no_crc_error(current.name));
  if (!crc.matches())
    fatal(crc_mismatch_error(current.name, crc.first_line_value(), crc.contents()));
}

// The start's own sum, when no diff has read it.
void verify_start_alone() {
  nl::NodelistCrc crc;
  if (!old_input.open(current.place, nl::KeepLineEnd::as_read))
    fatal(read_error(current.name));
  old_input.reader().sum_into(&crc);
  old_input.reader().skip_rest();
  bool whole = !old_input.failed();
  old_input.close();
  verify_start(crc, whole);
}

// The folder of the lists being made, as a write error names it.
std::string_view work_place() {
  return work_dir.empty() ? std::string_view(".") : std::string_view(work_dir);
}

// A new file of the work folder, as `making`.
void new_work_file() {
  making = std::make_unique<platform::NewFile>();
  if (!making->create(work_dir, work_file_prefix))
    fatal(write_error(work_place()));
}

bool fits(const Candidate& diff) {
  if (diff.kind != TextKind::diff || diff.tried || !(diff.first_line == current.first_line))
    return false;
  switch (compare_lines(diff.place, 0, current.place, 0)) {
  case Compared::same: return true;
  case Compared::different: return false;
  case Compared::first_failed: report_error(read_error(diff.name)); return false;
  case Compared::second_failed: fatal(read_error(current.name));
  }
  return false;
}

// Applies one diff to the current list; a list made joins the round's
// results. The first diff applied to the start sums the start beside it.
void apply_one(std::size_t index) {
  Candidate& diff = (*candidates)[index];
  diff.tried = true;
  new_work_file();
  if (!old_input.open(current.place, &old_cursor))
    fatal(read_error(current.name));
  if (!diff_input.open(diff.place, &diff_cursor)) {
    old_input.close();
    making.reset();
    report_error(read_error(diff.name));
    return;
  }
  // The start's own sum, over the very bytes the pass reads, on a thread
  // beside it; the pass reads the old list to its end in any case.
  bool verify_old = !start_verified;
  static nl::BackgroundSum start_sum;
  if (verify_old) {
    start_sum.start();
    old_cursor.sum_into(&start_sum);
  }
  writer.begin(making.get());
  ApplyOutcome outcome = apply_diff(old_cursor, diff_cursor, writer, current.date);
  old_cursor.sum_into(nullptr);
  old_input.close();
  diff_input.close();
  if (verify_old && outcome.applied != Applied::old_unread) {
    start_verified = true;
    verify_start(start_sum.finish(), true);
  }
  switch (outcome.applied) {
  case Applied::made: break;
  case Applied::failed:
    making.reset();
    report_error(apply_error(diff.name, current.name, outcome.failure, outcome.line,
                             outcome.first_line_value, outcome.contents));
    return;
  case Applied::old_unread: fatal(read_error(current.name));
  case Applied::diff_unread:
    making.reset();
    report_error(read_error(diff.name));
    return;
  case Applied::not_written: fatal(write_error(work_place()));
  }
  Result result;
  result.diff = index;
  result.crc = outcome.contents;
  const FirstLineScan& first = writer.first_line();
  result.list.date = first.date();
  result.list.first_line = first.digest();
  if (first.has_day_number())
    result.list.day_number.assign(first.day_number());
  result.list.name = name_for(result.list.day_number, result.list.date);
  result.list.place = TextPlace{making->path(), -1};
  result.list.made = std::move(making);
  results.push_back(std::move(result));
}

// One round: every diff that fits the current list, applied; the latest of
// their lists becomes the current one. False when none fits.
bool run_round(const nl::ToolOptions& options) {
  std::vector<std::size_t> fitting;
  for (std::size_t i = 0; i < candidates->size(); ++i)
    if (fits((*candidates)[i]))
      fitting.push_back(i);
  if (fitting.empty())
    return false;
  results.clear();
  for (std::size_t index : fitting)
    apply_one(index);
  if (results.empty())
    return false;
  std::size_t latest = 0;
  for (std::size_t i = 0; i < results.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (!(results[i].list.date == results[j].list.date))
        continue;
      Compared same = compare_texts(results[j].list.place, results[i].list.place);
      if (same == Compared::different)
        fatal(conflict_error((*candidates)[results[j].diff].name,
                             (*candidates)[results[i].diff].name));
      if (same != Compared::same)
        fatal(read_error(results[same == Compared::first_failed ? j : i].list.name));
    }
    if (results[i].list.date > results[latest].list.date)
      latest = i;
  }
  for (const Result& result : results) {
    if (!options.quiet)
      report(
          step_line(result.list.name, current.name, (*candidates)[result.diff].name, result.crc));
    seen_first_lines.push_back(result.list.first_line);
  }
  if (current.made)
    current.made->discard();
  current = std::move(results[latest].list);
  for (Result& result : results)
    if (result.list.made)
      result.list.made->discard();
  results.clear();
  return true;
}

bool seen(const LineDigest& line) {
  for (const LineDigest& first : seen_first_lines)
    if (first == line)
      return true;
  return false;
}

}  // namespace

bool start_chain(std::vector<Candidate>* all, const std::string& folder,
                 const std::string& list_base) {
  candidates = all;
  work_dir = folder;
  int start = -1;
  for (std::size_t i = 0; i < all->size(); ++i) {
    const Candidate& c = (*all)[i];
    if (c.kind != TextKind::list)
      continue;
    seen_first_lines.push_back(c.first_line);
    if (start >= 0) {
      const Candidate& s = (*all)[static_cast<std::size_t>(start)];
      bool plain = c.place.member < 0, start_plain = s.place.member < 0;
      if (c.date < s.date)
        continue;
      if (c.date == s.date && (plain < start_plain || (plain == start_plain && c.name >= s.name)))
        continue;
    }
    start = static_cast<int>(i);
  }
  if (start < 0)
    return false;
  const Candidate& start_list = (*all)[static_cast<std::size_t>(start)];
  current.name = start_list.name;
  current.place = start_list.place;
  current.date = start_list.date;
  current.first_line = start_list.first_line;
  if (start_list.has_day_number)
    current.day_number.assign(start_list.day_number, 3);
  current.candidate = start;
  base = written_base(start_list.in_list_folder ? start_list.entry : std::string(), list_base);
  return true;
}

void build_chain(const nl::ToolOptions& options) {
  while (run_round(options)) {
  }
  if (!start_verified)
    verify_start_alone();
}

void judge_unapplied() {
  for (const Candidate& diff : *candidates) {
    if (diff.kind != TextKind::diff || diff.tried)
      continue;
    if (!diff.has_result)
      report(diff.bad_command ? bad_diff_note(diff.name) : undated_diff_note(diff.name));
    else if (!seen(diff.added_line) && !(diff.result_date < current.date))
      report_error(unapplied_error(diff.name));
  }
}

CurrentList& current_list() { return current; }

std::string current_file_name() { return name_for(current.day_number, current.date); }

void make_own_copy() {
  if (current.made)
    return;
  new_work_file();
  if (!old_input.open(current.place, &old_cursor))
    fatal(read_error(current.name));
  writer.begin(making.get());
  bool copied = copy_list(old_cursor, writer);
  bool read_failed = old_cursor.failed();
  old_input.close();
  if (!copied)
    fatal(read_failed ? read_error(current.name) : write_error(work_place()));
  current.place = TextPlace{making->path(), -1};
  current.made = std::move(making);
}

void discard_work_files() {
  for (Result& result : results)
    if (result.list.made)
      result.list.made->discard();
  if (current.made)
    current.made->discard();
  if (making)
    making->discard();
}

}  // namespace updater
