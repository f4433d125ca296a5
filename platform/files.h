#pragma once
// The safe writing of a new file: it is written under a hidden temporary
// name that no other file can have, flushed to the disk and only then given
// its final name, never replacing a file that stands there. A writer killed
// at any point leaves at most its hidden temporary file, which a later run
// tells from one that a running writer still holds, and removes (the hidden
// files are listed by platform/directory.h's PrefixListing).

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/stream.h"

namespace platform {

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

  bool is_open() const { return file_.is_open(); }
  /// The open file: for write_all, and for reading back (see copy_file in platform/stream.h).
  File file() const { return file_; }
  /// The temporary file's path as created.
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

/// Flushes the entries of `directory` ("" for the current one) to the disk;
/// true where the host has nothing to flush.
bool flush_directory(std::string_view directory);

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

}  // namespace platform
