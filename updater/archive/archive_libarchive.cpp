// The archive reader over libarchive: the formats MENDO reads, each with
// the compressions the library holds itself. No read filter is enabled at
// all (the formats unpack their own members), so no filter that would
// start another program can be chosen by what a file holds.
#include "updater/archive/archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>

#include "platform/directory.h"
#include "platform/stream.h"
#include "updater/archive/packed_format.h"

namespace updater {

struct ArchiveReader::State {
  struct archive* archive = nullptr;
  platform::File file;
  bool owns_file = false;
  // The reader keeps its own position and reads at it, so the caller's
  // position in the file is left alone.
  std::int64_t offset = 0;
  std::int64_t size = -1;
  bool read_failed = false;
  bool dead = false;
  bool in_member = false;
  std::array<char, 64 * 1024> buffer;
};

namespace {

using State = ArchiveReader::State;

la_ssize_t read_block(struct archive* archive, void* data, const void** block) {
  auto* state = static_cast<State*>(data);
  std::ptrdiff_t n =
      platform::read_at(state->file, state->offset, state->buffer.data(), state->buffer.size());
  if (n < 0) {
    state->read_failed = true;
    archive_set_error(archive, EIO, "read error");
    return -1;
  }
  state->offset += n;
  *block = state->buffer.data();
  return n;
}

// Skipping forward stops at the end of the file: what lies past it is read
// as missing, which is how a cut archive shows.
la_int64_t skip_bytes(struct archive*, void* data, la_int64_t request) {
  auto* state = static_cast<State*>(data);
  if (request <= 0)
    return 0;
  la_int64_t left = state->size - state->offset;
  if (request > left)
    request = left < 0 ? 0 : left;
  state->offset += request;
  return request;
}

la_int64_t seek_to(struct archive*, void* data, la_int64_t offset, int whence) {
  auto* state = static_cast<State*>(data);
  la_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? state->offset : state->size;
  la_int64_t target = base + offset;
  if (target < 0)
    return ARCHIVE_FATAL;
  state->offset = target;
  return target;
}

// The formats read here, and no other: what a file holds cannot make the
// library read tar, cpio, an ISO image or a raw stream. A zip is read by its
// central directory at the end, never as a stream of members from the
// start: a stream ends happily at the first directory record, so a zip cut
// anywhere after its last member would read as whole.
bool support_formats(struct archive* archive) {
  return archive_read_support_format_zip_seekable(archive) == ARCHIVE_OK &&
         archive_read_support_format_lha(archive) == ARCHIVE_OK &&
         archive_read_support_format_rar(archive) == ARCHIVE_OK &&
         archive_read_support_format_rar5(archive) == ARCHIVE_OK &&
         archive_read_support_format_7zip(archive) == ARCHIVE_OK;
}

bool is_read_here(PackedFormat format) {
  return format == PackedFormat::zip || format == PackedFormat::lha ||
         format == PackedFormat::rar || format == PackedFormat::seven_zip;
}

std::uint32_t crc32(const unsigned char* bytes, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit)
      crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

// A number of RAR 5 in 7-bit groups, the low first; false past `end`.
bool read_vint(const unsigned char*& at, const unsigned char* end, std::uint64_t* value) {
  *value = 0;
  for (int shift = 0; at < end && shift < 64; shift += 7) {
    unsigned char byte = *at++;
    *value |= std::uint64_t(byte & 0x7F) << shift;
    if (!(byte & 0x80))
      return true;
  }
  return false;
}

// A RAR 5 file ends with its end-of-archive header: a CRC-32 of the rest,
// the header's size, its type 5, its flags and the end's own flags.
bool ends_as_rar5(const unsigned char* tail, std::size_t size) {
  for (std::size_t length = 8; length <= size; ++length) {
    const unsigned char* block = tail + size - length;
    const unsigned char* end = tail + size;
    const unsigned char* at = block + 4;
    std::uint64_t header_size = 0, type = 0;
    if (!read_vint(at, end, &header_size) || header_size != std::uint64_t(end - at))
      continue;
    const unsigned char* body = block + 4;
    std::uint32_t stated = std::uint32_t(block[0]) | std::uint32_t(block[1]) << 8 |
                           std::uint32_t(block[2]) << 16 | std::uint32_t(block[3]) << 24;
    if (read_vint(at, end, &type) && type == 5 && crc32(body, std::size_t(end - body)) == stated)
      return true;
  }
  return false;
}

// Whether the file ends as an archive of its format ends. The RAR 5 reader
// takes a file cut between two members for a whole archive of fewer
// members, so its end-of-archive header, which every RAR 5 file ends with,
// is looked for here. zip and 7z keep their directory at the end, so their
// readers see a cut themselves; RAR 4 and LHA files may end without a mark
// (old RAR versions write no end block, and not every LHA writer its
// closing zero byte), so there the last member read whole is the end.
bool ends_whole(struct archive* archive, const State& state) {
  if (archive_format(archive) != ARCHIVE_FORMAT_RAR_V5)
    return true;
  unsigned char tail[32];
  std::int64_t from =
      state.size > std::int64_t(sizeof tail) ? state.size - std::int64_t(sizeof tail) : 0;
  std::ptrdiff_t got =
      platform::read_at(state.file, from, reinterpret_cast<char*>(tail), sizeof tail);
  return got > 0 && ends_as_rar5(tail, static_cast<std::size_t>(got));
}

// The library tells a failed allocation by ENOMEM, whatever it was
// allocating (a dictionary a coder declares, its own buffers): that is no
// damage of the archive but the memory of the run, and ends it as any
// other failed allocation does.
void fail_on_memory(struct archive* archive) {
  if (archive_errno(archive) == ENOMEM)
    throw std::bad_alloc();
}

// A zip that is its end record alone: no disk numbers, no entries, no
// central directory, and nothing after the record but its comment. The
// library takes no such file for a zip, since nothing in it can be read.
bool is_empty_zip(const char* first, std::size_t got, std::int64_t size) {
  const auto* b = reinterpret_cast<const unsigned char*>(first);
  if (got < 22 || b[0] != 'P' || b[1] != 'K' || b[2] != 5 || b[3] != 6)
    return false;
  for (std::size_t i = 4; i < 20; ++i)
    if (b[i] != 0)
      return false;
  return size == 22 + (b[20] | b[21] << 8);
}

}  // namespace

bool archive_reading_built() { return true; }

ArchiveReader::ArchiveReader() = default;
ArchiveReader::~ArchiveReader() { close(); }

ArchiveOpen ArchiveReader::open(const char* path) {
  close();
  platform::File file;
  if (!platform::open_listed_file(path, &file))
    return ArchiveOpen::failed;
  ArchiveOpen result = open(file);
  if (result == ArchiveOpen::opened)
    state_->owns_file = true;
  else
    platform::close_file(file);
  return result;
}

ArchiveOpen ArchiveReader::open(platform::File file) {
  close();
  std::int64_t size = 0;
  if (!platform::file_size(file, &size))
    return ArchiveOpen::failed;
  // The signature decides, as it does for the caller: the library is never
  // asked to find an archive somewhere inside a text (a zip's directory at
  // the end of a file that starts as something else).
  char first[packed_signature_size];
  std::ptrdiff_t got = platform::read_at(file, 0, first, sizeof first);
  if (got < 0)
    return ArchiveOpen::failed;
  if (!is_read_here(packed_format(first, static_cast<std::size_t>(got))))
    return ArchiveOpen::not_readable;
  if (is_empty_zip(first, static_cast<std::size_t>(got), size))
    return ArchiveOpen::no_members;

  auto state = std::make_unique<State>();
  state->file = file;
  state->size = size;
  state->archive = archive_read_new();
  if (!state->archive)
    throw std::bad_alloc();
  struct archive* archive = state->archive;
  state_ = std::move(state);
  if (!support_formats(archive) ||
      archive_read_set_read_callback(archive, read_block) != ARCHIVE_OK ||
      archive_read_set_skip_callback(archive, skip_bytes) != ARCHIVE_OK ||
      archive_read_set_seek_callback(archive, seek_to) != ARCHIVE_OK ||
      archive_read_set_callback_data(archive, state_.get()) != ARCHIVE_OK) {
    bool no_memory = archive_errno(archive) == ENOMEM;
    close();
    if (no_memory)
      throw std::bad_alloc();
    return ArchiveOpen::failed;
  }
  if (archive_read_open1(archive) != ARCHIVE_OK) {
    // A file that starts like an archive but that no format takes is a
    // damaged one; a failed read is the file's own fault.
    bool read_failed = state_->read_failed;
    bool no_memory = archive_errno(archive) == ENOMEM;
    close();
    if (no_memory)
      throw std::bad_alloc();
    return read_failed ? ArchiveOpen::failed : ArchiveOpen::damaged;
  }
  return ArchiveOpen::opened;
}

ArchiveNext ArchiveReader::next_member(std::string* name) {
  if (!state_ || state_->dead)
    return ArchiveNext::damaged;
  state_->in_member = false;
  for (;;) {
    struct archive_entry* entry = nullptr;
    int result = archive_read_next_header(state_->archive, &entry);
    if (result == ARCHIVE_EOF && ends_whole(state_->archive, *state_))
      return ArchiveNext::end;
    // A warning (a name the locale cannot show, say) still gives a member;
    // anything worse leaves the rest unreadable.
    if (result == ARCHIVE_EOF || (result != ARCHIVE_OK && result != ARCHIVE_WARN)) {
      state_->dead = true;
      if (result != ARCHIVE_EOF)
        fail_on_memory(state_->archive);
      // Headers that are encrypted themselves stop the reading of them: the
      // format has said so before it gave up.
      if (result != ARCHIVE_EOF && archive_read_has_encrypted_entries(state_->archive) == 1) {
        name->clear();
        return ArchiveNext::encrypted;
      }
      return ArchiveNext::damaged;
    }
    if (archive_entry_filetype(entry) != AE_IFREG)
      continue;
    const char* member = archive_entry_pathname(entry);
    if (!member)
      member = archive_entry_pathname_utf8(entry);
    name->assign(member ? member : "");
    if (archive_entry_is_encrypted(entry)) {
      state_->dead = true;
      return ArchiveNext::encrypted;
    }
    state_->in_member = true;
    return ArchiveNext::member;
  }
}

std::ptrdiff_t ArchiveReader::read_some(char* buffer, std::size_t capacity) {
  if (!state_ || state_->dead || !state_->in_member)
    return -1;
  la_ssize_t n = archive_read_data(state_->archive, buffer, capacity);
  if (n < 0) {
    state_->dead = true;
    fail_on_memory(state_->archive);
    return -1;
  }
  return static_cast<std::ptrdiff_t>(n);
}

void ArchiveReader::close() {
  if (!state_)
    return;
  if (state_->archive)
    archive_read_free(state_->archive);
  if (state_->owns_file)
    platform::close_file(state_->file);
  state_.reset();
}

}  // namespace updater
