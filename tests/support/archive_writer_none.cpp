/*
 * Serves builds without an archive library: a fixed reason, and empty bytes whatever archive is
 * asked for.
 */
#include "tests/support/archive_writer.h"

namespace testing_support {

std::string_view archive_writer_missing() { return "this build reads no archives (no libarchive)"; }

std::string make_archive(ArchiveKind, const std::vector<ArchiveMember>&, const std::string&) {
  return std::string();
}

}  // namespace testing_support
