#include "updater/chain.h"

#include <algorithm>
#include <set>

#include "platform/dos_name.h"
#include "updater/apply.h"
#include "updater/list_name.h"

namespace updater {

namespace {

// A list read, as the chain stands at it.
CurrentList read_list(const std::vector<Candidate>& candidates, std::size_t index) {
  const Candidate& c = candidates[index];
  CurrentList list;
  list.name = c.name;
  list.place = c.place;
  list.date = c.date;
  list.first_line = c.first_line;
  if (c.has_day_number)
    list.day_number.assign(c.day_number, 3);
  list.candidate = static_cast<int>(index);
  return list;
}

bool same_name_any_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && platform::begins_any_case(a, b);
}

}  // namespace

std::vector<std::size_t> lists_newest_first(const std::vector<Candidate>& candidates) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (candidates[i].kind == TextKind::list)
      order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const Candidate& x = candidates[a];
    const Candidate& y = candidates[b];
    if (!(x.date == y.date))
      return x.date > y.date;
    bool x_plain = x.place.member < 0, y_plain = y.place.member < 0;
    if (x_plain != y_plain)
      return x_plain;
    return x.name < y.name;
  });
  return order;
}

int start_choice(const std::vector<Candidate>& candidates) {
  std::vector<std::size_t> order = lists_newest_first(candidates);
  return order.empty() ? -1 : static_cast<int>(order.front());
}

Chain::DigestKey Chain::key_of(const LineDigest& line) {
  return {line.length, line.hash_a, line.hash_b};
}

std::string Chain::name_for(std::size_t root, std::string_view day_number, Date date) const {
  const Candidate& start = (*candidates_)[root];
  return list_file_name(written_base(start.in_list_folder ? start.entry : std::string(), base_),
                        day_number, date);
}

// The check of the list read `candidate` came to `crc`: verified, or an
// error that names it.
void Chain::check_result(std::size_t candidate, const nl::NodelistCrc& crc, bool* verified) {
  *verified = crc.has_value() && crc.matches();
  checks_[candidate] = *verified ? Check::verified : Check::damaged;
  if (*verified)
    return;
  const std::string& name = (*candidates_)[candidate].name;
  Report damaged = report_of(crc.has_value() ? Event::crc_mismatch : Event::no_crc, name);
  damaged.first_line = crc.first_line_value();
  damaged.contents = crc.contents();
  damaged_.emplace_back(candidate, lines_.size());
  lines_.push_back(damaged);
}

// The list read `candidate` summed by itself, when no diff reads it.
RunEnd Chain::verify_alone(std::size_t candidate, bool* verified) {
  const Candidate& list = (*candidates_)[candidate];
  nl::NodelistCrc crc;
  if (!old_input_.open(list.place, nl::KeepLineEnd::as_read))
    return report_of(Event::read_failed, list.name);
  old_input_.reader().sum_into(&crc);
  old_input_.reader().skip_rest();
  bool whole = !old_input_.failed();
  old_input_.close();
  if (!whole)
    return report_of(Event::read_failed, list.name);
  check_result(candidate, crc, verified);
  return {};
}

// A write of the list `list_name` failed. In the nodelist folder the work
// file becomes that list, and the error names it; in the temporary folder
// (-O) it is named as what it is.
RunEnd Chain::write_failed(const std::string& list_name) const {
  if (temporary_)
    return report_of(Event::work_file_failed, work_dir_.empty() ? std::string(".") : work_dir_);
  return report_of(Event::write_failed, list_name);
}

// A new file of the work folder for the list `list_name`, as `making_`.
RunEnd Chain::new_work_file(const std::string& list_name) {
  making_ = std::make_unique<platform::NewFile>();
  if (!making_->create(work_dir_, work_file_prefix))
    return write_failed(list_name);
  return {};
}

