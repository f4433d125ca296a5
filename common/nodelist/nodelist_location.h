#pragma once
// Finding the newest nodelist: the setting (the -C file, else NL, else the
// current directory) in its four parts, the search for the highest
// extension, and opening the chosen file. The steps fill one
// NodelistLocation, which the tool's entry holds and the frame's messages
// read.

#include <optional>
#include <string>
#include <string_view>

#include "platform/stream.h"

namespace nl {

/// Whether the setting's third part names the base of the nodelist files.
enum class BaseNamePart { ignored, used };

/// The nodelist setting in its four parts,
/// <path_of_nodelist>[;path_of_nodediff][;nodelist][;nodediff].
struct NodelistSetting {
  /// The nodelist directory: empty for the current directory, which is then
  /// searched and opened in as itself, however long its path; else ending
  /// in the host's separator.
  std::string nodelist_dir;
  /// The nodediff directory, in the same form; the nodelist directory when
  /// the setting gives none.
  std::string nodediff_dir;
  /// The base names of the nodelist and the nodediff files, as the setting
  /// wrote them, without their dot.
  std::string nodelist_base = "nodelist";
  std::string nodediff_base = "nodediff";
};

/// Where a run's nodelist is: what its entry gave, what each step found.
struct NodelistLocation {
  /// The configuration file given with -C, as given; null when none was.
  const char* config_path = nullptr;
  /// Filled by load_nl_setting.
  NodelistSetting setting;
  /// The base name the search used, its dot and the chosen extension
  /// ("NODEX.123"): the name every message gives the nodelist.
  std::string nodelist_name;
  /// The name the search listed the file under, which may differ in case
  /// from nodelist_name.
  std::string listed_entry;
  /// The chosen nodelist, open for reading after open_nodelist.
  platform::File nodelist_file;
};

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

/// Why a step of the nodelist location failed; the tool's entry ends the run
/// with it through the frame (location_exit).
enum class LocationFailure : unsigned char {
  no_memory,          // a name or the setting could not be held
  config_unreadable,  // the -C file opened, but its first line could not be read
  not_found,          // no extension that begins with a digit and reads as more than zero
  not_opened,         // the chosen nodelist is no longer there as a regular file
};

/// What a step came to: no failure when it was done.
using LocationResult = std::optional<LocationFailure>;

/// The split of a setting text at ";", a run of ";" one separator; absent
/// parts as NodelistSetting describes. Throws std::bad_alloc when a part
/// cannot be held.
NodelistSetting split_nl_setting(std::string_view text);

/// Fills location->setting from the first source present: the first line of
/// the -C file, split; NL, split; else the current directory, whole. A -C
/// file that does not open, or holds no line, is passed over.
[[nodiscard]] LocationResult load_nl_setting(NodelistLocation* location);
/// Builds location->nodelist_name with the highest extension that begins
/// with a digit, among the entries of the nodelist directory whose names
/// begin, in either case, with the base name and its dot (the setting's
/// third part when `base_name` is used, else "nodelist"); not_found when
/// there is none, it reads as zero, or the base name holds a separator.
[[nodiscard]] LocationResult find_newest_nodelist(NodelistLocation* location,
                                                  BaseNamePart base_name);
[[nodiscard]] LocationResult
find_newest_nodelist(NodelistLocation* location, BaseNamePart base_name, DirectoryListing& listing);
/// Opens, as location->nodelist_file, the regular file the search listed,
/// by the name it was listed under; not_opened when it is gone or no longer
/// a regular file.
[[nodiscard]] LocationResult open_nodelist(NodelistLocation* location);

}  // namespace nl
