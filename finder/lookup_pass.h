#pragma once
// TROVO's single pass: every entry of the list with its full address, the
// ones the query names written as they are found.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/line_reader.h"
#include "common/vector/byte_scan.h"
#include "finder/entry.h"
#include "finder/query.h"

namespace finder {

/// The longest line held whole, its line end not counted; a longer one is
/// no entry.
inline constexpr std::size_t longest_entry = 64 * 1024;

/// Why the pass returned.
enum class PassStop {
  end_of_input,  // read to its end, or to a read error
  all_found,     // every term an exact address, and each found: the early stop
  long_line,     // a line longer than longest_entry was passed over; call again
};

/// What the pass learnt of one address pattern, for the notes after it.
struct PatternResult {
  bool listed = false;      // an entry with its exact address was met
  bool written = false;     // and was written
  bool net_listed = false;  // a Zone, Region or Host line of its zone and net was met
};

/// Two bytes of a required text that every line found holds `distance`
/// apart, the first at `at` in the text, each in either case when a letter.
struct Anchor {
  nl::byte_scan::FoldedByte first, second;
  std::size_t distance = 0;
  /// The whole text, compared where the two bytes stand.
  std::string_view text;
  std::size_t at = 0;
};

class LookupPass {
public:
  /// Obtains the line buffer and the room for numbers and addresses; throws
  /// std::bad_alloc when they cannot be had.
  LookupPass(const Query& query, OutputForm form);

  /// Reads `reader` (KeepLineEnd::as_read) on from where the last call
  /// stopped, writing the entries found.
  PassStop find_entries(nl::LineReader& reader);

  /// The number of the line that the last long_line stop passed over.
  std::uint64_t long_line_number() const { return long_line_number_; }
  const PatternResult& pattern_result(std::size_t i) const { return results_[i]; }
  std::uint64_t entries_written() const { return written_; }

private:
  // A line of the list that is whole, its line end left out.
  void take_line(std::string_view line);
  // A line too long to be an entry, by the part of it held from its start.
  void take_long_line(std::string_view start);
  // The `lines` lines of a run, each ending in CR LF; false when the early
  // stop came among them (the rest is left in pending_).
  bool take_run(std::string_view run, std::uint64_t lines);
  // Whether any line of a run, all plain entries of the current net, could
  // be found.
  bool run_may_match(std::string_view run) const;
  bool pattern_matches(const AddressPattern& pattern, std::string_view node) const;
  bool terms_match(const EntryFields& fields, EntryKind kind) const;
  void write_found(const EntryFields& fields, EntryKind kind);
  bool all_found() const { return stop_early_ && listed_ == query_.patterns.size(); }
  // Reads the rest of a line begun with `piece` (no line end) into line_;
  // false when it is longer than longest_entry.
  bool assemble_line(nl::LineReader& reader, std::string_view piece, std::string_view* rest,
                     std::string_view* line);

  const Query& query_;
  const OutputForm form_;
  const bool stop_early_;
  // The run left to take after a stop for a long line.
  std::string_view pending_;
  std::uint64_t line_number_ = 0;
  std::uint64_t long_line_number_ = 0;
  std::uint64_t written_ = 0;
  std::size_t listed_ = 0;
  std::vector<PatternResult> results_;
  ListPosition position_;
  // The prefilter of runs: the rarest byte of a required text or flag and
  // its neighbour; none when no term has one.
  bool has_anchor_ = false;
  Anchor anchor_;
  // The line being built when it comes in pieces, and the text built for
  // each entry written.
  std::unique_ptr<char[]> line_;
  std::string address_;
  Coordinator chain_[4];
};

}  // namespace finder
