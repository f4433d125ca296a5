#pragma once
// Finding the newest nodelist: the setting (the -C file, else NL, else the
// current directory), its split into directory and base name, the search for
// the highest extension, and opening the chosen file.

#include <string>
#include <string_view>

#include "platform/stream.h"

namespace nl {

/// Whether the setting's third part names the base of the nodelist files.
enum class BaseNamePart { ignored, used };

/// Path of the configuration file given with -C; empty when none was given.
extern std::string config_path;
/// The nodelist directory: empty, or ending in the host's separator.
extern std::string nodelist_dir;
/// The base name with its dot ("nodelist."), completed by the search with
/// the chosen extension.
extern std::string nodelist_name;
/// The chosen nodelist, open for reading.
extern platform::File nodelist_file;

/// A directory search: find first, then find next, over a pattern with a
/// wildcard. The search for the newest nodelist reads the host's; tests
/// give it a list of their own.
class DirectoryListing {
public:
  virtual ~DirectoryListing() = default;
  /// The first name that matches `pattern`; false when there is none.
  virtual bool find_first(const std::string& pattern, std::string* name) = 0;
  /// The next name; false when the listing is exhausted.
  virtual bool find_next(std::string* name) = 0;
};

/// What a step of the nodelist location came to; the tool's entry ends the
/// run through the frame on anything but `done`.
enum class LocationResult : unsigned char {
  done,
  no_memory,   // a name or the setting could not be held
  not_found,   // no extension that begins with a digit and reads as more than zero
  not_opened,  // the chosen nodelist is no longer there as a regular file
};

/// Takes the path given with -C.
[[nodiscard]] LocationResult set_config_path(const char* path);

/// Reads the setting and fills nodelist_dir and, when `base_name` is used,
/// nodelist_name. The -C file and NL are split into parts; the current
/// directory is the nodelist directory whole.
[[nodiscard]] LocationResult load_nl_setting(BaseNamePart base_name);
/// The split of `setting` alone: fills nodelist_dir and nodelist_name.
void apply_nl_setting(std::string_view setting, BaseNamePart base_name);
/// Completes nodelist_name with the highest extension that begins with a
/// digit; not_found when there is none or it reads as zero.
[[nodiscard]] LocationResult find_newest_nodelist();
[[nodiscard]] LocationResult find_newest_nodelist(DirectoryListing& listing);
/// Opens, as nodelist_file, the regular file the search listed under the
/// newest extension, by the name it was listed under; not_opened when it
/// is gone or no longer a regular file.
[[nodiscard]] LocationResult open_nodelist();

}  // namespace nl
