// The archive reader of a build without the archive library: nothing is
// unpacked, and every packed file is passed over by its signature.
#include "updater/archive/archive.h"

namespace updater {

struct ArchiveReader::State {};

bool archive_reading_built() { return false; }

ArchiveReader::ArchiveReader() = default;
ArchiveReader::~ArchiveReader() = default;

ArchiveOpen ArchiveReader::open(platform::File) { return ArchiveOpen::not_readable; }
ArchiveOpen ArchiveReader::open(const char*) { return ArchiveOpen::not_readable; }
ArchiveNext ArchiveReader::next_member(std::string*) { return ArchiveNext::end; }
std::ptrdiff_t ArchiveReader::read_some(char*, std::size_t) { return -1; }
void ArchiveReader::close() {}

}  // namespace updater
