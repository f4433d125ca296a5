#pragma once
// The candidates of a run: the entries of the nodelist and nodediff folders
// named after either base, each read as a text or an archive of texts and
// told, by its contents alone, to be a list, a nodediff, or neither.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/nodelist/nodelist_location.h"
#include "updater/archive/member_source.h"
#include "updater/first_line.h"
#include "updater/text_input.h"

namespace updater {

enum class TextKind { list, diff };

/// A dated list or a nodediff found in the folders.
struct Candidate {
  /// As messages name it: the entry as listed, or "ARCHIVE:MEMBER".
  std::string name;
  TextPlace place;
  /// A plain file of the nodelist folder (not an archive member).
  bool in_list_folder = false;
  /// The entry as listed, for a plain file; empty for a member.
  std::string entry;
  TextKind kind = TextKind::list;
  /// A list's date; a diff's base date (its first line's).
  Date date;
  LineDigest first_line;
  /// A list's day number, when its first line gives one; a diff's, of the
  /// line it adds first.
  bool has_day_number = false;
  char day_number[3] = {};
  /// A diff: whether its first added line was found and dated, and that line.
  bool has_result = false;
  Date result_date;
  LineDigest added_line;
  /// A diff without a result: whether a bad command came before any A (else
  /// it has no A at all, or its A reaches past its end).
  bool bad_command = false;
  /// A diff: tried on a list it fits in this run.
  bool tried = false;
  /// The check value its first line ends in, when it ends in one.
  bool has_check_value = false;
  std::uint16_t check_value = 0;
};

/// What reading one text's first lines found.
enum class TextClass {
  list,
  diff,
  no_result,   // a diff with a bad command (or none) before its first A
  not_a_list,  // neither a list nor a diff
  undated_list,
  undated_diff,  // a diff whose two first lines do not both give a date
  unread,        // a read error
};

/// Reads the first lines of the text `reader` brings (KeepLineEnd::as_read),
/// no further than they are needed, and fills `text` from them.
TextClass classify_text(nl::LineReader& reader, Candidate* text);

/// Takes one line the gathering writes, in the order they come: a note, or
/// an error (a candidate or folder that cannot be read) that fails the run
/// without ending it.
enum class LineKind { note, error };
using NoteSink = std::function<void(const std::string& line, LineKind kind)>;

/// Lists and reads the candidates of the two folders, through the archive
/// and the readers it holds for every run (their blocks are large: keep the
/// object off the stack).
class CandidateGatherer {
public:
  CandidateGatherer() = default;
  CandidateGatherer(const CandidateGatherer&) = delete;
  CandidateGatherer& operator=(const CandidateGatherer&) = delete;

  /// Lists and reads every candidate of the two folders: those that are
  /// dated lists or diffs go into `found` (plain files and members in
  /// listing order, each folder's names in byte order); each one passed over
  /// gets a note, and each that cannot be read (a read error, no bytes, a
  /// format not unpacked here, an archive damaged, cut short or encrypted)
  /// an error, as does a folder that cannot be listed; the rest are read
  /// all the same. False when memory ran short.
  bool gather(const nl::NodelistSetting& setting, std::vector<Candidate>* found, NoteSink note);

  /// Whether the last gathering met an entry listed and then gone when it
  /// was opened: a run beside this one has moved the folders on.
  bool met_gone() const { return met_gone_; }

private:
  void gather_archive(const std::string& path, const std::string& entry, NoteSink note,
                      std::vector<Candidate>* found);
  void gather_entry(const std::string& dir, const std::string& entry, bool list_folder,
                    NoteSink note, std::vector<Candidate>* found);

  ArchiveReader archive_;
  MemberSource member_source_{&archive_};
  std::optional<nl::LineReader> reader_;
  TextInput input_;
  bool met_gone_ = false;
};

/// Whether a candidate's file is gone from its folder since it was listed.
bool any_gone(const std::vector<Candidate>& candidates);

}  // namespace updater
