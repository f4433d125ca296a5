#include "platform/stream.h"

#include <windows.h>

#include "platform/wide_path_win32.h"

namespace platform {

namespace {

HANDLE to_handle(File file) { return reinterpret_cast<HANDLE>(file.handle); }

File from_handle(HANDLE handle) { return File{reinterpret_cast<std::intptr_t>(handle)}; }

// Whether `handle` is one this process holds open: the type of a handle
// that is not is unknown, with an error to say so.
bool is_open_handle(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
    return false;
  SetLastError(NO_ERROR);
  return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

// WriteFile and ReadFile take a 32-bit count.
constexpr std::size_t largest_transfer = 1u << 30;

}  // namespace

// Straight to the process's handles: the C runtime's text mode never sees
// these bytes, so a program writes the same bytes here as on any other host.
File standard_input() { return from_handle(GetStdHandle(STD_INPUT_HANDLE)); }
File standard_output() { return from_handle(GetStdHandle(STD_OUTPUT_HANDLE)); }
File standard_error() { return from_handle(GetStdHandle(STD_ERROR_HANDLE)); }

bool open_for_reading(const char* path, File* file) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open at all; the
  // check below only guards against a host that opens one anyway.
  HANDLE handle = CreateFileW(wide_path(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(handle, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(handle);
    return false;
  }
  *file = from_handle(handle);
  return true;
}

void close_file(File file) {
  if (file.is_open())
    CloseHandle(to_handle(file));
}

std::ptrdiff_t read_some(File file, char* buffer, std::size_t capacity) {
  if (capacity > largest_transfer)
    capacity = largest_transfer;
  DWORD n = 0;
  if (ReadFile(to_handle(file), buffer, static_cast<DWORD>(capacity), &n, nullptr))
    return static_cast<std::ptrdiff_t>(n);
  // A pipe whose writer has closed it reports its end as this error.
  if (GetLastError() == ERROR_BROKEN_PIPE)
    return 0;
  return -1;
}

bool regular_file_state(File file, FileState* state) {
  if (GetFileType(to_handle(file)) != FILE_TYPE_DISK)
    return false;
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO times;
  if (!GetFileInformationByHandle(to_handle(file), &info) ||
      !GetFileInformationByHandleEx(to_handle(file), FileBasicInfo, &times, sizeof times) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  auto join = [](DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | static_cast<std::uint64_t>(low);
  };
  *state = FileState{{info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow),
                      join(info.nFileSizeHigh, info.nFileSizeLow),
                      static_cast<std::uint64_t>(times.LastWriteTime.QuadPart),
                      static_cast<std::uint64_t>(times.ChangeTime.QuadPart)}};
  return true;
}

bool file_size(File file, std::int64_t* size) {
  LARGE_INTEGER bytes;
  if (GetFileType(to_handle(file)) != FILE_TYPE_DISK || !GetFileSizeEx(to_handle(file), &bytes))
    return false;
  *size = bytes.QuadPart;
  return true;
}

// A read at a position moves the position of a handle opened for
// synchronous reading: the position is taken first and put back after.
std::ptrdiff_t read_at(File file, std::int64_t offset, char* buffer, std::size_t capacity) {
  if (capacity > largest_transfer)
    capacity = largest_transfer;
  HANDLE handle = to_handle(file);
  LARGE_INTEGER here;
  if (offset < 0 || !SetFilePointerEx(handle, LARGE_INTEGER{}, &here, FILE_CURRENT))
    return -1;
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  DWORD n = 0;
  bool read = ReadFile(handle, buffer, static_cast<DWORD>(capacity), &n, &at);
  // A read that starts at or past the end fails with this error.
  bool past_end = !read && GetLastError() == ERROR_HANDLE_EOF;
  if (!SetFilePointerEx(handle, here, nullptr, FILE_BEGIN))
    return -1;
  if (read)
    return static_cast<std::ptrdiff_t>(n);
  return past_end ? 0 : -1;
}

// Windows has no signal for a broken pipe: a write to a pipe whose reader has
// gone fails, which on standard error is one more write nobody reads and on
// standard output a write error; nothing to set up for it. A standard handle
// the process was started without, none or one that is no open handle here
// (its parent closed it), is set to the NUL device: a stale value would
// otherwise be the one a file the tool opens is given, and that file would
// be read as standard input or receive what is written to standard output
// or error. NUL is opened the wrong way round (input for writing, output
// and error for reading), so a read or a write there still fails.
bool prepare_standard_streams() {
  const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (DWORD stream : streams) {
    if (is_open_handle(GetStdHandle(stream)))
      continue;
    HANDLE null_device =
        CreateFileW(L"NUL", stream == STD_INPUT_HANDLE ? GENERIC_WRITE : GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (null_device == INVALID_HANDLE_VALUE)
      return false;
    if (!SetStdHandle(stream, null_device)) {
      CloseHandle(null_device);
      return false;
    }
  }
  return true;
}

bool write_all(File file, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD chunk = static_cast<DWORD>(size < largest_transfer ? size : largest_transfer);
    DWORD n = 0;
    if (!WriteFile(to_handle(file), data, chunk, &n, nullptr) || n == 0)
      return false;
    data += n;
    size -= n;
  }
  return true;
}

Copied copy_file(File from, File to, char* block, std::size_t size) {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(to_handle(from), start, nullptr, FILE_BEGIN))
    return Copied::read_failed;
  for (;;) {
    std::ptrdiff_t n = read_some(from, block, size);
    if (n < 0)
      return Copied::read_failed;
    if (n == 0)
      return Copied::copied;
    if (!write_all(to, block, static_cast<std::size_t>(n)))
      return Copied::write_failed;
  }
}

void exit_process(int status) { ExitProcess(static_cast<UINT>(status)); }

}  // namespace platform
