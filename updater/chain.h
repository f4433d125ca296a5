#pragma once
// The chain of a run: the start list, then round by round every nodediff
// that fits the current list, applied and checked, until none fits; then
// the judgement of every nodediff not applied.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/frame/frame.h"
#include "common/nodelist/background_sum.h"
#include "common/nodelist/nodelist_crc.h"
#include "common/text/text_cursor.h"
#include "platform/files.h"
#include "updater/candidates.h"
#include "updater/first_line.h"
#include "updater/list_writer.h"
#include "updater/report.h"
#include "updater/text_input.h"

namespace updater {

/// The list the run stands at: a list read, or one it made.
struct CurrentList {
  /// As messages name it: as listed, or the name it would be written under.
  std::string name;
  TextPlace place;
  Date date;
  LineDigest first_line;
  /// The three digits after "Day number ", when the first line gives them.
  std::string day_number;
  /// The candidate it is, when it was read; -1 for a list made.
  int candidate = -1;
  /// The file it was made in, when it was made.
  std::unique_ptr<platform::NewFile> made;
};

/// The hidden name every list being made begins with.
inline constexpr std::string_view work_file_prefix = ".MENDO-";

/// The candidate a run starts at: the latest-dated list of `candidates`, of
/// two of one date a plain file before an archive member, then the first
/// name in byte order; -1 when there is none.
int start_choice(const std::vector<Candidate>& candidates);

/// The chain of one run and everything it reads and writes through: the
/// inputs, cursors and writer hold large blocks, so keep it off the stack.
/// Each step hands its lines to a sink and returns the end it came to, if
/// any; the lists it made stay until discard_work_files.
class Chain {
public:
  Chain() = default;
  Chain(const Chain&) = delete;
  Chain& operator=(const Chain&) = delete;

  /// Starts at the list start_choice picks; false when there is none. Lists
  /// are made in `work_dir`; `base` is the base name they take.
  bool start(std::vector<Candidate>* candidates, const std::string& work_dir,
             const std::string& base);

  /// Applies every diff that continues the current list, round by round, and
  /// checks the start's own sum. Each failure is reported; one that leaves
  /// nothing sound to write is the end returned. -Q leaves the step lines
  /// out.
  RunEnd build(const nl::ToolOptions& options, ReportSink& sink);

  /// Reports every diff not applied: a note for one that gives no list, an
  /// error for one neither applied before nor superseded.
  void judge_unapplied(ReportSink& sink);

  /// The current list.
  CurrentList& current_list() { return current_; }

  /// The name the current list is written under: "BASE.nnn".
  std::string current_file_name() const;

  /// Makes sure the current list is a file of the run's own, written as DOS
  /// text: a list read is copied into the work folder.
  RunEnd make_own_copy();

  /// Removes every list made and not placed.
  void discard_work_files();

  /// The comparison of texts the chain and the folder's checks read through.
  TextComparison& comparison() { return comparison_; }

private:
  // A list made in a round.
  struct Result {
    std::size_t diff;
    CurrentList list;
    std::uint16_t crc;
  };

  std::string name_for(std::string_view day_number, Date date) const;
  RunEnd verify_start(const nl::NodelistCrc& crc, bool read_whole) const;
  RunEnd verify_start_alone();
  RunEnd write_failed() const;
  RunEnd new_work_file();
  RunEnd fits(const Candidate& diff, ReportSink& sink, bool* fitting);
  RunEnd apply_one(std::size_t index, ReportSink& sink);
  void keep_made(std::size_t index, std::uint16_t crc);
  RunEnd conflicts();
  RunEnd run_round(const nl::ToolOptions& options, ReportSink& sink, bool* advanced);
  bool seen(const LineDigest& line) const;
  bool verifies(const TextPlace& place);
  std::string continued_list(const Candidate& diff);
  std::string edition_of_week(const Candidate& diff);

  std::vector<Candidate>* candidates_ = nullptr;
  std::string work_dir_;
  std::string base_;
  CurrentList current_;
  std::vector<Result> results_;
  // The list being made, until it joins the results or becomes the current
  // one.
  std::unique_ptr<platform::NewFile> making_;
  // The first lines of every list read, or made and verified, in this run.
  std::vector<LineDigest> seen_first_lines_;
  bool start_verified_ = false;
  // Every list made and verified in this run, by its first line and name.
  struct MadeList {
    LineDigest first_line;
    Date date;
    std::string name;
  };
  std::vector<MadeList> made_lists_;

  TextInput old_input_;
  TextInput diff_input_;
  nl::TextCursor old_cursor_;
  nl::TextCursor diff_cursor_;
  ListWriter writer_;
  nl::BackgroundSum start_sum_;
  TextComparison comparison_;
};

}  // namespace updater
