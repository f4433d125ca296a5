#include "updater/chain.h"

#include "common/frame/frame.h"
#include "common/nodelist/background_sum.h"
#include "common/text/text_cursor.h"
#include "updater/apply.h"
#include "updater/list_name.h"
#include "updater/list_writer.h"

namespace updater {

std::string Chain::name_for(std::string_view day_number, Date date) const {
  return list_file_name(base_, day_number, date);
}

RunEnd Chain::verify_start(const nl::NodelistCrc& crc, bool read_whole) const {
  if (!read_whole)
    return report_of(Event::read_failed, current_.name);
  if (!crc.has_value())
    return report_of(Event::no_crc, current_.name);
  if (!crc.matches()) {
    Report end = report_of(Event::crc_mismatch, current_.name);
    end.first_line = crc.first_line_value();
    end.contents = crc.contents();
    return end;
  }
  return {};
}

// The start's own sum, when no diff has read it.
RunEnd Chain::verify_start_alone() {
  nl::NodelistCrc crc;
  if (!old_input_.open(current_.place, nl::KeepLineEnd::as_read))
    return report_of(Event::read_failed, current_.name);
  old_input_.reader().sum_into(&crc);
  old_input_.reader().skip_rest();
  bool whole = !old_input_.failed();
  old_input_.close();
  return verify_start(crc, whole);
}

// A write into the work folder failed: the folder, as the error names it.
RunEnd Chain::write_failed() const {
  return report_of(Event::write_failed, work_dir_.empty() ? std::string(".") : work_dir_);
}

// A new file of the work folder, as `making_`.
RunEnd Chain::new_work_file() {
  making_ = std::make_unique<platform::NewFile>();
  if (!making_->create(work_dir_, work_file_prefix))
    return write_failed();
  return {};
}

RunEnd Chain::fits(const Candidate& diff, ReportSink& sink, bool* fitting) {
  *fitting = false;
  if (diff.kind != TextKind::diff || diff.tried || !(diff.first_line == current_.first_line))
    return {};
  switch (comparison_.compare_lines(diff.place, 0, current_.place, 0)) {
  case Compared::same: *fitting = true; break;
  case Compared::different: break;
  case Compared::first_failed: sink.report(report_of(Event::read_failed, diff.name)); break;
  case Compared::second_failed: return report_of(Event::read_failed, current_.name);
  }
  return {};
}

// Applies one diff to the current list; a list made joins the round's
// results. The first diff applied to the start sums the start beside it.
RunEnd Chain::apply_one(std::size_t index, ReportSink& sink) {
  Candidate& diff = (*candidates_)[index];
  diff.tried = true;
  if (RunEnd end = new_work_file())
    return end;
  if (!old_input_.open(current_.place, &old_cursor_))
    return report_of(Event::read_failed, current_.name);
  if (!diff_input_.open(diff.place, &diff_cursor_)) {
    old_input_.close();
    making_.reset();
    sink.report(report_of(Event::read_failed, diff.name));
    return {};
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
    if (RunEnd end = verify_start(start_sum_.finish(), true))
      return end;
  }
  switch (outcome.applied) {
  case Applied::made: keep_made(index, outcome.contents); return {};
  case Applied::failed: {
    making_.reset();
    Report failed = report_of(Event::apply_failed, diff.name, current_.name);
    failed.failure = outcome.failure;
    failed.line = outcome.line;
    failed.first_line = outcome.first_line_value;
    failed.contents = outcome.contents;
    sink.report(failed);
    return {};
  }
  case Applied::old_unread: return report_of(Event::read_failed, current_.name);
  case Applied::diff_unread:
    making_.reset();
    sink.report(report_of(Event::read_failed, diff.name));
    return {};
  case Applied::not_written: break;
  }
  return write_failed();
}

// The list just made from the diff `index`, summing to `crc`, joins the
// round's results.
void Chain::keep_made(std::size_t index, std::uint16_t crc) {
  Result result;
  result.diff = index;
  result.crc = crc;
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

// Two lists of one round and one date must be the same list.
RunEnd Chain::conflicts() {
  for (std::size_t i = 0; i < results_.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (!(results_[i].list.date == results_[j].list.date))
        continue;
      Compared same = comparison_.compare_texts(results_[j].list.place, results_[i].list.place);
      if (same == Compared::different)
        return report_of(Event::conflict, (*candidates_)[results_[j].diff].name,
                         (*candidates_)[results_[i].diff].name);
      if (same != Compared::same)
        return report_of(Event::read_failed,
                         results_[same == Compared::first_failed ? j : i].list.name);
    }
  }
  return {};
}

// One round: every diff that fits the current list, applied; the latest of
// their lists becomes the current one. `*advanced` false when none fits.
RunEnd Chain::run_round(const nl::ToolOptions& options, ReportSink& sink, bool* advanced) {
  *advanced = false;
  std::vector<std::size_t> fitting;
  for (std::size_t i = 0; i < candidates_->size(); ++i) {
    bool fit;
    if (RunEnd end = fits((*candidates_)[i], sink, &fit))
      return end;
    if (fit)
      fitting.push_back(i);
  }
  if (fitting.empty())
    return {};
  results_.clear();
  for (std::size_t index : fitting)
    if (RunEnd end = apply_one(index, sink))
      return end;
  if (results_.empty())
    return {};
  if (RunEnd end = conflicts())
    return end;
  std::size_t latest = 0;
  for (std::size_t i = 0; i < results_.size(); ++i)
    if (results_[i].list.date > results_[latest].list.date)
      latest = i;
  for (const Result& result : results_) {
    if (!options.quiet) {
      Report step = report_of(Event::step, result.list.name, current_.name);
      step.third = (*candidates_)[result.diff].name;
      step.contents = result.crc;
      sink.report(step);
    }
    seen_first_lines_.push_back(result.list.first_line);
    made_lists_.push_back({result.list.first_line, result.list.date, result.list.name});
  }
  if (current_.made)
    current_.made->discard();
  current_ = std::move(results_[latest].list);
  for (Result& result : results_)
    if (result.list.made)
      result.list.made->discard();
  results_.clear();
  *advanced = true;
  return {};
}

bool Chain::seen(const LineDigest& line) const {
  for (const LineDigest& first : seen_first_lines_)
    if (first == line)
      return true;
  return false;
}

int start_choice(const std::vector<Candidate>& candidates) {
  int start = -1;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Candidate& c = candidates[i];
    if (c.kind != TextKind::list)
      continue;
    if (start >= 0) {
      const Candidate& s = candidates[static_cast<std::size_t>(start)];
      bool plain = c.place.member < 0, start_plain = s.place.member < 0;
      if (c.date < s.date)
        continue;
      if (c.date == s.date && (plain < start_plain || (plain == start_plain && c.name >= s.name)))
        continue;
    }
    start = static_cast<int>(i);
  }
  return start;
}

