/*
 * Feeds the fuzz targets from memory files in place of real ones and collects what they print.
 * take_input splits the raw bytes into control bytes and text, memory_file and memory_reader serve
 * text as the input, and the wrapped read shortens reads of that input. The descriptors are shared
 * static state, one of each kind, so a new input or named file closes the one before it.
 * catch_standard_output has to run before take_standard_output.
 */
#include "fuzz/fuzz_input.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

#include "common/text/text_output.h"

namespace {

int input_fd = -1;
int named_fd = -1;
int output_fd = -1;
std::size_t read_chunk = 0;

int new_memory_fd(const char* name) {
  int fd = memfd_create(name, MFD_CLOEXEC);
  if (fd < 0)
    std::abort();
  return fd;
}

// write may take fewer bytes than asked, so the loop drops what was taken and goes on with the
// rest.
void write_whole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0)
      std::abort();
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

// The program code is linked with --wrap=read, so that its reads of the
// input come here and can be cut short the way a pipe cuts them.
extern "C" ssize_t __real_read(int fd, void* buffer, std::size_t count);
extern "C" ssize_t __wrap_read(int fd, void* buffer, std::size_t count) {
  // Only the current input is cut short; a chunk of 0 sets no limit.
  if (fd == input_fd && read_chunk != 0 && count > read_chunk)
    count = read_chunk;
  return __real_read(fd, buffer, count);
}

namespace fuzz {

FuzzInput take_input(const std::uint8_t* data, std::size_t size) {
  FuzzInput input;
  for (std::size_t i = 0; i < 2 && i < size; ++i)
    input.control[i] = data[i];
  std::size_t stretch = size > 2 ? data[2] : 0;
  std::size_t at = size > 3 ? data[3] : 0;
  std::size_t skip = size < 4 ? size : 4;
  input.text.assign(reinterpret_cast<const char*>(data) + skip, size - skip);
  if (stretch != 0 && !input.text.empty()) {
    // Scales a byte to an offset: 128 with 10 characters gives 5. As the byte is at most 255, the
    // offset stays below the size.
    at = at * input.text.size() / 256;
    // Small values grow slowly and large ones fast, without a drop between: 199 gives 1194 copies,
    // 200 gives 1200 and 255 gives 67200.
    std::size_t repeat = stretch < 200 ? stretch * 6 : (stretch - 199) * 1200;
    input.text.insert(at, repeat, input.text[at]);
  }
  return input;
}

platform::File memory_file(std::string_view bytes, unsigned char chunk) {
  if (input_fd >= 0)
    close(input_fd);
  input_fd = new_memory_fd("fuzz-input");
  write_whole(input_fd, bytes);
  // Writing left the offset at the end, where a read would find nothing.
  if (lseek(input_fd, 0, SEEK_SET) != 0)
    std::abort();
  // 37 is prime, so chunk ends fall at every offset of a line.
  read_chunk = 37 * std::size_t{chunk};
  return platform::File{input_fd};
}

nl::LineReader& memory_reader(std::string_view bytes, unsigned char chunk,
                              nl::KeepLineEnd keep_line_end) {
  alignas(nl::LineReader) static unsigned char storage[sizeof(nl::LineReader)];
  static nl::LineReader* reader = nullptr;
  // The old reader is destroyed before memory_file closes its descriptor and the new one takes the
  // same storage, so a reference from an earlier call then means the new reader.
  if (reader)
    reader->~LineReader();
  reader = new (storage) nl::LineReader(memory_file(bytes, chunk), keep_line_end);
  return *reader;
}

// The path is good until the next call closes the descriptor. Opening it starts at offset 0, so no
// rewind is needed.
std::string memory_file_path(std::string_view bytes) {
  if (named_fd >= 0)
    close(named_fd);
  named_fd = new_memory_fd("fuzz-file");
  write_whole(named_fd, bytes);
  return "/proc/self/fd/" + std::to_string(named_fd);
}

void catch_standard_output() {
  output_fd = new_memory_fd("fuzz-output");
  if (dup2(output_fd, STDOUT_FILENO) < 0)
    std::abort();
}

std::string take_standard_output() {
  if (!nl::out_flush())
    std::abort();
  // dup2 made both descriptors share one offset, so the position of standard output is the number
  // of bytes written since the last call.
  off_t size = lseek(STDOUT_FILENO, 0, SEEK_CUR);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (pread(output_fd, bytes.data(), bytes.size(), 0) != size)
    std::abort();
  // Truncating does not move the offset; without the seek the next output would begin behind a gap
  // of zero bytes.
  if (ftruncate(output_fd, 0) != 0 || lseek(STDOUT_FILENO, 0, SEEK_SET) != 0)
    std::abort();
  return bytes;
}

}  // namespace fuzz
