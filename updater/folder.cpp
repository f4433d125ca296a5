/*
 * Settles the nodelist folder after the chain has its current list. write_into_folder() looks for
 * a file that already holds the list and writes one only when there is none; the entry it returns
 * is the `kept` that prune() spares and note_other_choice() compares with. Lists count as equal
 * only after a byte comparison, and the first line's digest merely saves comparing texts that
 * cannot match. Paths are built as nodelist_dir plus name, so that setting has to bring its own
 * closing separator.
 */
#include "updater/folder.h"

#include "platform/directory.h"
#include "platform/files.h"
#include "updater/chain.h"
#include "updater/list_name.h"
#include "updater/messages.h"
#include "updater/report.h"
#include "updater/text_input.h"

namespace updater {

namespace {

// The plain file of the nodelist folder, named with the list base and an
// extension that begins with a digit, that holds the current list; -1 when
// there is none.
int holder_of_current(Chain& chain, const nl::NodelistSetting& setting,
                      const std::vector<Candidate>& candidates) {
  const CurrentList& current = chain.current_list();
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Candidate& c = candidates[i];
    if (!c.in_list_folder || c.kind != TextKind::list ||
        !named_with_base(c.entry, setting.nodelist_base))
      continue;
    // named_with_base() has made sure of the dot, so this index is at most the string's end; a
    // name ending in the dot gives a null there, which is no digit.
    char first_ext = c.entry[setting.nodelist_base.size() + 1];
    if (first_ext < '0' || first_ext > '9' || !(c.first_line == current.first_line))
      continue;
    // The current list was read from this very candidate, so there is nothing to compare.
    if (current.candidate == static_cast<int>(i))
      return static_cast<int>(i);
    // Equal digests are only a hint, so the bytes decide. A failed read goes to fatal() under the
    // name of the text that failed instead of counting as a difference.
    switch (chain.comparison().compare_texts(c.place, current.place)) {
    case Compared::same: return static_cast<int>(i);
    case Compared::different: break;
    case Compared::first_failed: fatal(read_error(c.name));
    case Compared::second_failed: fatal(read_error(current.name));
    }
  }
  return -1;
}

// An entry of the nodelist folder that the search lists under `name`.
bool listed(const nl::NodelistSetting& setting, const std::string& name, std::string* entry) {
  platform::DirectorySearch search;
  std::string pattern = setting.nodelist_dir + name;
  return search.find_first(pattern.c_str(), entry);
}

// A failed read gives false just like a difference, so the callers report a clash rather than take
// an unread entry for the current list.
bool holds_current(Chain& chain, const nl::NodelistSetting& setting, const std::string& entry) {
  return chain.comparison().compare_texts(TextPlace{setting.nodelist_dir + entry, -1},
                                          chain.current_list().place) == Compared::same;
}

// Borrows the case-blind comparison of named_with_base(): "NODELIST" becomes "NODELIST.x" and is
// tested against the base "nodelist". The size test keeps the comparison to whole names.
bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && named_with_base(std::string(a) + ".x", b);
}

}  // namespace

void remove_leftovers(const std::string& dir) {
  platform::PrefixListing listing;
  std::string name;
  std::vector<std::string> names;
  // All names are gathered before the first removal, so the folder does not change under a running
  // listing.
  for (bool found = listing.find_first(dir, work_file_prefix, &name); found;
       found = listing.find_next(&name))
    names.push_back(name);
  for (const std::string& leftover : names)
    platform::remove_leftover(platform::join_path(dir, leftover).c_str());
}

void write_to_standard_output(Chain& chain, const std::string& name) {
  // Must come first: the code below reads through current.made, the run's own file.
  chain.make_own_copy();
  const CurrentList& current = chain.current_list();
  // Read back by its name from its first byte, in blocks large enough that
  // the copy costs little more than the writes (into a pipe the host copies
  // it itself).
  platform::File file;
  if (!platform::open_for_reading(current.made->path().c_str(), &file))
    fatal(read_error(current.made->path()));
  // Static because a megabyte is much to ask of the stack; two calls at once would share it.
  static char block[1024 * 1024];
  platform::Copied copied =
      platform::copy_file(file, platform::standard_output(), block, sizeof block);
  // Closed before the result is looked at, so each outcome leaves the file closed.
  platform::close_file(file);
  switch (copied) {
  case platform::Copied::copied: break;
  case platform::Copied::read_failed: fatal(read_error(current.made->path()));
  case platform::Copied::write_failed: output_failed();
  }
  report(output_line(name));
}

// Tries three things in turn: a candidate that holds the list, an entry already listed under
// `name`, and only then a new file. The returned entry can therefore differ from `name`, and
// callers must go on with the returned one.
std::string write_into_folder(Chain& chain, const nl::NodelistSetting& setting,
                              const std::vector<Candidate>& candidates, const std::string& name) {
  int holder = holder_of_current(chain, setting, candidates);
  if (holder >= 0) {
    const std::string& entry = candidates[static_cast<std::size_t>(holder)].entry;
    report(up_to_date_line(entry));
    return entry;
  }
  // An entry of that name holds another list, or the list a run beside
  // this one has just written.
  std::string clash;
  if (listed(setting, name, &clash)) {
    if (!holds_current(chain, setting, clash))
      fatal(clash_error(clash));
    report(up_to_date_line(clash));
    return clash;
  }
  chain.make_own_copy();
  CurrentList& current = chain.current_list();
  // Flushed before it is placed, so that the final name does not appear ahead of the contents.
  if (!current.made->flush_to_disk())
    fatal(write_error(name));
  std::string path = setting.nodelist_dir + name;
  switch (current.made->place(path.c_str())) {
  case platform::Placed::placed: break;
  // Another run may have taken the name since listed() looked; its file is accepted if it holds
  // the same list, and is not overwritten.
  case platform::Placed::exists:
    if (!holds_current(chain, setting, name))
      fatal(clash_error(name));
    report(up_to_date_line(name));
    return name;
  case platform::Placed::failed: fatal(write_error(name));
  }
  // Emptied only once the file stands under its name; the return above leaves it set.
  current.made.reset();
  report(written_line(name));
  return name;
}

void prune(const CurrentList& current, const std::vector<Candidate>& candidates,
           const std::string& kept) {
  for (const Candidate& c : candidates) {
    // Strictly earlier: with a current list of day 362, one of day 355 of that year goes, while a
    // second one of day 362 stays. Diffs stay too, whatever their date.
    if (!c.in_list_folder || c.kind != TextKind::list || !(c.date < current.date) ||
        c.entry == kept)
      continue;
    // A file that cannot be removed is reported and the loop goes on with the others.
    if (platform::remove_file(c.place.path.c_str()))
      report(removed_line(c.entry));
    else
      report_error(remove_error(c.entry));
  }
}

void note_other_choice(const nl::NodelistSetting& setting, const std::string& kept) {
  std::vector<std::string> entries;
  platform::DirectorySearch search;
  std::string pattern = setting.nodelist_dir + setting.nodelist_base + ".*";
  std::string entry;
  // Reads the folder anew, since the candidates do not show what this run has written or removed.
  for (bool found = search.find_first(pattern.c_str(), &entry); found;
       found = search.find_next(&entry))
    entries.push_back(entry);
  std::string other = searched_list(entries, setting.nodelist_base);
  if (!other.empty() && other != kept)
    report(other_choice_note(other, kept, same_letters(setting.nodelist_base, "nodelist")));
}

}  // namespace updater
