// Packed fixtures through libarchive's writer.
#include <archive.h>
#include <archive_entry.h>

#include "tests/support/archive_writer.h"

namespace testing_support {

bool archives_writable() { return true; }

bool write_archive(const std::string& path, PackFormat format,
                   const std::vector<PackedMember>& members) {
  struct archive* writer = archive_write_new();
  if (writer == nullptr)
    return false;
  bool ok = (format == PackFormat::zip ? archive_write_set_format_zip(writer)
                                       : archive_write_set_format_7zip(writer)) == ARCHIVE_OK &&
            archive_write_open_filename(writer, path.c_str()) == ARCHIVE_OK;
  for (const PackedMember& member : members) {
    if (!ok)
      break;
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, member.name.c_str());
    archive_entry_set_size(entry, static_cast<la_int64_t>(member.bytes.size()));
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_mtime(entry, 1798761600, 0);
    ok = archive_write_header(writer, entry) == ARCHIVE_OK &&
         archive_write_data(writer, member.bytes.data(), member.bytes.size()) ==
             static_cast<la_ssize_t>(member.bytes.size());
    archive_entry_free(entry);
  }
  ok = archive_write_close(writer) == ARCHIVE_OK && ok;
  archive_write_free(writer);
  return ok;
}

}  // namespace testing_support
