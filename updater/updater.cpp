#include "updater/updater.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/frame/frame.h"
#include "common/nodelist/background_sum.h"
#include "common/text/text_output.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "updater/apply.h"
#include "updater/candidates.h"
#include "updater/list_name.h"
#include "updater/list_writer.h"
#include "updater/messages.h"
#include "updater/setting.h"
#include "updater/text_input.h"

namespace updater {

namespace {

constexpr std::string_view temp_prefix = ".MENDO-";

struct Options {
  bool output = false;
  bool prune = false;
  std::string config_path;
};

// The list the run stands at: a list read, or one it made.
struct CurrentList {
  std::string name;
  TextPlace place;
  Date date;
  LineDigest first_line;
  std::string day_number;
  // The list read, when it is one; -1 for a list made.
  int candidate = -1;
  std::unique_ptr<platform::NewFile> made;
};

// A list made in a round.
struct Result {
  std::size_t diff;
  CurrentList list;
  std::uint16_t crc;
};

Options options;
UpdateSetting setting;
std::vector<Candidate> candidates;
// The first lines of every list read or made and verified in this run.
std::vector<LineDigest> seen_first_lines;
CurrentList current;
std::vector<Result> results;
// The list being made, until it joins the results or becomes the current one.
std::unique_ptr<platform::NewFile> making;
// Where the lists are made: the nodelist folder, or with -O the host's
// temporary folder.
std::string work_dir;
std::string base;
bool block_started = false;
bool run_failed = false;

TextInput old_input;
TextInput diff_input;
TextCursor old_cursor;
TextCursor diff_cursor;
ListWriter writer;

void message(std::string_view line) {
  if (!block_started) {
    nl::err_write(block_start);
    block_started = true;
  }
  nl::err_write(line);
}

void error(std::string_view line) {
  message(line);
  run_failed = true;
}

void gathered_line(const std::string& line, LineKind kind) {
  if (kind == LineKind::error)
    error(line);
  else
    message(line);
}

// Every file the run made that is not placed goes before the run ends.
void discard_work_files() {
  for (Result& result : results)
    if (result.list.made)
      result.list.made->discard();
  if (current.made)
    current.made->discard();
  if (making)
    making->discard();
}

[[noreturn]] void fatal(std::string_view line) {
  error(line);
  discard_work_files();
  nl::failed_exit();
}

[[noreturn]] void finish_run() {
  discard_work_files();
  if (run_failed)
    nl::failed_exit();
  nl::done_exit();
}

void take_arguments(int argc, char** argv) {
  if (argc > 5)
    nl::usage_exit();
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '-')
      nl::usage_exit();
    switch (nl::option_letter(argv[i])) {
    case 'q': nl::quiet = 1; break;
    case 'o': options.output = true; break;
    case 'p': options.prune = true; break;
    case 'c': options.config_path = argv[i] + 2; break;
    default: nl::usage_exit();
    }
  }
}

// Leftovers of runs that were killed: hidden files of ours that no running
// MENDO holds.
void remove_leftovers(const std::string& dir) {
  platform::PrefixListing listing;
  std::string name;
  std::vector<std::string> names;
  for (bool listed = listing.find_first(dir, temp_prefix, &name); listed;
       listed = listing.find_next(&name))
    names.push_back(name);
  for (const std::string& leftover : names)
    platform::remove_leftover(platform::join_path(dir, leftover).c_str());
}

// The start: the latest date; a plain file before a member, then the first
// name in byte order.
int choose_start() {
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
  if (!making->create(work_dir, temp_prefix))
    fatal(write_error(work_place()));
}

bool fits(const Candidate& diff) {
  if (diff.kind != TextKind::diff || diff.tried || !(diff.first_line == current.first_line))
    return false;
  switch (compare_lines(diff.place, 0, current.place, 0)) {
  case Compared::same: return true;
  case Compared::different: return false;
  case Compared::first_failed: error(read_error(diff.name)); return false;
  case Compared::second_failed: fatal(read_error(current.name));
  }
  return false;
}