// The name of the list `diff` makes from a list of the root `root`: its
// first line's, once written, else the one its first added line gives.
std::string Chain::made_name(const Candidate& diff, std::size_t root) const {
  const FirstLineScan& first = writer_.first_line();
  if (first.has_date())
    return name_for(root, first.has_day_number() ? first.day_number() : std::string_view(),
                    first.date());
  return name_for(root,
                  diff.has_day_number ? std::string_view(diff.day_number, 3) : std::string_view(),
                  diff.result_date);
}

// Whether `diff` begins with the first line of `list`, byte for byte.
RunEnd Chain::fits(const Candidate& diff, const CurrentList& list, bool* fitting) {
  *fitting = false;
  if (diff.kind != TextKind::diff || !(diff.first_line == list.first_line))
    return {};
  switch (comparison_.compare_lines(diff.place, 0, list.place, 0)) {
  case Compared::same: *fitting = true; break;
  case Compared::different: break;
  case Compared::first_failed: lines_.push_back(report_of(Event::read_failed, diff.name)); break;
  case Compared::second_failed: return report_of(Event::read_failed, list.name);
  }
  return {};
}

// The diffs of one first line and one first added line as `diff`, told
// apart once: each whose text is that of one before it in name order is
// marked a copy of it, and never applied. Equal digests are compared.
RunEnd Chain::resolve_copies(std::size_t diff) {
  const Candidate& d = (*candidates_)[diff];
  if (!d.has_result)
    return {};
  Group& group = groups_[{key_of(d.first_line), key_of(d.added_line)}];
  if (group.resolved)
    return {};
  group.resolved = true;
  if (group.diffs.size() < 2)
    return {};
  std::vector<std::pair<DigestKey, std::size_t>> digests;
  for (std::size_t index : group.diffs) {
    LineDigest digest;
    // One that cannot be read is applied, and its error told there.
    if (comparison_.digest_text((*candidates_)[index].place, &digest))
      digests.emplace_back(key_of(digest), index);
  }
  std::sort(digests.begin(), digests.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first)
      return a.first < b.first;
    return (*candidates_)[a.second].name < (*candidates_)[b.second].name;
  });
  std::vector<std::size_t> firsts;
  for (std::size_t i = 0; i < digests.size(); ++i) {
    if (i == 0 || digests[i].first != digests[i - 1].first)
      firsts.clear();
    std::size_t index = digests[i].second;
    bool copy = false;
    for (std::size_t first : firsts) {
      Compared same =
          comparison_.compare_texts((*candidates_)[first].place, (*candidates_)[index].place);
      if (same == Compared::same) {
        copy_of_[index] = static_cast<int>(first);
        copy = true;
        break;
      }
    }
    if (!copy)
      firsts.push_back(index);
  }
  return {};
}

// Whether `diff` is applied to a list of `date` that it fits: a diff whose
// list is later than the newest list read that verifies, and not a copy of
// another. To a list verified already, one that cannot give a list later
// than it is applied too, to tell which check it fails.
bool Chain::applicable(std::size_t diff, const Date& date, bool to_check) const {
  const Candidate& d = (*candidates_)[diff];
  if (copy_of_[diff] >= 0)
    return false;
  if (!d.has_result)
    return !to_check;
  return d.result_date > base_date_ || (!to_check && !(d.result_date > date));
}

