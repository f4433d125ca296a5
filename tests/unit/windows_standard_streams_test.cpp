// A standard handle that a Windows process holds no more: its parent closed
// the handle and passed the value on. The next file the process opens is
// given that value, so until the start of a tool sets the stream up, the
// file would be read as standard input or written as standard output.

#include "platform/stream.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/run_program.h"

using testing_support::TempDir;
using testing_support::write_file;

namespace {

// The value of a handle that was open and is closed.
HANDLE stale_handle() {
  HANDLE handle = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  CloseHandle(handle);
  return handle;
}

TEST(WindowsStandardStreams, AStaleHandleBecomesADeadEndThatNoFileTakes) {
  TempDir dir;
  const std::string path = dir.file("nodelist.001");
  write_file(path, "Zone,1,x\r\n");
  const struct {
    const char* why;
    DWORD stream;
  } cases[] = {
      {"standard input", STD_INPUT_HANDLE},
      {"standard output", STD_OUTPUT_HANDLE},
      {"standard error", STD_ERROR_HANDLE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const HANDLE own = GetStdHandle(c.stream);
    ASSERT_TRUE(SetStdHandle(c.stream, stale_handle()));
    ASSERT_TRUE(platform::prepare_standard_streams());
    platform::File file;
    ASSERT_TRUE(platform::open_for_reading(path.c_str(), &file));
    const platform::File stream{reinterpret_cast<std::intptr_t>(GetStdHandle(c.stream))};
    EXPECT_NE(stream.handle, file.handle);
    if (c.stream == STD_INPUT_HANDLE) {
      char byte;
      EXPECT_EQ(platform::read_some(stream, &byte, 1), -1) << "no read there";
    } else {
      EXPECT_FALSE(platform::write_all(stream, "x", 1)) << "no write there";
    }
    platform::close_file(file);
    if (stream.handle != reinterpret_cast<std::intptr_t>(own))
      platform::close_file(stream);
    SetStdHandle(c.stream, own);
  }
}

}  // namespace