bool Chain::start(std::vector<Candidate>* all, const std::string& folder,
                  const std::string& list_base) {
  candidates_ = all;
  work_dir_ = folder;
  for (const Candidate& c : *all)
    if (c.kind == TextKind::list)
      seen_first_lines_.push_back(c.first_line);
  int start = start_choice(*all);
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

RunEnd Chain::build(const nl::ToolOptions& options, ReportSink& sink) {
  for (bool advanced = true; advanced;)
    if (RunEnd end = run_round(options, sink, &advanced))
      return end;
  if (!start_verified_)
    return verify_start_alone();
  return {};
}

// Whether the text at `place` reads whole and carries the check value of
// its first line.
bool Chain::verifies(const TextPlace& place) {
  nl::NodelistCrc crc;
  if (!old_input_.open(place, nl::KeepLineEnd::as_read))
    return false;
  old_input_.reader().sum_into(&crc);
  old_input_.reader().skip_rest();
  bool whole = !old_input_.failed();
  old_input_.close();
  return whole && crc.has_value() && crc.matches();
}

// The list `diff` continues, when it is here: a list made, or a list read
// that fits it and verifies. Its name, or empty.
std::string Chain::continued_list(const Candidate& diff) {
  for (const MadeList& made : made_lists_)
    if (made.first_line == diff.first_line)
      return made.name;
  for (const Candidate& list : *candidates_)
    if (list.kind == TextKind::list && list.first_line == diff.first_line &&
        comparison_.compare_lines(diff.place, 0, list.place, 0) == Compared::same &&
        verifies(list.place))
      return list.name;
  return {};
}

// A list of the week `diff` continues, when one is here though the list it
// continues is not: a list read that verifies, or a list made. Its name, or
// empty.
std::string Chain::edition_of_week(const Candidate& diff) {
  for (const Candidate& list : *candidates_)
    if (list.kind == TextKind::list && list.date == diff.date && verifies(list.place))
      return list.name;
  for (const MadeList& made : made_lists_)
    if (made.date == diff.date)
      return made.name;
  return {};
}

void Chain::judge_unapplied(ReportSink& sink) {
  for (const Candidate& diff : *candidates_) {
    if (diff.kind != TextKind::diff || diff.tried)
      continue;
    if (!diff.has_result) {
      sink.report(report_of(diff.bad_command ? Event::bad_diff : Event::undated_diff, diff.name));
      continue;
    }
    if (seen(diff.added_line) || diff.result_date < current_.date)
      continue;
    // Of the current list's date, from a list here: another edition of it.
    std::string continued;
    if (diff.result_date == current_.date)
      continued = continued_list(diff);
    if (!continued.empty()) {
      sink.report(report_of(Event::other_edition, diff.name, continued));
      continue;
    }
    Report unapplied = report_of(Event::unapplied, diff.name, edition_of_week(diff));
    unapplied.date = diff.date;
    unapplied.has_check_value = diff.has_check_value;
    unapplied.first_line = diff.check_value;
    sink.report(unapplied);
  }
}

std::string Chain::current_file_name() const {
  return name_for(current_.day_number, current_.date);
}

RunEnd Chain::make_own_copy() {
  if (current_.made)
    return {};
  if (RunEnd end = new_work_file())
    return end;
  if (!old_input_.open(current_.place, &old_cursor_))
    return report_of(Event::read_failed, current_.name);
  writer_.begin(making_.get());
  bool copied = copy_list(old_cursor_, writer_);
  bool read_failed = old_cursor_.failed();
  old_input_.close();
  if (!copied)
    return read_failed ? report_of(Event::read_failed, current_.name) : write_failed();
  current_.place = TextPlace{making_->path(), -1};
  current_.made = std::move(making_);
  return {};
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
