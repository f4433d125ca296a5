/*
 * Builds an archive wholly in memory with libarchive: make_archive sets up a writer, feeds it the
 * members one by one and returns the string that append has collected. Format, encryption and
 * options have to be set before the writer is opened, and the string is complete only after the
 * close.
 */
#include "tests/support/archive_writer.h"

#include <archive.h>
#include <archive_entry.h>
#include <stdexcept>

namespace testing_support {

namespace {

// The writer's output callback; `data` is the string handed to archive_write_open. Returning the
// full size tells libarchive that nothing is left to write again.
la_ssize_t append(struct archive*, void* data, const void* bytes, std::size_t size) {
  static_cast<std::string*>(data)->append(static_cast<const char*>(bytes), size);
  return static_cast<la_ssize_t>(size);
}

}  // namespace

std::string_view archive_writer_missing() { return std::string_view(); }

std::string make_archive(ArchiveKind kind, const std::vector<ArchiveMember>& members,
                         const std::string& options) {
  std::string bytes;
  struct archive* writer = archive_write_new();
  int set = kind == ArchiveKind::seven_zip ? archive_write_set_format_7zip(writer)
                                           : archive_write_set_format_zip(writer);
  if (set == ARCHIVE_OK && (kind == ArchiveKind::zip_zipcrypto || kind == ArchiveKind::zip_aes)) {
    const char* scheme =
        kind == ArchiveKind::zip_aes ? "zip:encryption=aes256" : "zip:encryption=zipcrypt";
    // A library that refuses the scheme gives an empty result here, while the failures below
    // throw.
    if (archive_write_set_options(writer, scheme) != ARCHIVE_OK ||
        archive_write_set_passphrase(writer, "secret") != ARCHIVE_OK) {
      archive_write_free(writer);
      return std::string();
    }
  }
  // Zero bytes per block passes the output on without padding.
  if (set != ARCHIVE_OK || archive_write_add_filter_none(writer) != ARCHIVE_OK ||
      archive_write_set_bytes_per_block(writer, 0) != ARCHIVE_OK ||
      (!options.empty() && archive_write_set_options(writer, options.c_str()) != ARCHIVE_OK) ||
      archive_write_open(writer, &bytes, nullptr, append, nullptr) != ARCHIVE_OK)
    throw std::runtime_error(archive_error_string(writer));
  for (const ArchiveMember& member : members) {
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, member.name.c_str());
    archive_entry_set_filetype(entry, member.directory ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry, member.directory ? 0755 : 0644);
    archive_entry_set_size(entry,
                           member.directory ? 0 : static_cast<la_int64_t>(member.bytes.size()));
    // A fixed time, so that the clock has no part in the bytes.
    archive_entry_set_mtime(entry, 851990400, 0);
    if (archive_write_header(writer, entry) != ARCHIVE_OK)
      throw std::runtime_error(archive_error_string(writer));
    if (!member.directory && !member.bytes.empty() &&
        archive_write_data(writer, member.bytes.data(), member.bytes.size()) !=
            static_cast<la_ssize_t>(member.bytes.size()))
      throw std::runtime_error(archive_error_string(writer));
    archive_entry_free(entry);
  }
  // Closing writes the archive's end records through append, so `bytes` is not whole before it.
  if (archive_write_close(writer) != ARCHIVE_OK)
    throw std::runtime_error(archive_error_string(writer));
  archive_write_free(writer);
  return bytes;
}

}  // namespace testing_support
