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
  /// or the directory cannot be read. Throws std::bad_alloc when the host has
  /// no memory for the search.
  bool find_first(const char* pattern, std::string* name);
  /// The next name; false when the listing is exhausted.
  bool find_next(std::string* name);

private:
  void close();

  void* handle_ = nullptr;
  std::string name_pattern_;
};

/// Opens `path`, a name the search listed, when it still names a regular
/// file, as any reader opens it: one that another program holds a lease on
/// is waited for. Whatever else stands there (a FIFO, a device, a
/// directory) is not opened, and the open never waits for it.
bool open_listed_file(const char* path, File* file);

}  // namespace platform
