#pragma once
// The nodelist setting as MENDO reads it: the first line of the -C file,
// else NL, else the current directory whole, in four parts.

#include <string>
#include <string_view>

namespace updater {

struct UpdateSetting {
  /// The nodelist folder: empty (the current directory) or ending in the
  /// host's separator; the nodediff folder likewise.
  std::string list_dir;
  std::string diff_dir;
  /// The base names of the lists and of the diffs, as the setting writes them.
  std::string list_base = "nodelist";
  std::string diff_base = "nodediff";
};

/// Splits `setting` at runs of ";" into the nodelist folder, the nodediff
/// folder (absent: the nodelist folder) and the two base names (absent:
/// "nodelist" and "nodediff").
UpdateSetting split_setting(std::string_view setting);

enum class SettingResult { done, config_unreadable, no_memory };

/// Reads the setting from its first source: the file `config_path` (when
/// not empty and it opens; one that opens but fails while read is
/// config_unreadable), else NL, else the current directory, which is never
/// split.
SettingResult load_setting(const std::string& config_path, UpdateSetting* setting);

}  // namespace updater
