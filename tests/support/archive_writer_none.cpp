// A build without the archive library: no packed fixtures.
#include "tests/support/archive_writer.h"

namespace testing_support {

bool archives_writable() { return false; }

bool write_archive(const std::string&, PackFormat, const std::vector<PackedMember>&) {
  return false;
}

}  // namespace testing_support