// Applies one diff to the current list; a made list joins the round's results.
void apply_one(std::size_t index, bool verify_old, bool* old_verified) {
  Candidate& diff = candidates[index];
  diff.tried = true;
  new_work_file();
  if (!old_input.open(current.place, &old_cursor))
    fatal(read_error(current.name));
  if (!diff_input.open(diff.place, &diff_cursor)) {
    old_input.close();
    making.reset();
    error(read_error(diff.name));
    return;
  }
  // The start's own sum, beside the pass where the file allows; the pass
  // reads the old list to its end in any case.
  static nl::BackgroundSum start_sum;
  if (verify_old && !start_sum.start_beside(old_input.file()))
    old_cursor.sum_into(start_sum.sink());
  writer.begin(making.get());
  ApplyOutcome outcome = apply_diff(old_cursor, diff_cursor, writer, current.date);
  // The sum beside the pass reads the old list's file: it stays open until
  // the sum is done.
  bool summed = verify_old ? start_sum.wait() : true;
  old_input.close();
  diff_input.close();
  if (verify_old && outcome.applied != Applied::old_unread) {
    *old_verified = true;
    verify_start(start_sum.crc(), summed);
  }
  switch (outcome.applied) {
  case Applied::made: break;
  case Applied::failed:
    making.reset();
    error(apply_error(diff.name, current.name, outcome.failure, outcome.line,
                      outcome.first_line_value, outcome.contents));
    return;
  case Applied::old_unread: fatal(read_error(current.name));
  case Applied::diff_unread: making.reset(); error(read_error(diff.name)); return;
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
bool run_round(bool* start_verified) {
  std::vector<std::size_t> fitting;
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (fits(candidates[i]))
      fitting.push_back(i);
  if (fitting.empty())
    return false;
  results.clear();
  for (std::size_t index : fitting)
    apply_one(index, !*start_verified, start_verified);
  if (results.empty())
    return false;
  std::size_t latest = 0;
  for (std::size_t i = 0; i < results.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (!(results[i].list.date == results[j].list.date))
        continue;
      Compared same = compare_texts(results[j].list.place, results[i].list.place);
      if (same == Compared::different)
        fatal(conflict_error(candidates[results[j].diff].name, candidates[results[i].diff].name));
      if (same != Compared::same)
        fatal(read_error(results[same == Compared::first_failed ? j : i].list.name));
    }
    if (results[i].list.date > results[latest].list.date)
      latest = i;
  }
  for (const Result& result : results) {
    if (!nl::quiet)
      message(step_line(result.list.name, current.name, candidates[result.diff].name, result.crc));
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

// Every diff not applied: passed over in silence when it was applied before
// or is superseded, else an error.
void judge_unapplied() {
  for (const Candidate& diff : candidates) {
    if (diff.kind != TextKind::diff || diff.tried)
      continue;
    if (!diff.has_result)
      message(diff.bad_command ? bad_diff_note(diff.name) : undated_diff_note(diff.name));
    else if (!seen(diff.added_line) && !(diff.result_date < current.date))
      error(unapplied_error(diff.name));
  }
}

// The list written as DOS text into a new file of the work folder, when it is
// one read: the file MENDO writes or copies out is always its own.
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

void write_to_standard_output(const std::string& name) {
  make_own_copy();
  switch (platform::copy_file(current.made->file(), platform::standard_output())) {
  case platform::Copied::copied: break;
  case platform::Copied::read_failed: fatal(read_error(current.made->path()));
  case platform::Copied::write_failed: discard_work_files(); nl::output_error_exit();
  }
  message(output_line(name));
}

// The plain file of the nodelist folder, named with the list base and an
// extension that begins with a digit, that holds the current list; -1 when
// there is none.
int holder_of_current() {
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Candidate& c = candidates[i];
    if (!c.in_list_folder || c.kind != TextKind::list || !named_with_base(c.entry, setting.list_base))
      continue;
    char first_ext = c.entry[setting.list_base.size() + 1];
    if (first_ext < '0' || first_ext > '9' || !(c.first_line == current.first_line))
      continue;
    if (current.candidate == static_cast<int>(i))
      return static_cast<int>(i);
    switch (compare_texts(c.place, current.place)) {
    case Compared::same: return static_cast<int>(i);
    case Compared::different: break;
    case Compared::first_failed: fatal(read_error(c.name));
    case Compared::second_failed: fatal(read_error(current.name));
    }
  }
  return -1;
}

// An entry of the nodelist folder that the search lists under `name`.
bool listed(const std::string& name, std::string* entry) {
  platform::DirectorySearch search;
  std::string pattern = setting.list_dir + name;
  return search.find_first(pattern.c_str(), entry);
}

bool holds_current(const std::string& entry) {
  return compare_texts(TextPlace{setting.list_dir + entry, -1}, current.place) == Compared::same;
}

std::string write_into_folder(const std::string& name) {
  int holder = holder_of_current();
  if (holder >= 0) {
    const std::string& entry = candidates[static_cast<std::size_t>(holder)].entry;
    message(up_to_date_line(entry));
    return entry;
  }
  // An entry of that name holds another list, or the list a run beside
  // this one has just written.
  std::string clash;
  if (listed(name, &clash)) {
    if (!holds_current(clash))
      fatal(clash_error(clash));
    message(up_to_date_line(clash));
    return clash;
  }
  make_own_copy();
  if (!current.made->flush_to_disk())
    fatal(write_error(name));
  std::string path = setting.list_dir + name;
  switch (current.made->place(path.c_str())) {
  case platform::Placed::placed: break;
  case platform::Placed::exists:
    if (!holds_current(name))
      fatal(clash_error(name));
    message(up_to_date_line(name));
    return name;
  case platform::Placed::failed: fatal(write_error(name));
  }
  current.made.reset();
  message(written_line(name));
  return name;
}

void prune(const std::string& kept) {
  for (const Candidate& c : candidates) {
    if (!c.in_list_folder || c.kind != TextKind::list || !(c.date < current.date) || c.entry == kept)
      continue;
    if (platform::remove_file(c.place.path.c_str()))
      message(removed_line(c.entry));
    else
      error(remove_error(c.entry));
  }
}

bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && named_with_base(std::string(a) + ".x", b);
}

void note_other_choice(const std::string& kept) {
  std::vector<std::string> entries;
  platform::DirectorySearch search;
  std::string pattern = setting.list_dir + setting.list_base + ".*";
  std::string entry;
  for (bool found = search.find_first(pattern.c_str(), &entry); found;
       found = search.find_next(&entry))
    entries.push_back(entry);
  std::string other = searched_list(entries, setting.list_base);
  if (!other.empty() && other != kept)
    message(other_choice_note(other, kept, same_letters(setting.list_base, "nodelist")));
}

[[noreturn]] void run() {
  switch (load_setting(options.config_path, &setting)) {
  case SettingResult::done: break;
  case SettingResult::config_unreadable: fatal(read_error(options.config_path));
  case SettingResult::no_memory: nl::memory_exit();
  }
  work_dir = options.output ? platform::temporary_folder() : setting.list_dir;
  remove_leftovers(work_dir);

  if (!gather_candidates(setting, &candidates, gathered_line))
    nl::memory_exit();
  for (const Candidate& c : candidates)
    if (c.kind == TextKind::list)
      seen_first_lines.push_back(c.first_line);
  int start = choose_start();
  if (start < 0)
    fatal(no_list_error());
  const Candidate& start_list = candidates[static_cast<std::size_t>(start)];
  current.name = start_list.name;
  current.place = start_list.place;
  current.date = start_list.date;
  current.first_line = start_list.first_line;
  if (start_list.has_day_number)
    current.day_number.assign(start_list.day_number, 3);
  current.candidate = start;
  base = written_base(start_list.in_list_folder ? start_list.entry : std::string(),
                      setting.list_base);

  bool start_verified = false;
  while (run_round(&start_verified)) {
  }
  if (!start_verified)
    verify_start_alone();
  judge_unapplied();

  std::string name = name_for(current.day_number, current.date);
  if (options.output) {
    write_to_standard_output(name);
    finish_run();
  }
  std::string kept = write_into_folder(name);
  if (options.prune && !run_failed)
    prune(kept);
  note_other_choice(kept);
  finish_run();
}

}  // namespace

void updater_main(int argc, char** argv) {
  nl::start_tool(texts, &argc, argv);
  take_arguments(argc, argv);
  try {
    run();
  } catch (const std::bad_alloc&) {
    discard_work_files();
    nl::memory_exit();
  }
}

}  // namespace updater