// Applies `diff` to `old`; a list made is left in `making_`, summing to
// `*crc`. With `check` a list read, that list is summed as the pass reads it, and
// a result of a list that fails its check is dropped.
RunEnd Chain::apply(std::size_t diff_index, const CurrentList& old, std::size_t root, int check,
                    Tried* tried, std::uint16_t* crc) {
  Candidate& diff = (*candidates_)[diff_index];
  *tried = Tried::not_made;
  diff.tried = true;
  if (RunEnd end = new_work_file(name_for(
          root, diff.has_day_number ? std::string_view(diff.day_number, 3) : std::string_view(),
          diff.result_date)))
    return end;
  if (!old_input_.open(old.place, &old_cursor_))
    return report_of(Event::read_failed, old.name);
  if (!diff_input_.open(diff.place, &diff_cursor_)) {
    old_input_.close();
    making_.reset();
    lines_.push_back(report_of(Event::read_failed, diff.name));
    return {};
  }
  // The old list's own sum, over the very bytes the pass reads, each block
  // as it comes in; the pass reads the old list to its end in any case.
  if (check >= 0) {
    old_sum_ = nl::NodelistCrc{};
    old_cursor_.sum_into(&old_sum_);
  }
  writer_.begin(making_.get());
  ApplyOutcome outcome = apply_diff(old_cursor_, diff_cursor_, writer_, old.date);
  old_cursor_.sum_into(nullptr);
  old_input_.close();
  diff_input_.close();
  if (check >= 0) {
    const nl::NodelistCrc& sum = old_sum_;
    if (outcome.applied != Applied::old_unread) {
      bool verified;
      check_result(static_cast<std::size_t>(check), sum, &verified);
      if (!verified) {
        // Nothing made from it counts, and the diff may fit another list.
        making_.reset();
        diff.tried = false;
        *tried = Tried::old_damaged;
        return {};
      }
    }
  }
  switch (outcome.applied) {
  case Applied::made:
    *tried = Tried::made;
    *crc = outcome.contents;
    return {};
  case Applied::failed: {
    making_.reset();
    Report failed = report_of(Event::apply_failed, diff.name, old.name);
    failed.failure = outcome.failure;
    failed.line = outcome.line;
    failed.first_line = outcome.first_line_value;
    failed.contents = outcome.contents;
    lines_.push_back(failed);
    return {};
  }
  case Applied::old_unread: return report_of(Event::read_failed, old.name);
  case Applied::diff_unread:
    making_.reset();
    lines_.push_back(report_of(Event::read_failed, diff.name));
    return {};
  case Applied::not_written: break;
  }
  return write_failed(made_name(diff, root));
}

// The list just made in `making_` from node `from` by `diff`, summing to
// `crc`: a step line, and a node unless a list of the same lines is one
// already, in which case its file goes at once.
RunEnd Chain::keep_made(std::size_t diff, std::size_t from, std::uint16_t crc) {
  Node node;
  const FirstLineScan& first = writer_.first_line();
  node.list.date = first.date();
  node.list.first_line = first.digest();
  if (first.has_day_number())
    node.list.day_number.assign(first.day_number());
  node.root = nodes_[from].root;
  node.from = static_cast<int>(from);
  node.diff = static_cast<int>(diff);
  node.list.name = name_for(node.root, node.list.day_number, node.list.date);
  node.list.place = TextPlace{making_->path(), -1};
  node.list.made = std::move(making_);
  Report step = report_of(Event::step, node.list.name, nodes_[from].list.name);
  step.third = (*candidates_)[diff].name;
  step.contents = crc;
  lines_.push_back(step);
  for (const Node& other : nodes_) {
    if (!(other.list.first_line == node.list.first_line) || !other.list.made)
      continue;
    switch (comparison_.compare_texts(other.list.place, node.list.place)) {
    case Compared::same: node.list.made->discard(); return {};
    case Compared::different: break;
    case Compared::first_failed: return report_of(Event::read_failed, other.list.name);
    case Compared::second_failed: return report_of(Event::read_failed, node.list.name);
    }
  }
  waiting_.emplace(node.list.date, nodes_.size());
  nodes_.push_back(std::move(node));
  return {};
}

// Applies to node `n` every diff to be applied that fits it, but the one
// applied when it was checked.
RunEnd Chain::apply_fitting(std::size_t n) {
  auto found = diffs_by_first_line_.find(key_of(nodes_[n].list.first_line));
  if (found == diffs_by_first_line_.end())
    return {};
  const std::vector<std::size_t> diffs = found->second;
  for (std::size_t d : diffs) {
    if (static_cast<int>(d) == nodes_[n].applied)
      continue;
    if (RunEnd end = resolve_copies(d))
      return end;
    if (!applicable(d, nodes_[n].list.date, false))
      continue;
    bool fit;
    if (RunEnd end = fits((*candidates_)[d], nodes_[n].list, &fit))
      return end;
    if (!fit)
      continue;
    Tried tried;
    std::uint16_t crc = 0;
    if (RunEnd end = apply(d, nodes_[n].list, nodes_[n].root, -1, &tried, &crc))
      return end;
    if (tried == Tried::made)
      if (RunEnd end = keep_made(d, n, crc))
        return end;
  }
  return {};
}

