#include "common/nodelist/nodelist_location.h"

#include <cstring>
#include <new>

#include "common/text/dos_text.h"
#include "platform/directory.h"
#include "platform/environment.h"

namespace nl {

std::string config_path;
std::string nodelist_dir;
std::string nodelist_name = "nodelist.";
platform::File nodelist_file;

namespace {

// The setting text; then the search pattern; then the nodelist's full path.
std::string nl_setting;
// The highest extension accepted so far, and the name it was listed under,
// which may differ in case from the name built with it.
std::string newest_ext;
std::string newest_entry;

// The first line of the file named by config_path, read as text, without
// its line end. False when there is no such file or it holds no line: an
// empty file is passed over like a missing one.
bool read_config_line(std::string* setting) {
  platform::File file;
  if (config_path.empty() || !platform::open_for_reading(config_path.c_str(), &file))
    return false;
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
    const void* z = std::memchr(block, ctrl_z, size);
    std::size_t text_size =
        z ? static_cast<std::size_t>(static_cast<const char*>(z) - block) : size;
    if (const void* lf = std::memchr(block, '\n', text_size)) {
      setting->append(block, static_cast<std::size_t>(static_cast<const char*>(lf) - block));
      // A CR just before the LF belongs to the line end.
      if (!setting->empty() && setting->back() == '\r')
        setting->pop_back();
      break;
    }
    setting->append(block, text_size);
    if (z) {
      // A Ctrl-Z ends the text; at the very start it leaves no line.
      have_line = !setting->empty();
      break;
    }
  }
  platform::close_file(file);
  return have_line && !read_failed;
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

class HostListing final : public DirectoryListing {
public:
  bool find_first(const std::string& pattern, std::string* name) override {
    return search_.find_first(pattern.c_str(), name);
  }
  bool find_next(std::string* name) override { return search_.find_next(name); }

private:
  platform::DirectorySearch search_;
};

// The nodelist directory `dir`, with the host's separator appended.
void set_nodelist_dir(std::string_view dir) {
  nodelist_dir.assign(dir);
  if (!nodelist_dir.empty() && !platform::is_separator(nodelist_dir.back()))
    nodelist_dir += platform::separator();
}

}  // namespace

LocationResult set_config_path(const char* path) {
  try {
    config_path = path;
  } catch (const std::bad_alloc&) {
    return LocationResult::no_memory;
  }
  return LocationResult::done;
}

void apply_nl_setting(std::string_view setting, BaseNamePart base_name) {
  // The parts are the non-empty stretches between semicolons.
  std::string_view parts[3];
  std::size_t count = 0;
  std::size_t pos = 0;
  while (count < 3) {
    pos = setting.find_first_not_of(';', pos);
    if (pos == std::string_view::npos)
      break;
    std::size_t end = setting.find(';', pos);
    if (end == std::string_view::npos)
      end = setting.size();
    parts[count++] = setting.substr(pos, end - pos);
    pos = end;
  }
  set_nodelist_dir(parts[0]);
  // The second part names the nodelist difference files, which no tool reads.
  if (base_name == BaseNamePart::used && !parts[2].empty()) {
    nodelist_name.assign(parts[2]);
    nodelist_name += '.';
  } else {
    nodelist_name.assign("nodelist.");
  }
}

LocationResult load_nl_setting(BaseNamePart base_name) {
  try {
    // The first source present wins; they are never merged.
    if (read_config_line(&nl_setting) || platform::environment_variable("NL", &nl_setting)) {
      apply_nl_setting(nl_setting, base_name);
      return LocationResult::done;
    }
    // A directory name may hold a ";" here, so the current directory is
    // never split into parts. When the host cannot tell it, the directory
    // stays empty, and the search runs there all the same.
    if (!platform::current_directory(&nl_setting))
      nl_setting.clear();
    set_nodelist_dir(nl_setting);
    nodelist_name.assign("nodelist.");
  } catch (const std::bad_alloc&) {
    return LocationResult::no_memory;
  }
  return LocationResult::done;
}

LocationResult find_newest_nodelist(DirectoryListing& listing) {
  try {
    nl_setting = nodelist_dir;
    nl_setting += nodelist_name;
    nl_setting += '*';
    newest_ext.assign("000");
    newest_entry.clear();
    const std::size_t n = nodelist_name.size();
    std::string entry;
    for (bool listed = listing.find_first(nl_setting, &entry); listed;
         listed = listing.find_next(&entry)) {
      if (entry.size() <= n || !is_digit(entry[n]))
        continue;
      // Compared as text: nodelist.99 is newer than nodelist.365.
      std::string_view extension(entry.data() + n, entry.size() - n);
      if (extension > std::string_view(newest_ext)) {
        newest_ext.assign(extension);
        newest_entry.assign(entry);
      }
    }
    if (reads_as_zero(newest_ext))
      return LocationResult::not_found;
    nodelist_name += newest_ext;
  } catch (const std::bad_alloc&) {
    return LocationResult::no_memory;
  }
  return LocationResult::done;
}

LocationResult find_newest_nodelist() {
  HostListing listing;
  return find_newest_nodelist(listing);
}

LocationResult open_nodelist() {
  try {
    nl_setting = nodelist_dir;
    nl_setting += newest_entry;
  } catch (const std::bad_alloc&) {
    return LocationResult::no_memory;
  }
  // The entry as listed, not the name as built: on a disk whose names differ
  // by case, an entry of the built name may be a FIFO, a device or a
  // directory beside the listed file.
  if (!platform::open_listed_file(nl_setting.c_str(), &nodelist_file))
    return LocationResult::not_opened;
  return LocationResult::done;
}

}  // namespace nl
