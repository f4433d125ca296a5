#pragma once
// What every fuzz target shares: the input taken apart into a few control
// bytes and the text, the text served as an open file, and standard output
// caught in memory. Fuzzing runs on Linux only, so this code talks to POSIX
// directly.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/text/line_reader.h"
#include "platform/stream.h"

namespace fuzz {

/// The fuzzer's bytes: `control` bytes that steer the target, then the text.
/// One byte of the text may be stretched into a long run, so that lines
/// longer than the reader's block are reached from short inputs.
struct FuzzInput {
  unsigned char control[2] = {0, 0};
  std::string text;
};

/// The first two bytes are the target's control bytes; the next two say how
/// often a byte of the text is repeated and which one. Most repeats are
/// short, around the length of one line; the last few values give runs
/// longer than the reader's block of 64 KiB.
/// Targets use the second control byte as the read chunk below.
FuzzInput take_input(const std::uint8_t* data, std::size_t size);

/// A file that holds `bytes`, open for reading from its start. Reads from it
/// come back in chunks of at most 37 * `chunk` bytes when `chunk` is not 0,
/// as from a pipe. Closed by the next call.
platform::File memory_file(std::string_view bytes, unsigned char chunk = 0);

/// A reader over a file that holds `bytes` (see memory_file). It lives in
/// static storage, so that no run asks the allocator for its large block;
/// it stays valid until the next call.
nl::LineReader& memory_reader(std::string_view bytes, unsigned char chunk,
                              nl::KeepLineEnd keep_line_end);

/// The path of a file that holds `bytes`, for code that opens files by name.
/// Removed by the next call.
std::string memory_file_path(std::string_view bytes);

/// Sends standard output into memory; call once before the first run.
void catch_standard_output();
/// What was written to standard output since the last call (the tool's
/// buffer is flushed first).
std::string take_standard_output();

}  // namespace fuzz
