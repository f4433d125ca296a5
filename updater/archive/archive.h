#pragma once
// Reading the members of a packed file (zip, LHA/LZH, RAR, RAR5, 7z) one by
// one, each as a stream of bytes, never held whole. Only those formats and
// the compressions built into the archive library are read: nothing starts
// another program. A build without the library reads none (see
// archive_reading_built), and the caller passes packed files over.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/stream.h"

namespace updater {

/// Whether this build unpacks archives at all.
bool archive_reading_built();

/// How opening an archive ended.
enum class ArchiveOpen {
  opened,        ///< members can be read
  not_readable,  ///< not one of the formats read here (or no library)
  damaged,       ///< it starts as one, but its start is damaged or cut short
  failed,        ///< the file could not be read, or memory ran short
  no_members,    ///< a whole archive that holds nothing (a zip's end record alone)
};

/// How the step to the next member ended.
enum class ArchiveNext {
  member,   ///< a regular member is ready to read
  end,      ///< the archive ended as it should
  damaged,  ///< damaged or cut short: no more members can be read
  /// The next member is encrypted (its name given), or the archive's own
  /// headers are (no name): nothing further is read.
  encrypted,
};

/// One archive read from its first byte to its end, a member at a time.
/// Memory that runs short, in the reader or inside the library (a coder
/// that declares a dictionary larger than the host gives), is no damage:
/// open, next_member and read_some throw std::bad_alloc then.
/// A member streams through the library's buffers; none is held whole.
/// Directory entries, links and any other member that is not a regular
/// file are skipped. A member that is itself an archive is only bytes
/// here: nothing opens it.
class ArchiveReader {
public:
  ArchiveReader();
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  /// Opens the archive in `file`, which stays the caller's to close and
  /// must outlive the reader's use of it. Reads it from its first byte
  /// through positioned reads, whatever the position of `file` is, and
  /// leaves that position alone. The file's first bytes decide, as
  /// packed_format tells them: a file that does not start as a zip, LHA,
  /// RAR or 7z file is not_readable, whatever else it holds.
  ArchiveOpen open(platform::File file);
  /// Opens the file `path` and the archive in it; the reader closes it.
  ArchiveOpen open(const char* path);

  /// Steps to the next regular member; its name (as the archive writes it,
  /// for messages only: never a path to open or write) in `*name`. An
  /// encrypted member is never read: this build is given no password.
  ArchiveNext next_member(std::string* name);

  /// Reads up to `capacity` bytes of the current member: the count read,
  /// 0 at the member's end, -1 when the archive is damaged or cut short
  /// (or the member cannot be unpacked, such as an encrypted one).
  std::ptrdiff_t read_some(char* buffer, std::size_t capacity);

  /// Ends the reading; open may be called again.
  void close();

  /// What the body keeps; its own business.
  struct State;

private:
  std::unique_ptr<State> state_;
};

}  // namespace updater
