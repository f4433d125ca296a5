#include "updater/candidates.h"

#include <algorithm>
#include <new>
#include <optional>

#include "common/text/dos_text.h"
#include "platform/directory.h"
#include "updater/archive/packed_format.h"
#include "updater/commands.h"
#include "updater/list_name.h"
#include "updater/messages.h"

namespace updater {

namespace {

// Feeds one line, from `piece` (its first piece, already read) on, to
// `scan`; the reader stands after the line then.
void scan_line(nl::LineReader& reader, std::string_view piece, FirstLineScan* scan) {
  for (;;) {
    bool line_end = piece.back() == '\n';
    scan->feed(nl::line_text(piece));
    if (line_end || !reader.next(&piece))
      break;
  }
  scan->finish();
}

// A failed read looks like the end of the text to the code above it, so verdicts pass through
// here; otherwise a bad read would be taken for a short or undated text.
TextClass read_failed_or(nl::LineReader& reader, TextClass otherwise) {
  return reader.failed() ? TextClass::unread : otherwise;
}

// The diff's commands up to its first A, and the line that A adds first.
TextClass classify_diff(nl::LineReader& reader, Command command, Candidate* text) {
  for (;;) {
    if (command.letter == 'A') {
      std::string_view piece;
      if (!reader.next(&piece))
        return read_failed_or(reader, TextClass::no_result);
      FirstLineScan added;
      scan_line(reader, piece, &added);
      if (!added.has_date())
        return read_failed_or(reader, TextClass::undated_diff);
      text->has_result = true;
      text->result_date = added.date();
      text->added_line = added.digest();
      text->has_day_number = added.has_day_number();
      if (text->has_day_number)
        std::copy_n(added.day_number().data(), 3, text->day_number);
      return read_failed_or(reader, TextClass::diff);
    }
    bool at_end;
    if (!next_command(reader, &command, &at_end)) {
      text->bad_command = !at_end;
      return read_failed_or(reader, TextClass::no_result);
    }
  }
}

}  // namespace

TextClass classify_text(nl::LineReader& reader, Candidate* text) {
  std::string_view piece;
  if (!reader.next(&piece))
    return read_failed_or(reader, TextClass::not_a_list);
  FirstLineScan first;
  scan_line(reader, piece, &first);
  text->first_line = first.digest();
  text->date = first.date();
  text->has_check_value = first.has_check_value();
  text->check_value = first.check_value();
  Command command;
  bool at_end;
  if (next_command(reader, &command, &at_end)) {
    text->kind = TextKind::diff;
    if (!first.has_date())
      return read_failed_or(reader, TextClass::undated_diff);
    return classify_diff(reader, command, text);
  }
  if (reader.failed())
    return TextClass::unread;
  text->kind = TextKind::list;
  if (!first.has_check_value())
    return TextClass::not_a_list;
  if (!first.has_date())
    return TextClass::undated_list;
  text->has_day_number = first.has_day_number();
  if (text->has_day_number)
    std::copy_n(first.day_number().data(), 3, text->day_number);
  return TextClass::list;
}

namespace {

// Whether a candidate is kept, and the note or message of one that is not.
bool take(TextClass found, const Candidate& text, NoteSink note) {
  switch (found) {
  case TextClass::list:
  case TextClass::diff: return true;
  // Judged once the chain is made: it is tried where it fits.
  case TextClass::no_result: return true;
  case TextClass::not_a_list: note(not_a_list_note(text.name), LineKind::note); return false;
  case TextClass::undated_list: note(undated_list_note(text.name), LineKind::note); return false;
  case TextClass::undated_diff: note(undated_diff_note(text.name), LineKind::note); return false;
  case TextClass::unread: note(read_error(text.name), LineKind::error); return false;
  }
  return false;
}

// The entries of `dir` named after either base with an extension of at
// least one character, each once, in byte order. The host's search may take
// "*" and "?" of a base as wildcards: the name alone decides. False when the
// folder cannot be listed.
bool list_entries(const std::string& dir, const nl::NodelistSetting& setting,
                  std::vector<std::string>* entries) {
  entries->clear();
  for (const std::string* base : {&setting.nodelist_base, &setting.nodediff_base}) {
    platform::DirectorySearch search;
    // A base that holds a separator names no entry of this folder; the
    // folder is listed all the same, so that one that cannot be is told.
    bool in_folder = std::none_of(base->begin(), base->end(), platform::is_separator);
    std::string pattern = in_folder ? dir + *base + ".*" : dir + "*";
    std::string entry;
    for (bool listed = search.find_first(pattern.c_str(), &entry); listed;
         listed = search.find_next(&entry))
      if (entry.size() > base->size() + 1 && named_with_base(entry, *base))
        entries->push_back(entry);
    if (search.folder_failed()) {
      entries->clear();
      return false;
    }
  }
  std::sort(entries->begin(), entries->end());
  entries->erase(std::unique(entries->begin(), entries->end()), entries->end());
  return true;
}

// Whether two folders of the setting are one: one folder of the disk,
// however each is written ("/a" and "/a/."), or, where the host cannot tell,
// the same text whichever separator ends it ("/a/" and "/a\" on a host that
// takes both).
bool same_folder(const std::string& a, const std::string& b) {
  if (platform::same_directory(a, b))
    return true;
  std::string_view text_a = a, text_b = b;
  while (!text_a.empty() && platform::is_separator(text_a.back()))
    text_a.remove_suffix(1);
  while (!text_b.empty() && platform::is_separator(text_b.back()))
    text_b.remove_suffix(1);
  return text_a == text_b;
}

}  // namespace

// Reads every member of the archive at `path`; its members are kept only
// when the whole archive reads to its end, and one that cannot be is an
// error that names it.
void CandidateGatherer::gather_archive(const std::string& path, const std::string& entry,
                                       NoteSink note, std::vector<Candidate>* found) {
  const ArchiveOpen opened = archive_.open(path.c_str());
  switch (opened) {
  case ArchiveOpen::opened: break;
  case ArchiveOpen::no_members: note(no_members_note(entry), LineKind::note); return;
  case ArchiveOpen::failed:
  case ArchiveOpen::not_readable:
  case ArchiveOpen::damaged:
    // Gone since the folder was listed: another run moved the folders on.
    if (platform::entry_missing(path.c_str())) {
      met_gone_ = true;
      return;
    }
    note(opened == ArchiveOpen::failed ? read_error(entry) : damaged_error(entry), LineKind::error);
    return;
  }
  std::vector<Candidate> members;
  std::vector<std::string> notes;
  std::string member_name;
  std::string refusal;
  int regular = 0;
  for (int index = 0;; ++index) {
    ArchiveNext next = archive_.next_member(&member_name);
    if (next == ArchiveNext::end)
      break;
    if (next == ArchiveNext::damaged) {
      refusal = damaged_error(entry);
      break;
    }
    if (next == ArchiveNext::encrypted) {
      refusal = encrypted_error(member_name.empty() ? entry : entry + ":" + member_name, entry);
      break;
    }
    ++regular;
    Candidate text;
    text.name = entry + ":" + member_name;
    text.place = TextPlace{path, index};
    reader_.emplace(&member_source_, nl::KeepLineEnd::as_read);
    TextClass found_class = classify_text(*reader_, &text);
    // Read to its end, so that damage anywhere in the archive shows now.
    reader_->skip_rest();
    if (reader_->failed()) {
      refusal = damaged_error(entry);
      break;
    }
    if (found_class == TextClass::list || found_class == TextClass::diff ||
        found_class == TextClass::no_result)
      members.push_back(std::move(text));
    else
      notes.push_back(found_class == TextClass::not_a_list     ? not_a_list_note(text.name)
                      : found_class == TextClass::undated_list ? undated_list_note(text.name)
                                                               : undated_diff_note(text.name));
  }
  reader_.reset();
  archive_.close();
  if (!refusal.empty()) {
    note(refusal, LineKind::error);
    return;
  }
  if (regular == 0) {
    note(no_members_note(entry), LineKind::note);
    return;
  }
  for (const std::string& line : notes)
    note(line, LineKind::note);
  for (Candidate& member : members)
    found->push_back(std::move(member));
}

void CandidateGatherer::gather_entry(const std::string& dir, const std::string& entry,
                                     bool list_folder, NoteSink note,
                                     std::vector<Candidate>* found) {
  std::string path = dir + entry;
  platform::File file;
  if (!platform::open_listed_file(path.c_str(), &file)) {
    if (platform::entry_missing(path.c_str()))
      met_gone_ = true;
    else
      note(read_error(entry), LineKind::error);
    return;
  }
  char head[packed_signature_size];
  std::size_t size = 0;
  while (size < sizeof head) {
    std::ptrdiff_t n = platform::read_some(file, head + size, sizeof head - size);
    if (n < 0) {
      platform::close_file(file);
      note(read_error(entry), LineKind::error);
      return;
    }
    if (n == 0)
      break;
    size += static_cast<std::size_t>(n);
  }
  platform::close_file(file);
  if (size == 0) {
    note(empty_error(entry), LineKind::error);
    return;
  }
  PackedFormat format = packed_format(head, size);
  if (format != PackedFormat::none) {
    if (format == PackedFormat::arc || format == PackedFormat::arj)
      note(unread_format_error(entry, packed_format_name(format)), LineKind::error);
    else if (!archive_reading_built())
      note(no_library_error(entry, packed_format_name(format)), LineKind::error);
    else
      gather_archive(path, entry, note, found);
    return;
  }
  Candidate text;
  text.name = entry;
  text.entry = entry;
  text.place = TextPlace{path, -1};
  text.in_list_folder = list_folder;
  if (!input_.open(text.place, nl::KeepLineEnd::as_read)) {
    if (platform::entry_missing(path.c_str()))
      met_gone_ = true;
    else
      note(read_error(entry), LineKind::error);
    return;
  }
  TextClass found_class = classify_text(input_.reader(), &text);
  input_.close();
  if (take(found_class, text, note))
    found->push_back(std::move(text));
}

bool CandidateGatherer::gather(const nl::NodelistSetting& setting, std::vector<Candidate>* found,
                               NoteSink note) {
  met_gone_ = false;
  try {
    std::vector<std::string> entries;
    if (!list_entries(setting.nodelist_dir, setting, &entries))
      note(folder_error(setting.nodelist_dir), LineKind::error);
    for (const std::string& entry : entries)
      gather_entry(setting.nodelist_dir, entry, true, note, found);
    if (!same_folder(setting.nodediff_dir, setting.nodelist_dir)) {
      if (!list_entries(setting.nodediff_dir, setting, &entries))
        note(folder_error(setting.nodediff_dir), LineKind::error);
      for (const std::string& entry : entries)
        gather_entry(setting.nodediff_dir, entry, false, note, found);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool any_gone(const std::vector<Candidate>& candidates) {
  for (const Candidate& c : candidates)
    if (platform::entry_missing(c.place.path.c_str()))
      return true;
  return false;
}

}  // namespace updater
