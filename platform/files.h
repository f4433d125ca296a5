#pragma once
// The host's calls that make, name, list and remove files: a new file is
// written under a hidden temporary name that no other file can have, flushed
// to the disk and only then given its final name, never replacing a file
// that stands there. A writer killed at any point leaves at most its hidden
// temporary file, which a later run tells from one that a running writer
// still holds, and removes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/stream.h"

namespace platform {

/// `directory` and `name` joined by the host's separator; `directory` may be
/// empty (the current directory) or end in a separator already.
std::string join_path(std::string_view directory, std::string_view name);

/// The host's folder for temporary files: TMPDIR when set and not empty,
/// else /tmp; on Windows what GetTempPathW gives.
std::string temporary_folder();

/// The size in bytes of the open regular file `file`; false when the host
/// cannot tell.
bool file_size(File file, std::int64_t* size);

/// Creates the file `path` for writing and reading, exclusively: false when
/// any entry of that name stands there (a dangling link included) or the
/// folder refuses. Nothing is locked; NewFile builds on this.
bool create_exclusive(const char* path, File* file);

/// How placing a new file under its final name ended.
enum class Placed {
  placed,  ///< the file has its final name, and the folder is on the disk
  exists,  ///< an entry of that name stands there; nothing was replaced
  failed,  ///< the host refused; nothing was replaced
};

/// A new file being written under a hidden temporary name. It is created
/// exclusively (never over another entry), readable by every user as far
/// as the umask lets it (0644 less the umask on POSIX), closed on exec, and
/// locked before a byte is written: the lock is the host's own, dropped by the
/// kernel when the process ends, so a later run can tell a killed writer's
/// leftover (the lock is free) from a running writer's (the lock is held).
/// Whatever has not been placed when the object goes is removed.
class NewFile {
public:
  NewFile() = default;
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  /// Creates and locks `directory`/`prefix`<pid>-<random> (`prefix` such as
  /// ".MENDO-", which also hides it on POSIX; on Windows it is also given
  /// the hidden attribute); the file is open for writing and reading. False
  /// when the folder refuses a new file.
  bool create(std::string_view directory, std::string_view prefix);

  /// As create, but for a scratch file that never gets a name: on POSIX
  /// its entry goes at once (or it never has one), so a kill leaves
  /// nothing behind; on Windows the host deletes it when it is closed, by
  /// a kill too. For a product that is made and checked before it is
  /// copied elsewhere; path() is empty and place() refuses such a file.
  bool create_scratch(std::string_view directory, std::string_view prefix);

  bool is_open() const { return file_.is_open(); }
  /// The open file: for write_all, and for reading back (see copy_file).
  File file() const { return file_; }
  /// The temporary file's path as created (empty for a scratch file).
  const std::string& path() const { return path_; }

  /// Writes all `size` bytes; false on an error (a full disk).
  bool write(const char* data, std::size_t size);

  /// Flushes the file's bytes to the disk (fsync; FlushFileBuffers).
  bool flush_to_disk();

  /// Gives the flushed file the name `final_path`, in the same folder,
  /// without replacing an entry of that name (POSIX: link() then unlink of
  /// the temporary name; Windows: MoveFileExW without replacing), then
  /// flushes the folder. On `exists` and `failed` the temporary file is
  /// still there, and discard() (or the destructor) removes it; should the
  /// folder fail to flush, the new name is taken back, so the folder stays
  /// as it was. After `placed` the file is closed and nothing is left to
  /// remove.
  Placed place(const char* final_path);

  /// Closes and removes the temporary file; nothing happens when there is
  /// none. False when the entry could not be removed.
  bool discard();

private:
  File file_;
  std::string path_;
};

/// Copies every byte of `from`, from its first byte on (whatever its
/// position), to `to`: through `block` (`size` bytes) with write_all, or on
/// Linux, into a pipe, inside the kernel.
enum class Copied { copied, read_failed, write_failed };
Copied copy_file(File from, File to, char* block, std::size_t size);

/// Flushes the entries of `directory` ("" for the current one) to the disk;
/// true where the host has nothing to flush.
bool flush_directory(std::string_view directory);

/// Removes the file `path`; false when it could not be removed.
bool remove_file(const char* path);

/// What became of a hidden temporary file that a cleanup looked at.
enum class Leftover {
  removed,  ///< no running writer held it: it was removed
  in_use,   ///< a running writer holds it (or the host cannot tell): left
  gone,     ///< it was not there any more, or was no regular file: left
  failed,   ///< free, but the host refused to remove it
};

/// Removes `path`, a hidden temporary file that NewFile made, when no
/// running writer holds its lock. Sound against a writer that is creating
/// it at that very moment: such a writer finds its file removed before it
/// has written a byte, and creates another.
Leftover remove_leftover(const char* path);

/// Lists the entries of a folder whose names begin with `prefix` (such as
/// ".MENDO-"), hidden ones included: the names a cleanup looks at. Other
/// searches of the folder skip hidden names; this one lists only them.
class PrefixListing {
public:
  PrefixListing() = default;
  ~PrefixListing();
  PrefixListing(const PrefixListing&) = delete;
  PrefixListing& operator=(const PrefixListing&) = delete;

  /// Starts the listing of `directory` ("" for the current one) and gives
  /// the first name; false when none matches or the folder cannot be read.
  bool find_first(std::string_view directory, std::string_view prefix, std::string* name);
  /// The next name; false when the listing is exhausted.
  bool find_next(std::string* name);

private:
  void close();

  void* handle_ = nullptr;
  std::string prefix_;
};

}  // namespace platform
