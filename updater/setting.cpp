/*
 * Turns one line of text into the two folders and two base names the updater works with.
 * load_setting tries its sources in order and stops at the first that gives a setting:
 * read_config_line fetches the file's line, and the environment variable NL comes next. Both go
 * through split_setting, while the current directory is taken whole. A failed allocation on the
 * way comes back as a result value, not as an exception.
 */
#include "updater/setting.h"

#include <cstring>
#include <new>

#include "platform/directory.h"
#include "platform/environment.h"
#include "platform/stream.h"

namespace updater {

namespace {

constexpr char ctrl_z = 0x1A;

// An empty path stays empty: a separator added to it would name the root instead of the current
// directory.
void set_dir(std::string* dir, std::string_view path) {
  dir->assign(path);
  if (!dir->empty() && !platform::is_separator(dir->back()))
    *dir += platform::separator();
}

enum class ConfigLine { line, none, failed };

// The first line of the file, read as text, without its line end; none when
// the file does not open or holds no line.
ConfigLine read_config_line(const std::string& path, std::string* line) {
  platform::File file;
  if (path.empty() || !platform::open_for_reading(path.c_str(), &file))
    return ConfigLine::none;
  line->clear();
  bool have_line = false;
  ConfigLine result = ConfigLine::line;
  char block[512];
  for (;;) {
    std::ptrdiff_t n = platform::read_some(file, block, sizeof block);
    if (n < 0)
      result = ConfigLine::failed;
    if (n <= 0)
      break;
    have_line = true;
    auto size = static_cast<std::size_t>(n);
    const void* z = std::memchr(block, ctrl_z, size);
    std::size_t text_size =
        z ? static_cast<std::size_t>(static_cast<const char*>(z) - block) : size;
    if (const void* lf = std::memchr(block, '\n', text_size)) {
      line->append(block, static_cast<std::size_t>(static_cast<const char*>(lf) - block));
      // Checked on the collected line, not on the block, so a CR that ended the previous block is
      // still dropped when the LF opens this one.
      if (!line->empty() && line->back() == '\r')
        line->pop_back();
      break;
    }
    line->append(block, text_size);
    if (z) {
      // A file that begins with Ctrl-Z gives no line and leaves the choice to NL; one that begins
      // with LF gives an empty line, which counts as a setting.
      have_line = !line->empty();
      break;
    }
  }
  platform::close_file(file);
  if (result == ConfigLine::failed)
    return result;
  return have_line ? ConfigLine::line : ConfigLine::none;
}

}  // namespace

// A part cannot be left empty to keep its default, since doubled semicolons count as one:
// "lists;;net" makes "net" the diff folder, not the list base. Text after a fourth part is
// ignored.
UpdateSetting split_setting(std::string_view text) {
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
  UpdateSetting setting;
  set_dir(&setting.list_dir, parts[0]);
  if (count > 1)
    set_dir(&setting.diff_dir, parts[1]);
  else
    setting.diff_dir = setting.list_dir;
  if (count > 2)
    setting.list_base.assign(parts[2]);
  if (count > 3)
    setting.diff_base.assign(parts[3]);
  return setting;
}

SettingResult load_setting(const std::string& config_path, UpdateSetting* setting) {
  try {
    std::string text;
    switch (read_config_line(config_path, &text)) {
    case ConfigLine::failed: return SettingResult::config_unreadable;
    case ConfigLine::line: *setting = split_setting(text); return SettingResult::done;
    case ConfigLine::none: break;
    }
    if (platform::environment_variable("NL", &text)) {
      *setting = split_setting(text);
      return SettingResult::done;
    }
    // When the lookup fails, list_dir stays empty, which still means the current directory.
    if (!platform::current_directory(&text))
      text.clear();
    *setting = UpdateSetting{};
    set_dir(&setting->list_dir, text);
    setting->diff_dir = setting->list_dir;
  } catch (const std::bad_alloc&) {
    return SettingResult::no_memory;
  }
  return SettingResult::done;
}

}  // namespace updater
