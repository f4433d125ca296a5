#pragma once
// The member an archive reader stands at, as a stream of bytes for the
// readers of DOS text.

#include <cstddef>

#include "common/text/line_reader.h"
#include "updater/archive/archive.h"

namespace updater {

/// Reads the current member of `archive` a piece at a time, whichever member
/// that is: next_member moves it on. The reader stays the caller's and must
/// outlive the source.
class MemberSource final : public nl::ByteSource {
public:
  explicit MemberSource(ArchiveReader* archive) : archive_(archive) {}
  std::ptrdiff_t read_some(char* buffer, std::size_t capacity) override {
    return archive_->read_some(buffer, capacity);
  }

private:
  ArchiveReader* archive_;
};

}  // namespace updater
