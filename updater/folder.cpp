#include "updater/folder.h"

#include "platform/directory.h"
#include "platform/dos_name.h"
#include "platform/files.h"
#include "updater/chain.h"
#include "updater/list_name.h"
#include "updater/text_input.h"

namespace updater {

namespace {

// The plain file of the nodelist folder, named with the list base and an
// extension that begins with a digit, that holds the current list, as
// `*holder`; -1 when there is none.
RunEnd holder_of_current(Chain& chain, const nl::NodelistSetting& setting,
                         const std::vector<Candidate>& candidates, int* holder) {
  const CurrentList& current = chain.current_list();
  *holder = -1;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Candidate& c = candidates[i];
    if (!c.in_list_folder || c.kind != TextKind::list ||
        !named_with_base(c.entry, setting.nodelist_base))
      continue;
    char first_ext = c.entry[setting.nodelist_base.size() + 1];
    if (first_ext < '0' || first_ext > '9' || !(c.first_line == current.first_line))
      continue;
    if (current.candidate == static_cast<int>(i)) {
      *holder = static_cast<int>(i);
      return {};
    }
    switch (chain.comparison().compare_texts(c.place, current.place)) {
    case Compared::same: *holder = static_cast<int>(i); return {};
    case Compared::different: break;
    case Compared::first_failed:
      // Pruned by a run beside this one since it was listed: it holds
      // nothing now.
      if (platform::entry_missing(c.place.path.c_str()))
        break;
      return report_of(Event::read_failed, c.name);
    case Compared::second_failed: return report_of(Event::read_failed, current.name);
    }
  }
  return {};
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

RunEnd write_to_standard_output(Chain& chain, const std::string& name, ReportSink& sink) {
  if (RunEnd end = chain.make_own_copy())
    return end;
  const CurrentList& current = chain.current_list();
  // Read back by its name from its first byte, in blocks large enough that
  // the copy costs little more than the writes (into a pipe the host copies
  // it itself).
  platform::File file;
  if (!platform::open_for_reading(current.made->path().c_str(), &file))
    return report_of(Event::read_failed, current.made->path());
  std::vector<char> block(1024 * 1024);
  platform::Copied copied =
      platform::copy_file(file, platform::standard_output(), block.data(), block.size());
  platform::close_file(file);
  switch (copied) {
  case platform::Copied::copied: break;
  case platform::Copied::read_failed: return report_of(Event::read_failed, current.made->path());
  case platform::Copied::write_failed: return report_of(Event::output_failed, name);
  }
  sink.report(report_of(Event::output, name));
  return {};
}

RunEnd write_into_folder(Chain& chain, const nl::NodelistSetting& setting,
                         const std::vector<Candidate>& candidates, const std::string& name,
                         ReportSink& sink, std::string* kept) {
  int holder;
  if (RunEnd end = holder_of_current(chain, setting, candidates, &holder))
    return end;
  if (holder >= 0) {
    *kept = candidates[static_cast<std::size_t>(holder)].entry;
    sink.report(report_of(Event::up_to_date, *kept));
    return {};
  }
  // An entry of that name holds another list, or the list a run beside
  // this one has just written.
  std::string clash;
  if (listed(setting, name, &clash)) {
    if (!holds_current(chain, setting, clash))
      return report_of(Event::clash, clash);
    *kept = clash;
    sink.report(report_of(Event::up_to_date, clash));
    return {};
  }
  if (RunEnd end = chain.make_own_copy())
    return end;
  CurrentList& current = chain.current_list();
  if (!current.made->flush_to_disk())
    return report_of(Event::write_failed, name);
  std::string path = setting.nodelist_dir + name;
  switch (current.made->place(path.c_str())) {
  case platform::Placed::placed: break;
  case platform::Placed::exists:
    if (!holds_current(chain, setting, name))
      return report_of(Event::clash, name);
    *kept = name;
    sink.report(report_of(Event::up_to_date, name));
    return {};
  case platform::Placed::failed: return report_of(Event::write_failed, name);
  }
  current.made.reset();
  *kept = name;
  sink.report(report_of(Event::written, name));
  return {};
}

void prune(const CurrentList& current, const std::vector<Candidate>& candidates,
           const std::string& kept, ReportSink& sink) {
  for (const Candidate& c : candidates) {
    if (!c.in_list_folder || c.kind != TextKind::list || !(c.date < current.date) ||
        c.entry == kept)
      continue;
    switch (platform::remove_file(c.place.path.c_str())) {
    case platform::Removed::removed: sink.report(report_of(Event::removed, c.entry)); break;
    // A run beside this one has pruned it: it said so itself.
    case platform::Removed::gone: break;
    case platform::Removed::failed: sink.report(report_of(Event::remove_failed, c.entry)); break;
    }
  }
}

void note_other_choice(const nl::NodelistSetting& setting, const std::string& kept,
                       ReportSink& sink) {
  // The very search VARPO makes; KRUNE's, which takes no base, is the same
  // one when the base is "nodelist" in any case.
  nl::NodelistLocation location;
  location.setting = setting;
  if (nl::find_newest_nodelist(&location, nl::BaseNamePart::used))
    return;
  const std::string& other = location.listed_entry;
  if (other == kept)
    return;
  Report note = report_of(Event::other_choice, other, kept);
  const std::string& base = setting.nodelist_base;
  note.krune_too = base.size() == 8 && platform::begins_any_case(base, "nodelist");
  sink.report(note);
}

}  // namespace updater
