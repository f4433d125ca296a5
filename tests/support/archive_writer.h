#pragma once
// Packed fixtures made in the test itself, so that no binary archive is kept
// in the tree: written through the archive library where the build has it.

#include <string>
#include <vector>

namespace testing_support {

enum class PackFormat { zip, seven_zip };

struct PackedMember {
  std::string name;  // as the archive stores it, "../x" included
  std::string bytes;
};

/// Whether this build can write archives (and MENDO read them).
bool archives_writable();

/// Writes an archive of `members` to `path`; false when this build cannot,
/// or the writing failed.
bool write_archive(const std::string& path, PackFormat format,
                   const std::vector<PackedMember>& members);

}  // namespace testing_support
