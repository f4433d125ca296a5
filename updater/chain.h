#pragma once
// The chain of a run: the start list, then round by round every nodediff
// that fits the current list, applied and checked, until none fits; then
// the judgement of every nodediff not applied.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/frame/frame.h"
#include "platform/files.h"
#include "updater/candidates.h"
#include "updater/first_line.h"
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

/// Starts at the latest-dated list of `candidates` (a plain file before an
/// archive member, then the first name in byte order); false when there is
/// none. Lists are made in `work_dir`; `base` is the base name they take.
bool start_chain(std::vector<Candidate>* candidates, const std::string& work_dir,
                 const std::string& base);

/// Applies every diff that continues the current list, round by round, and
/// checks the start's own sum. Each failure is reported; one that leaves
/// nothing sound to write ends the run. -Q leaves the step lines out.
void build_chain(const nl::ToolOptions& options);

/// Reports every diff not applied that was neither applied before nor
/// superseded.
void judge_unapplied();

/// The current list.
CurrentList& current_list();

/// The name the current list is written under: "BASE.nnn".
std::string current_file_name();

/// Makes sure the current list is a file of the run's own, written as DOS
/// text: a list read is copied into the work folder.
void make_own_copy();

/// Removes every list made and not placed.
void discard_work_files();

}  // namespace updater
