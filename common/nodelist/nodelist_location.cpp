#include "common/nodelist/nodelist_location.h"

#include <cstring>
#include <new>

#include "common/text/dos_text.h"
#include "platform/directory.h"
#include "platform/dos_name.h"
#include "platform/environment.h"

namespace nl {

namespace {

// What the first line of the -C file came to.
enum class ConfigLine { read, none, read_failed };

// The first line of the file named `config_path`, read as text, without its
// line end. none when there is no such file or it holds no line: an empty
// file is passed over like a missing one.
ConfigLine read_config_line(const char* config_path, std::string* setting) {
  platform::File file;
  if (!config_path || !*config_path || !platform::open_for_reading(config_path, &file))
    return ConfigLine::none;
  setting->clear();
  bool have_line = false;
  bool read_failed = false;
  char block[512];
  for (;;) {
    std::ptrdiff_t n = platform::read_some(file, block, sizeof block);
    if (n <= 0) {
      read_failed = n < 0;
      break;
    }
    have_line = true;
    std::size_t size = static_cast<std::size_t>(n);
    const std::size_t text = text_size(block, size);
    if (const void* lf = std::memchr(block, '\n', text)) {
      setting->append(block, static_cast<std::size_t>(static_cast<const char*>(lf) - block));
      // A CR just before the LF belongs to the line end.
      if (!setting->empty() && setting->back() == '\r')
        setting->pop_back();
      break;
    }
    setting->append(block, text);
    if (text < size) {
      // A Ctrl-Z ends the text; at the very start it leaves no line.
      have_line = !setting->empty();
      break;
    }
  }
  platform::close_file(file);
  // Taken as absent, a file that failed would silently name another list.
  if (read_failed)
    return ConfigLine::read_failed;
  return have_line ? ConfigLine::read : ConfigLine::none;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads `text` as a decimal number by its leading digits: whether it is zero.
bool reads_as_zero(std::string_view text) {
  for (char c : text) {
    if (!is_digit(c))
      break;
    if (c != '0')
      return false;
  }
  return true;
}

bool holds_separator(std::string_view text) {
  for (char c : text) {
    if (platform::is_separator(c))
      return true;
  }
  return false;
}

class HostListing final : public DirectoryListing {
public:
  bool find_first(const std::string& pattern, std::string* name) override {
    return search_.find_first(pattern.c_str(), name);
  }
  bool find_next(std::string* name) override { return search_.find_next(name); }

private:
  platform::DirectorySearch search_;
};

// The directory `dir` names, with the host's separator appended.
std::string directory_named(std::string_view dir) {
  std::string named(dir);
  if (!named.empty() && !platform::is_separator(named.back()))
    named += platform::separator();
  return named;
}

}  // namespace

NodelistSetting split_nl_setting(std::string_view text) {
  // The parts are the non-empty stretches between semicolons.
  std::string_view parts[4];
  std::size_t count = 0;
  std::size_t pos = 0;
  while (count < 4) {
    pos = text.find_first_not_of(';', pos);
    if (pos == std::string_view::npos)
      break;
    std::size_t end = text.find(';', pos);
    if (end == std::string_view::npos)
      end = text.size();
    parts[count++] = text.substr(pos, end - pos);
    pos = end;
  }
  NodelistSetting setting;
  setting.nodelist_dir = directory_named(parts[0]);
  setting.nodediff_dir = parts[1].empty() ? setting.nodelist_dir : directory_named(parts[1]);
  if (!parts[2].empty())
    setting.nodelist_base.assign(parts[2]);
  if (!parts[3].empty())
    setting.nodediff_base.assign(parts[3]);
  return setting;
}

LocationResult load_nl_setting(NodelistLocation* location) {
  try {
    // The first source present wins; they are never merged.
    std::string text;
    switch (read_config_line(location->config_path, &text)) {
    case ConfigLine::read: location->setting = split_nl_setting(text); return {};
    case ConfigLine::read_failed: return LocationFailure::config_unreadable;
    case ConfigLine::none: break;
    }
    if (platform::environment_variable("NL", &text)) {
      location->setting = split_nl_setting(text);
      return {};
    }
    // The current directory is the nodelist directory whole: never split,
    // since a name may hold a ";", and never written out as a full path,
    // which the host may refuse when it is long. Both directories are the
    // empty one, where every search and open runs in the current directory
    // itself.
    location->setting = NodelistSetting{};
  } catch (const std::bad_alloc&) {
    return LocationFailure::no_memory;
  }
  return {};
}

LocationResult find_newest_nodelist(NodelistLocation* location, BaseNamePart base_name,
                                    DirectoryListing& listing) {
  try {
    std::string& name = location->nodelist_name;
    name.assign(base_name == BaseNamePart::used ? location->setting.nodelist_base : "nodelist");
    // Such a base would name files of another directory, which no entry of
    // this one is.
    if (holds_separator(name))
      return LocationFailure::not_found;
    name += '.';
    std::string pattern = location->setting.nodelist_dir;
    pattern += name;
    pattern += '*';
    std::string newest_ext("000");
    location->listed_entry.clear();
    const std::size_t n = name.size();
    std::string entry;
    for (bool listed = listing.find_first(pattern, &entry); listed;
         listed = listing.find_next(&entry)) {
      // Only what begins with the base name and its dot as written: a
      // wildcard in the base matches nothing but itself.
      if (entry.size() <= n || !is_digit(entry[n]) || !platform::begins_any_case(entry, name))
        continue;
      // Compared as text: nodelist.99 is newer than nodelist.365.
      std::string_view extension(entry.data() + n, entry.size() - n);
      if (extension > std::string_view(newest_ext)) {
        newest_ext.assign(extension);
        location->listed_entry.assign(entry);
      }
    }
    if (reads_as_zero(newest_ext))
      return LocationFailure::not_found;
    name += newest_ext;
  } catch (const std::bad_alloc&) {
    return LocationFailure::no_memory;
  }
  return {};
}

LocationResult find_newest_nodelist(NodelistLocation* location, BaseNamePart base_name) {
  HostListing listing;
  return find_newest_nodelist(location, base_name, listing);
}

LocationResult open_nodelist(NodelistLocation* location) {
  std::string path;
  try {
    path = location->setting.nodelist_dir;
    path += location->listed_entry;
  } catch (const std::bad_alloc&) {
    return LocationFailure::no_memory;
  }
  // The entry as listed, not the name as built: on a disk whose names differ
  // by case, an entry of the built name may be a FIFO, a device or a
  // directory beside the listed file.
  if (!platform::open_listed_file(path.c_str(), &location->nodelist_file))
    return LocationFailure::not_opened;
  return {};
}

}  // namespace nl
