#pragma once
// The host's folders: their paths, the directory search in the terms of a
// DOS directory listing (find first, then find next, over a pattern with a
// wildcard), the listing of a writer's hidden files, and the opening and
// removal of a file found so.

#include <string>
#include <string_view>

#include "platform/stream.h"

namespace platform {

/// The separator the host writes between directories.
char separator();
/// Whether `c` separates directories on the host.
bool is_separator(char c);

/// `directory` and `name` joined by the host's separator; `directory` may be
/// empty (the current directory) or end in a separator already.
std::string join_path(std::string_view directory, std::string_view name);

/// The host's folder for temporary files: TMPDIR when set and not empty,
/// else /tmp; on Windows what GetTempPathW gives.
std::string temporary_folder();

/// An open listing of one folder, read an entry at a time, as both searches
/// below read it; closed at its end or when it goes.
class FolderListing {
public:
  FolderListing(const FolderListing&) = delete;
  FolderListing& operator=(const FolderListing&) = delete;

protected:
  FolderListing() = default;
  ~FolderListing();
  void close();
  /// The next entry of the open listing that `listed` takes (a test of the
  /// host's entry), its name into `name`; false, and the listing closed, at
  /// the end of the folder. Defined in each host's body, which alone calls it.
  template <typename Listed> bool next_listed(const Listed& listed, std::string* name);

  void* handle_ = nullptr;
  /// Set by next_listed at the end of the listing: the host failed to read
  /// the folder on, rather than came to its end.
  bool listing_failed_ = false;
};

/// Lists the entries a DOS directory search would list for a pattern such as
/// "/srv/fido/nl/nodelist.*": regular files (a symbolic link counts as what
/// it points to), no hidden ones, no directories, only names of 8.3 form,
/// the last path component matched without regard to case.
class DirectorySearch : private FolderListing {
public:
  /// Starts the search and gives the first name; false when nothing matches
  /// or the directory cannot be read. Throws std::bad_alloc when the host has
  /// no memory for the search.
  bool find_first(const char* pattern, std::string* name);
  /// The next name; false when the listing is exhausted.
  bool find_next(std::string* name);
  /// After a search that gave false: whether the folder could not be listed
  /// (it does not exist, is no folder, may not be read, or its listing
  /// failed), not merely held nothing that matches.
  bool folder_failed() const { return folder_failed_; }

private:
  std::string name_pattern_;
  bool folder_failed_ = false;
};

/// Lists the entries of a folder whose names begin with `prefix` (such as
/// ".MENDO-"), hidden ones included: the names a cleanup looks at. The
/// directory search skips hidden names; this one lists only them.
class PrefixListing : private FolderListing {
public:
  /// Starts the listing of `directory` ("" for the current one) and gives
  /// the first name; false when none matches or the folder cannot be read.
  bool find_first(std::string_view directory, std::string_view prefix, std::string* name);
  /// The next name; false when the listing is exhausted.
  bool find_next(std::string* name);

private:
  std::string prefix_;
};

/// Opens `path`, a name the search listed, when it still names a regular
/// file, as any reader opens it: one that another program holds a lease on
/// is waited for. Whatever else stands there (a FIFO, a device, a
/// directory) is not opened, and the open never waits for it.
bool open_listed_file(const char* path, File* file);

/// How the removal of a file ended.
enum class Removed {
  removed,  ///< the file was removed
  gone,     ///< nothing stood there any more: another program removed it first
  failed,   ///< the host refused
};

/// Removes the file `path`.
Removed remove_file(const char* path);

/// Whether nothing stands at `path` any more (a name listed that another
/// program has removed since): the host says the entry is not found. False
/// for anything that stands there, whatever it is, and when the host cannot
/// tell.
bool entry_missing(const char* path);

/// Whether the folders `a` and `b` are one folder of the disk, however each
/// is written: the same device and inode, or on Windows the same volume and
/// file id. False when either cannot be examined.
bool same_directory(const std::string& a, const std::string& b);

}  // namespace platform
