#pragma once
// The chain of a run: the newest list read that verifies, every nodediff
// whose list is later than it applied to every verified list it fits, read
// or made, until no diff fits a list not yet tried; the latest list then;
// and the judgement of every nodediff not applied.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "common/frame/frame.h"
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

/// The lists of `candidates` newest first: of one date a plain file before
/// an archive member, then the first name in byte order, then as listed.
std::vector<std::size_t> lists_newest_first(const std::vector<Candidate>& candidates);

/// The first of lists_newest_first; -1 when there is none.
int start_choice(const std::vector<Candidate>& candidates);

/// The chain of one run and everything it reads and writes through: the
/// inputs, cursors and writer hold large blocks, so keep it off the stack.
/// Each step hands its lines to a sink and returns the end it came to, if
/// any; the lists it made and did not choose are removed as soon as they
/// can no longer be chosen, the rest by discard_work_files.
class Chain {
public:
  Chain() = default;
  Chain(const Chain&) = delete;
  Chain& operator=(const Chain&) = delete;

  /// Takes the candidates; false when no list is among them. Lists are made
  /// in `work_dir`, the host's temporary folder when `temporary`; `base` is
  /// the list base of the setting.
  bool start(std::vector<Candidate>* candidates, const std::string& work_dir,
             const std::string& base, bool temporary = false);

  /// Finds the newest list read that verifies, applies every diff whose
  /// list is later than it to every verified list it fits, and chooses the
  /// current list. Each failure that leaves the rest sound is reported and
  /// the run goes on; one that leaves nothing sound to write is the end
  /// returned. -Q leaves the step lines out.
  RunEnd build(const nl::ToolOptions& options, ReportSink& sink);

  /// Reports every diff not applied: a note for one that gives no list, an
  /// error for one neither applied before nor superseded.
  void judge_unapplied(ReportSink& sink);

  /// The current list.
  CurrentList& current_list() { return current_; }

  /// The name the current list is written under: "BASE.nnn".
  std::string current_file_name() const;

  /// When the entry of the nodelist folder that the current list is to be
  /// written under holds a damaged copy of it, the error that says so and
  /// names the files the list was made from.
  const RunEnd& damaged_copy() const { return damaged_copy_; }

  /// Makes sure the current list is a file of the run's own, written as DOS
  /// text: a list read is copied into the work folder.
  RunEnd make_own_copy();

  /// Removes every list made and not placed.
  void discard_work_files();

  /// The comparison of texts the chain and the folder's checks read through.
  TextComparison& comparison() { return comparison_; }

private:
  // A verified list, read or made.
  struct Node {
    CurrentList list;
    // The list read its chain starts at, and for a list made the node and
    // the diff it was made from.
    std::size_t root = 0;
    int from = -1;
    int diff = -1;
    // A diff applied to it already when it was checked.
    int applied = -1;
  };
  // What is known of a list read.
  enum class Check : unsigned char { unchecked, verified, damaged, same };
  // How applying a diff to a list ended, for the caller.
  enum class Tried : unsigned char { made, not_made, old_damaged };
  // The diffs of one first line and one first added line.
  using DigestKey = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>;
  struct Group {
    std::vector<std::size_t> diffs;
    bool resolved = false;
  };

  static DigestKey key_of(const LineDigest& line);
  std::string name_for(std::size_t root, std::string_view day_number, Date date) const;
  void check_result(std::size_t candidate, const nl::NodelistCrc& crc, bool* verified);
  RunEnd verify_alone(std::size_t candidate, bool* verified);
  RunEnd write_failed(const std::string& list_name) const;
  RunEnd new_work_file(const std::string& list_name);
  std::string made_name(const Candidate& diff, std::size_t root) const;
  RunEnd fits(const Candidate& diff, const CurrentList& list, bool* fitting);
  RunEnd resolve_copies(std::size_t diff);
  bool applicable(std::size_t diff, const Date& date, bool to_check) const;
  RunEnd apply(std::size_t diff, const CurrentList& old, std::size_t root, int check, Tried* tried,
               std::uint16_t* crc);
  RunEnd keep_made(std::size_t diff, std::size_t from, std::uint16_t crc);
  RunEnd apply_fitting(std::size_t node);
  std::size_t add_read_node(std::size_t candidate);
  RunEnd first_fitting(const CurrentList& list, int* diff);
  RunEnd check_list(std::size_t candidate, bool alone_too, bool* verified);
  RunEnd choose_current(const nl::ToolOptions& options, ReportSink& sink);
  std::size_t note_damaged_copy();
  bool verifies(std::size_t candidate);
  std::string continued_list(const Candidate& diff);
  std::string edition_of_week(const Candidate& diff);

  std::vector<Candidate>* candidates_ = nullptr;
  std::string work_dir_;
  bool temporary_ = false;
  std::string base_;
  CurrentList current_;
  std::size_t current_root_ = 0;
  std::vector<std::string> current_sources_;

  std::vector<Node> nodes_;
  std::vector<Check> checks_;
  // A diff whose text is another's: the first of them in name order.
  std::vector<int> copy_of_;
  std::map<DigestKey, std::vector<std::size_t>> diffs_by_first_line_;
  std::map<std::pair<DigestKey, DigestKey>, Group> groups_;
  Date base_date_;
  // The lines of the chain, in the order it meets them; and the lists read
  // that failed their check, with the line each gives.
  std::vector<Report> lines_;
  std::vector<std::pair<std::size_t, std::size_t>> damaged_;
  RunEnd damaged_copy_;
  // The lists made and not yet continued, the earliest first.
  std::priority_queue<std::pair<Date, std::size_t>, std::vector<std::pair<Date, std::size_t>>,
                      std::greater<>>
      waiting_;
  // The list being made, until it joins the nodes.
  std::unique_ptr<platform::NewFile> making_;

  TextInput old_input_;
  TextInput diff_input_;
  nl::TextCursor old_cursor_;
  nl::TextCursor diff_cursor_;
  ListWriter writer_;
  nl::NodelistCrc old_sum_;
  TextComparison comparison_;
};

}  // namespace updater