std::size_t Chain::add_read_node(std::size_t candidate) {
  Node node;
  node.list = read_list(*candidates_, candidate);
  node.root = candidate;
  nodes_.push_back(std::move(node));
  return nodes_.size() - 1;
}

// The first diff to be applied that fits the list read `list`, as `*diff`;
// -1 when none does.
RunEnd Chain::first_fitting(const CurrentList& list, int* diff) {
  *diff = -1;
  auto found = diffs_by_first_line_.find(key_of(list.first_line));
  if (found == diffs_by_first_line_.end())
    return {};
  for (std::size_t d : found->second) {
    if (RunEnd end = resolve_copies(d))
      return end;
    if (!applicable(d, list.date, true))
      continue;
    bool fit;
    if (RunEnd end = fits((*candidates_)[d], list, &fit))
      return end;
    if (fit) {
      *diff = static_cast<int>(d);
      return {};
    }
  }
  return {};
}

// Checks `candidate`, a list read, through the first diff to be applied
// that fits it, or alone when none does; a list verified becomes a node.
RunEnd Chain::check_list(std::size_t candidate, bool alone_too, bool* verified) {
  *verified = false;
  CurrentList list = read_list(*candidates_, candidate);
  int diff;
  if (RunEnd end = first_fitting(list, &diff))
    return end;
  if (diff < 0) {
    if (!alone_too)
      return {};
    if (RunEnd end = verify_alone(candidate, verified))
      return end;
    return *verified ? apply_fitting(add_read_node(candidate)) : RunEnd{};
  }
  // A list that one checked already holds is that list.
  for (const Node& node : nodes_) {
    if (node.list.candidate < 0 || !(node.list.first_line == list.first_line))
      continue;
    switch (comparison_.compare_texts(node.list.place, list.place)) {
    case Compared::same: checks_[candidate] = Check::same; return {};
    case Compared::different: break;
    case Compared::first_failed: return report_of(Event::read_failed, node.list.name);
    case Compared::second_failed: return report_of(Event::read_failed, list.name);
    }
  }
  Tried tried;
  std::uint16_t crc = 0;
  if (RunEnd end = apply(static_cast<std::size_t>(diff), list, candidate,
                         static_cast<int>(candidate), &tried, &crc))
    return end;
  if (tried == Tried::old_damaged)
    return {};
  *verified = true;
  std::size_t n = add_read_node(candidate);
  nodes_[n].applied = diff;
  if (tried == Tried::made)
    if (RunEnd end = keep_made(static_cast<std::size_t>(diff), n, crc))
      return end;
  return apply_fitting(n);
}

bool Chain::start(std::vector<Candidate>* all, const std::string& folder,
                  const std::string& list_base, bool temporary) {
  candidates_ = all;
  work_dir_ = folder;
  temporary_ = temporary;
  base_ = list_base;
  checks_.assign(all->size(), Check::unchecked);
  copy_of_.assign(all->size(), -1);
  for (std::size_t i = 0; i < all->size(); ++i) {
    const Candidate& c = (*all)[i];
    if (c.kind != TextKind::diff)
      continue;
    diffs_by_first_line_[key_of(c.first_line)].push_back(i);
    if (c.has_result)
      groups_[{key_of(c.first_line), key_of(c.added_line)}].diffs.push_back(i);
  }
  return start_choice(*all) >= 0;
}

