#pragma once
// The host's directory search and paths, in the terms of a DOS directory
// listing: find first, then find next, over a pattern with a wildcard.

#include <string>
#include <string_view>

#include "platform/stream.h"

namespace platform {

/// The separator the host writes between directories.
char separator();
/// Whether `c` separates directories on the host.
bool is_separator(char c);

/// Lists the entries a DOS directory search would list for a pattern such as
/// "/srv/fido/nl/nodelist.*": regular files (a symbolic link counts as what
/// it points to), no hidden ones, no directories, only names of 8.3 form,
/// the last path component matched without regard to case.
class DirectorySearch {
public:
  DirectorySearch() = default;
  ~DirectorySearch();
  DirectorySearch(const DirectorySearch&) = delete;
  DirectorySearch& operator=(const DirectorySearch&) = delete;

  /// Starts the search and gives the first name; false when nothing matches
  /// or the directory cannot be read.
  bool find_first(const char* pattern, std::string* name);
  /// The next name; false when the listing is exhausted.
  bool find_next(std::string* name);

private:
  void close();

  void* handle_ = nullptr;
  std::string name_pattern_;
};

/// Opens `path` for reading; when it does not open, the first entry of its
/// directory whose name equals its last component without regard to case.
bool open_any_case(const char* path, File* file);

}  // namespace platform
