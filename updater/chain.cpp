#include "updater/chain.h"

#include "common/frame/frame.h"
#include "common/nodelist/background_sum.h"
#include "common/text/text_cursor.h"
#include "updater/apply.h"
#include "updater/list_name.h"
#include "updater/list_writer.h"
#include "updater/messages.h"
#include "updater/report.h"

namespace updater {

std::string Chain::name_for(std::string_view day_number, Date date) const {
  return list_file_name(base_, day_number, date);
}

void Chain::verify_start(const nl::NodelistCrc& crc, bool read_whole) {
  if (!read_whole)
    fatal(read_error(current_.name));
  if (!crc.has_value())
    fatal(no_crc_error(current_.name));
  if (!crc.matches())
    fatal(crc_mismatch_error(current_.name, crc.first_line_value(), crc.contents()));
}

// The start's own sum, when no diff has read it.
void Chain::verify_start_alone() {
  nl::NodelistCrc crc;
  if (!old_input_.open(current_.place, nl::KeepLineEnd::as_read))
    fatal(read_error(current_.name));
  old_input_.reader().sum_into(&crc);
  old_input_.reader().skip_rest();
  bool whole = !old_input_.failed();
  old_input_.close();
  verify_start(crc, whole);
}

// The folder of the lists being made, as a write error names it.
std::string_view Chain::work_place() const {
  return work_dir_.empty() ? std::string_view(".") : std::string_view(work_dir_);
}

// A new file of the work folder, as `making_`.
void Chain::new_work_file() {
  making_ = std::make_unique<platform::NewFile>();
  if (!making_->create(work_dir_, work_file_prefix))
    fatal(write_error(work_place()));
}

bool Chain::fits(const Candidate& diff) {
  if (diff.kind != TextKind::diff || diff.tried || !(diff.first_line == current_.first_line))
    return false;
  switch (comparison_.compare_lines(diff.place, 0, current_.place, 0)) {
  case Compared::same: return true;
  case Compared::different: return false;
  case Compared::first_failed: report_error(read_error(diff.name)); return false;
  case Compared::second_failed: fatal(read_error(current_.name));
  }
  return false;
}

// Applies one diff to the current list; a list made joins the round's
// results. The first diff applied to the start sums the start beside it.
void Chain::apply_one(std::size_t index) {
  Candidate& diff = (*candidates_)[index];
  diff.tried = true;
  new_work_file();
  if (!old_input_.open(current_.place, &old_cursor_))
    fatal(read_error(current_.name));
  if (!diff_input_.open(diff.place, &diff_cursor_)) {
    old_input_.close();
    making_.reset();
    report_error(read_error(diff.name));
    return;
  }
  // The start's own sum, over the very bytes the pass reads, on a thread
  // beside it; the pass reads the old list to its end in any case.
  bool verify_old = !start_verified_;
  if (verify_old) {
    start_sum_.start();
    old_cursor_.sum_into(&start_sum_);
  }
  writer_.begin(making_.get());
  ApplyOutcome outcome = apply_diff(old_cursor_, diff_cursor_, writer_, current_.date);
  old_cursor_.sum_into(nullptr);
  old_input_.close();
  diff_input_.close();
  if (verify_old && outcome.applied != Applied::old_unread) {
    start_verified_ = true;
    verify_start(start_sum_.finish(), true);
  }
  switch (outcome.applied) {
  case Applied::made: break;
  case Applied::failed:
    making_.reset();
    report_error(apply_error(diff.name, current_.name, outcome.failure, outcome.line,
                             outcome.first_line_value, outcome.contents));
    return;
  case Applied::old_unread: fatal(read_error(current_.name));
  case Applied::diff_unread:
    making_.reset();
    report_error(read_error(diff.name));
    return;
  case Applied::not_written: fatal(write_error(work_place()));
  }
  Result result;
  result.diff = index;
  result.crc = outcome.contents;
  const FirstLineScan& first = writer_.first_line();
  result.list.date = first.date();
  result.list.first_line = first.digest();
  if (first.has_day_number())
    result.list.day_number.assign(first.day_number());
  result.list.name = name_for(result.list.day_number, result.list.date);
  result.list.place = TextPlace{making_->path(), -1};
  result.list.made = std::move(making_);
  results_.push_back(std::move(result));
}

// One round: every diff that fits the current list, applied; the latest of
// their lists becomes the current one. False when none fits.
bool Chain::run_round(const nl::ToolOptions& options) {
  std::vector<std::size_t> fitting;
  for (std::size_t i = 0; i < candidates_->size(); ++i)
    if (fits((*candidates_)[i]))
      fitting.push_back(i);
  if (fitting.empty())
    return false;
  results_.clear();
  for (std::size_t index : fitting)
    apply_one(index);
  if (results_.empty())
    return false;
  std::size_t latest = 0;
  for (std::size_t i = 0; i < results_.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (!(results_[i].list.date == results_[j].list.date))
        continue;
      Compared same = comparison_.compare_texts(results_[j].list.place, results_[i].list.place);
      if (same == Compared::different)
        fatal(conflict_error((*candidates_)[results_[j].diff].name,
                             (*candidates_)[results_[i].diff].name));
      if (same != Compared::same)
        fatal(read_error(results_[same == Compared::first_failed ? j : i].list.name));
    }
    if (results_[i].list.date > results_[latest].list.date)
      latest = i;
  }
  for (const Result& result : results_) {
    if (!options.quiet)
      report(
          step_line(result.list.name, current_.name, (*candidates_)[result.diff].name, result.crc));
    seen_first_lines_.push_back(result.list.first_line);
  }
  if (current_.made)
    current_.made->discard();
  current_ = std::move(results_[latest].list);
  for (Result& result : results_)
    if (result.list.made)
      result.list.made->discard();
  results_.clear();
  return true;
}

