#include "platform/files.h"

namespace platform {

std::string join_path(std::string_view directory, std::string_view name) {
  std::string path(directory);
  path += name;
  return path;
}
std::string temporary_folder() { return std::string(); }
bool file_size(File, std::int64_t*) { return false; }
NewFile::~NewFile() { discard(); }
bool NewFile::create(std::string_view, std::string_view) { return false; }
bool NewFile::create_scratch(std::string_view, std::string_view) { return false; }
bool NewFile::write(const char* data, std::size_t size) { return write_all(file_, data, size); }
bool NewFile::flush_to_disk() { return false; }
Placed NewFile::place(const char*) { return Placed::failed; }
bool NewFile::discard() { return true; }
Copied copy_file(File, File) { return Copied::read_failed; }
bool flush_directory(std::string_view) { return false; }
bool remove_file(const char*) { return false; }
Leftover remove_leftover(const char*) { return Leftover::in_use; }
PrefixListing::~PrefixListing() { close(); }
void PrefixListing::close() {}
bool PrefixListing::find_first(std::string_view, std::string_view, std::string*) { return false; }
bool PrefixListing::find_next(std::string*) { return false; }

}  // namespace platform
