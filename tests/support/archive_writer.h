#pragma once
// Small archives made in a test through the archive library's writer, so
// that no binary archive is kept in the tree.

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

enum class ArchiveKind {
  zip,
  seven_zip,
  /// zip members encrypted with the password "secret": the traditional
  /// scheme (ZipCrypto), or AES-256.
  zip_zipcrypto,
  zip_aes,
};

struct ArchiveMember {
  std::string name;
  std::string bytes;
  /// A directory entry (bytes unused) rather than a regular file.
  bool directory = false;
};

/// Why archives cannot be made in this build, or empty when they can.
std::string_view archive_writer_missing();

/// The bytes of an archive of `kind` holding `members` in order; empty
/// when the build has no writer (or, for zip_aes, a writer without AES).
/// `options` are the writer's own ("7zip:compression=lzma2"), none when
/// empty; one the writer does not take throws std::runtime_error.
std::string make_archive(ArchiveKind kind, const std::vector<ArchiveMember>& members,
                         const std::string& options = {});

}  // namespace testing_support