bool Chain::seen(const LineDigest& line) const {
  for (const LineDigest& first : seen_first_lines_)
    if (first == line)
      return true;
  return false;
}

bool Chain::start(std::vector<Candidate>* all, const std::string& folder,
                  const std::string& list_base) {
  candidates_ = all;
  work_dir_ = folder;
  int start = -1;
  for (std::size_t i = 0; i < all->size(); ++i) {
    const Candidate& c = (*all)[i];
    if (c.kind != TextKind::list)
      continue;
    seen_first_lines_.push_back(c.first_line);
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
  current_.name = start_list.name;
  current_.place = start_list.place;
  current_.date = start_list.date;
  current_.first_line = start_list.first_line;
  if (start_list.has_day_number)
    current_.day_number.assign(start_list.day_number, 3);
  current_.candidate = start;
  base_ = written_base(start_list.in_list_folder ? start_list.entry : std::string(), list_base);
  return true;
}

void Chain::build(const nl::ToolOptions& options) {
  while (run_round(options)) {
  }
  if (!start_verified_)
    verify_start_alone();
}

void Chain::judge_unapplied() {
  for (const Candidate& diff : *candidates_) {
    if (diff.kind != TextKind::diff || diff.tried)
      continue;
    if (!diff.has_result)
      report(diff.bad_command ? bad_diff_note(diff.name) : undated_diff_note(diff.name));
    else if (!seen(diff.added_line) && !(diff.result_date < current_.date))
      report_error(unapplied_error(diff.name));
  }
}

std::string Chain::current_file_name() const {
  return name_for(current_.day_number, current_.date);
}

void Chain::make_own_copy() {
  if (current_.made)
    return;
  new_work_file();
  if (!old_input_.open(current_.place, &old_cursor_))
    fatal(read_error(current_.name));
  writer_.begin(making_.get());
  bool copied = copy_list(old_cursor_, writer_);
  bool read_failed = old_cursor_.failed();
  old_input_.close();
  if (!copied)
    fatal(read_failed ? read_error(current_.name) : write_error(work_place()));
  current_.place = TextPlace{making_->path(), -1};
  current_.made = std::move(making_);
}

void Chain::discard_work_files() {
  for (Result& result : results_)
    if (result.list.made)
      result.list.made->discard();
  if (current_.made)
    current_.made->discard();
  if (making_)
    making_->discard();
}

}  // namespace updater