RunEnd Chain::build(const nl::ToolOptions& options, ReportSink& sink) {
  const std::vector<std::size_t> order = lists_newest_first(*candidates_);
  // The newest list read that verifies; those newer that do not are errors.
  bool found = false;
  for (std::size_t candidate : order) {
    base_date_ = (*candidates_)[candidate].date;
    if (RunEnd end = check_list(candidate, true, &found))
      return end;
    if (found)
      break;
  }
  if (!found) {
    // No list to start from: the errors so far, the last list's the end.
    std::size_t last = damaged_.back().second;
    for (std::size_t i = 0; i < lines_.size(); ++i)
      if (i != last)
        sink.report(lines_[i]);
    Report end = lines_[last];
    lines_.clear();
    return end;
  }
  // An older list, and another of the same date, when a diff to be applied
  // fits it.
  for (std::size_t candidate : order) {
    if (checks_[candidate] != Check::unchecked)
      continue;
    bool verified;
    if (RunEnd end = check_list(candidate, false, &verified))
      return end;
  }
  // The lists made, the earliest first: every list of a date is made before
  // any list of that date is continued, so once a later list is continued
  // the earlier ones can be neither the current list nor the same lines as
  // a list still to be made, and their files go.
  std::vector<std::size_t> continued;
  while (!waiting_.empty()) {
    auto [date, n] = waiting_.top();
    waiting_.pop();
    for (std::size_t done : continued)
      if (nodes_[done].list.date < date && nodes_[done].list.made) {
        nodes_[done].list.made->discard();
        nodes_[done].list.made.reset();
      }
    if (RunEnd end = apply_fitting(n))
      return end;
    continued.push_back(n);
  }
  return choose_current(options, sink);
}

// The latest of the verified lists, read and made; two that differ with
// that date end the run.
RunEnd Chain::choose_current(const nl::ToolOptions& options, ReportSink& sink) {
  std::vector<std::size_t> latest;
  for (std::size_t n = 0; n < nodes_.size(); ++n) {
    if (!latest.empty() && nodes_[n].list.date < nodes_[latest[0]].list.date)
      continue;
    if (!latest.empty() && nodes_[n].list.date > nodes_[latest[0]].list.date)
      latest.clear();
    latest.push_back(n);
  }
  if (latest.size() > 1) {
    const Node& a = nodes_[latest[0]];
    const Node& b = nodes_[latest[1]];
    RunEnd end =
        a.diff >= 0 && b.diff >= 0
            ? report_of(Event::conflict, (*candidates_)[a.diff].name, (*candidates_)[b.diff].name)
            : report_of(Event::list_conflict, a.list.name, b.list.name);
    for (const Report& line : lines_)
      if (line.event != Event::step)
        sink.report(line);
    lines_.clear();
    return end;
  }
  Node& chosen = nodes_[latest[0]];
  current_root_ = chosen.root;
  for (const Node* step = &chosen; step->diff >= 0; step = &nodes_[step->from])
    current_sources_.push_back((*candidates_)[step->diff].name);
  current_sources_.push_back((*candidates_)[chosen.root].name);
  std::reverse(current_sources_.begin(), current_sources_.end());
  current_ = std::move(chosen.list);
  for (Node& node : nodes_)
    if (node.list.made) {
      node.list.made->discard();
      node.list.made.reset();
    }
  std::size_t withheld = note_damaged_copy();
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (i != withheld && !(options.quiet && lines_[i].event == Event::step))
      sink.report(lines_[i]);
  lines_.clear();
  return {};
}

// The damaged list read that the current list's name holds, when there is
// one: its error becomes the one that says the file was rebuilt. The line
// it withholds, or none.
std::size_t Chain::note_damaged_copy() {
  const std::string name = current_file_name();
  for (const auto& [candidate, line] : damaged_) {
    const Candidate& c = (*candidates_)[candidate];
    if (!c.in_list_folder || !same_name_any_case(c.entry, name) ||
        !(c.first_line == current_.first_line))
      continue;
    Report copy = report_of(Event::damaged_copy, c.entry);
    copy.first_line = lines_[line].first_line;
    copy.contents = lines_[line].contents;
    copy.names = current_sources_;
    damaged_copy_ = copy;
    return line;
  }
  return lines_.size();
}

