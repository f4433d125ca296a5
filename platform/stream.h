#pragma once
// Raw byte streams of the host: the standard handles and files opened for
// reading. No translation happens here; the DOS text conventions are applied
// above this layer, the same on every host.

#include <cstddef>
#include <cstdint>

namespace platform {

/// An open stream of the host (a file descriptor, or a handle on Windows).
struct File {
  std::intptr_t handle = -1;
  bool is_open() const { return handle != -1; }
};

File standard_input();
File standard_output();
File standard_error();

/// Opens the file `path` for reading as bytes; false when it cannot be
/// opened or names a directory.
bool open_for_reading(const char* path, File* file);
void close_file(File file);

/// Reads up to `capacity` bytes: the count read, 0 at the end, -1 on an error.
std::ptrdiff_t read_some(File file, char* buffer, std::size_t capacity);

/// What tells one state of an open regular file from another, as archivers
/// tell a file that changed while they read it: where it lies (device and
/// file number), its size, and the times its contents and its entry last
/// changed. Two states are compared whole.
struct FileState {
  std::uint64_t values[5] = {};
  bool operator==(const FileState&) const = default;
};

/// The state of `file` now; false when it is no regular file (a pipe, a
/// terminal) or the host cannot tell.
bool regular_file_state(File file, FileState* state);

/// The size in bytes of the open regular file `file`; false when the host
/// cannot tell.
bool file_size(File file, std::int64_t* size);

/// Reads up to `capacity` bytes at `offset` of a regular file, leaving its
/// position where it is: as read_some, the count read, 0 at the end, -1 on
/// an error.
std::ptrdiff_t read_at(File file, std::int64_t offset, char* buffer, std::size_t capacity);

/// Sets up the standard streams at the start of a tool, before it opens any
/// file: a standard error that refuses writes (a pipe whose reader has gone)
/// stops nothing, and a stream the process was started without (a closed
/// descriptor, a missing handle) becomes a dead end that fails as the missing
/// one did, so that no file opened later takes its place: standard input is
/// opened on the null device for writing only, standard output and error for
/// reading only. False when such a stream could not be opened.
[[nodiscard]] bool prepare_standard_streams();

/// Writes all `size` bytes, retrying short writes; false on an error. When
/// standard output is a pipe whose reader has gone, the process ends the
/// way the host's filters end there, where the host has such a way and the
/// tool's starter left it in place.
bool write_all(File file, const char* data, std::size_t size);

/// How a copy of one stream into another ended.
enum class Copied { copied, read_failed, write_failed };
/// Copies every byte of `from`, from its first byte on (whatever its
/// position), to `to`: through `block` (`size` bytes) with write_all, or on
/// Linux, into a pipe, inside the kernel.
Copied copy_file(File from, File to, char* block, std::size_t size);

/// Ends the process at once with `status`.
[[noreturn]] void exit_process(int status);

}  // namespace platform
