#pragma once
// What becomes of the nodelist folder once the current list is known: it is
// found there already, or written there under its own name, or copied to
// standard output; then the older lists pruned, and the other tools' choice
// told.

#include <string>
#include <vector>

#include "common/nodelist/nodelist_location.h"
#include "updater/candidates.h"
#include "updater/chain.h"
#include "updater/report.h"

namespace updater {

/// Removes the hidden files of MENDO's in `dir` that no running MENDO holds:
/// what runs that were killed left.
void remove_leftovers(const std::string& dir);

/// Writes the chain's current list to standard output, once it is a file of
/// the run's own, and says so under `name`.
RunEnd write_to_standard_output(Chain& chain, const std::string& name, ReportSink& sink);

/// Finds the chain's current list in a file of the nodelist folder that the
/// other tools' search lists, or writes it there as `name`; `*kept` is then
/// the entry that holds it.
RunEnd write_into_folder(Chain& chain, const nl::NodelistSetting& setting,
                         const std::vector<Candidate>& candidates, const std::string& name,
                         ReportSink& sink, std::string* kept);

/// Removes the lists of the nodelist folder dated earlier than the current
/// list, all but `kept`.
void prune(const CurrentList& current, const std::vector<Candidate>& candidates,
           const std::string& kept, ReportSink& sink);

/// A note when VARPO's search, asked of the nodelist folder, chooses another
/// list than `kept`.
void note_other_choice(const nl::NodelistSetting& setting, const std::string& kept,
                       ReportSink& sink);

}  // namespace updater