void Chain::judge_unapplied(ReportSink& sink) {
  // The first lines of the lists read, but those that failed their check,
  // and of the lists made.
  std::set<DigestKey> seen = {key_of(current_.first_line)};
  for (const Node& node : nodes_)
    seen.insert(key_of(node.list.first_line));
  for (std::size_t i = 0; i < candidates_->size(); ++i)
    if ((*candidates_)[i].kind == TextKind::list && checks_[i] != Check::damaged)
      seen.insert(key_of((*candidates_)[i].first_line));
  for (std::size_t i = 0; i < candidates_->size(); ++i) {
    const Candidate& diff = (*candidates_)[i];
    if (diff.kind != TextKind::diff || diff.tried)
      continue;
    if (copy_of_[i] >= 0 && (*candidates_)[static_cast<std::size_t>(copy_of_[i])].tried)
      continue;
    if (!diff.has_result) {
      sink.report(report_of(diff.bad_command ? Event::bad_diff : Event::undated_diff, diff.name));
      continue;
    }
    if (seen.count(key_of(diff.added_line)) || diff.result_date < current_.date)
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

// Whether the list read `candidate` verifies: as its check found it, else
// summed now, whole, by itself, and kept, so that the many diffs judged
// against one list read it once.
bool Chain::verifies(std::size_t candidate) {
  if (checks_[candidate] != Check::unchecked)
    return checks_[candidate] != Check::damaged;
  nl::NodelistCrc crc;
  bool whole = old_input_.open((*candidates_)[candidate].place, nl::KeepLineEnd::as_read);
  if (whole) {
    old_input_.reader().sum_into(&crc);
    old_input_.reader().skip_rest();
    whole = !old_input_.failed();
    old_input_.close();
  }
  bool verified = whole && crc.has_value() && crc.matches();
  checks_[candidate] = verified ? Check::verified : Check::damaged;
  return verified;
}

// The list `diff` continues, when it is here: a list of the chain, or a list
// read that fits it and verifies. Its name, or empty.
std::string Chain::continued_list(const Candidate& diff) {
  for (const Node& node : nodes_)
    if (node.list.first_line == diff.first_line)
      return node.list.name;
  for (std::size_t i = 0; i < candidates_->size(); ++i) {
    const Candidate& list = (*candidates_)[i];
    if (list.kind == TextKind::list && list.first_line == diff.first_line &&
        comparison_.compare_lines(diff.place, 0, list.place, 0) == Compared::same && verifies(i))
      return list.name;
  }
  return {};
}

// A list of the week `diff` continues, when one is here though the list it
// continues is not: a list read that verifies, or a list made. Its name, or
// empty.
std::string Chain::edition_of_week(const Candidate& diff) {
  for (std::size_t i = 0; i < candidates_->size(); ++i) {
    const Candidate& list = (*candidates_)[i];
    if (list.kind == TextKind::list && list.date == diff.date && verifies(i))
      return list.name;
  }
  for (const Node& node : nodes_)
    if (node.list.made && node.list.date == diff.date)
      return node.list.name;
  return {};
}

std::string Chain::current_file_name() const {
  return name_for(current_root_, current_.day_number, current_.date);
}

RunEnd Chain::make_own_copy() {
  if (current_.made)
    return {};
  if (RunEnd end = new_work_file(current_file_name()))
    return end;
  if (!old_input_.open(current_.place, &old_cursor_))
    return report_of(Event::read_failed, current_.name);
  writer_.begin(making_.get());
  bool copied = copy_list(old_cursor_, writer_);
  bool read_failed = old_cursor_.failed();
  old_input_.close();
  if (!copied)
    return read_failed ? report_of(Event::read_failed, current_.name)
                       : write_failed(current_file_name());
  current_.place = TextPlace{making_->path(), -1};
  current_.made = std::move(making_);
  return {};
}

void Chain::discard_work_files() {
  for (Node& node : nodes_)
    if (node.list.made)
      node.list.made->discard();
  if (current_.made)
    current_.made->discard();
  if (making_)
    making_->discard();
}

}  // namespace updater
