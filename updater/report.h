#pragma once
// What the steps of a run of MENDO met, as values: each line it will write
// after the banner, and each end it comes to. The steps hand the lines to a
// sink and return an end; only the entry turns them into words.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "updater/apply.h"

namespace updater {

/// What a line tells, or why the run ends.
enum class Event : unsigned char {
  // Lines of a run that goes on. Every event from read_failed on is an error.
  step,          // `name` made from `other` and `third`, its sum `contents`
  written,       // `name` written into the nodelist folder
  up_to_date,    // `name` holds the current list already
  output,        // `name` written to standard output
  removed,       // `name` pruned
  bad_diff,      // `name` passed over: a bad command before its first A
  undated_diff,  // `name` passed over: no date to apply it by
  other_choice,  // the other tools read `name`, not `other`; `krune_too`
  // Errors: the run goes on, and ends with status 1; as an end, at once.
  read_failed,    // `name` could not be read
  apply_failed,   // `name` does not apply to `other`: `failure`, `line`, the sums
  unapplied,      // `name` continues no list; `other` a list of that list's week
  remove_failed,  // `name` could not be pruned
  // Ends only.
  no_list,           // no dated list was found
  no_crc,            // the start `name` gives no check value
  crc_mismatch,      // the start `name` does not sum to it: the two sums
  conflict,          // the diffs `name` and `other` make two lists of one date
  clash,             // `name` in the nodelist folder holds another list
  write_failed,      // the list `name` could not be written
  output_failed,     // standard output refused the list
  list_conflict,     // the lists read `name` and `other` differ and have one date
  damaged_copy,      // `name` holds a damaged copy of the current list, made from `names`
  work_file_failed,  // a work file in the temporary folder `name` could not be written
  // Errors: the run goes on, and ends with status 1.
  other_edition,  // `name` continues `other`, a verified list, into another edition
};

/// One line of the run, or its end, with the values its words need.
struct Report {
  Event event = Event::step;
  std::string name;
  std::string other;
  std::string third;
  ApplyFailure failure = ApplyFailure::bad_command;
  std::uint64_t line = 0;
  std::uint16_t first_line = 0;
  std::uint16_t contents = 0;
  bool krune_too = false;
  /// The files a list was made from, its list read first, then each diff.
  std::vector<std::string> names;
  /// With -O: the list went to standard output.
  bool output = false;
  /// unapplied: the date of the list `name` continues, and its check value
  /// in `first_line` when `has_check_value`. no_list: the base names in
  /// `third` and `fourth`, the folders in `name` and `other`.
  Date date;
  bool has_check_value = false;
  std::string fourth;
};

/// What a step ends the run with; none when the run goes on.
using RunEnd = std::optional<Report>;

/// A report of `event` about `name` (and `other`).
Report report_of(Event event, std::string name, std::string other = {});

/// Whether the line fails the run.
bool is_error(Event event);

/// Takes the lines of a run in the order the steps meet them.
class ReportSink {
public:
  virtual ~ReportSink() = default;
  virtual void report(const Report& line) = 0;
};

}  // namespace updater
