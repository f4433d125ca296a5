// The archive reader on archives made by other programs (tests/fixture/
// archives/, where each file's origin and licence are named): every format
// and method MENDO reads, each member compared with what bsdtar extracts of
// it, and the archives it must refuse, encrypted, damaged or cut short.
#include "updater/archive/archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

using updater::ArchiveNext;
using updater::ArchiveOpen;
using updater::ArchiveReader;

namespace {

const std::string fixture_dir = NL_SOURCE_DIR "/tests/fixture/archives/";

// CRC-32 (the zip and gzip one: reflected 0xEDB88320, all ones in and out),
// a bit at a time.
std::uint32_t crc32_bitwise(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
      crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

struct Member {
  std::string name;
  std::size_t size;
  std::uint32_t crc;
  bool operator==(const Member&) const = default;
};

// How the reading of an archive ended.
enum class Stop {
  end,              // every member read, and the archive's end
  damaged,          // a step to the next member found it damaged or cut short
  unreadable,       // a member could not be unpacked (its data damaged)
  refused_damaged,  // open: it starts as an archive, but its start is damaged
  encrypted         // a step to the next member found it, or the headers, encrypted
};

struct Read {
  std::vector<Member> whole;
  Stop stop = Stop::end;
  bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Read& read) {
  for (const Member& m : read.whole)
    out << m.name << " " << m.size << " " << std::hex << m.crc << std::dec << "; ";
  return out << "stop " << static_cast<int>(read.stop);
}

// Every regular member of the archive in `bytes`, read in pieces of 1000
// bytes: those read whole, and how the reading stopped.
Read read_archive(const std::string& bytes) {
  testing_support::TempDir dir;
  std::string path = dir.file("PACKED");
  testing_support::write_file(path, bytes);
  ArchiveReader reader;
  Read read;
  ArchiveOpen opened = reader.open(path.c_str());
  if (opened != ArchiveOpen::opened) {
    EXPECT_EQ(opened, ArchiveOpen::damaged);
    read.stop = Stop::refused_damaged;
    return read;
  }
  std::string name;
  for (;;) {
    ArchiveNext next = reader.next_member(&name);
    if (next != ArchiveNext::member) {
      read.stop = next == ArchiveNext::end         ? Stop::end
                  : next == ArchiveNext::encrypted ? Stop::encrypted
                                                   : Stop::damaged;
      return read;
    }
    std::string member;
    char buffer[1000];
    std::ptrdiff_t n;
    while ((n = reader.read_some(buffer, sizeof buffer)) > 0)
      member.append(buffer, static_cast<std::size_t>(n));
    if (n < 0) {
      read.stop = Stop::unreadable;
      return read;
    }
    read.whole.push_back({name, member.size(), crc32_bitwise(member)});
  }
}

struct FixtureCase {
  const char* file;
  Read expected;
};

// The members and their CRC-32 as make-fixtures gathered them from bsdtar.
const FixtureCase fixture_cases[] = {
    // zip: deflate, bzip2 and LZMA members (made with Python's zipfile).
    {"zip_deflate.zip", {{{"INVENTED.TXT", 2791, 0xfe35697b}}}},
    {"zip_bzip2.zip", {{{"INVENTED.TXT", 2791, 0xfe35697b}}}},
    {"zip_lzma.zip", {{{"INVENTED.TXT", 2791, 0xfe35697b}}}},
    // A zip whose second member's data does not match its CRC.
    {"test_read_format_zip.zip", {{{"file1", 18, 0x3d66373a}}, Stop::unreadable}},
    // Encrypted with the zip's traditional scheme: no member is unpacked.
    {"test_read_format_zip_traditional_encryption_data.zip", {{}, Stop::encrypted}},
    // LHA: stored (-lh0-) and the two larger windows (-lh6-, -lh7-).
    {"test_read_format_lha_lh0.lzh", {{{"file1", 60, 0x0fde1daa}, {"file2", 78, 0x82049b62}}}},
    {"test_read_format_lha_lh6.lzh", {{{"file1", 60, 0x0fde1daa}, {"file2", 78, 0x82049b62}}}},
    {"test_read_format_lha_lh7.lzh", {{{"file1", 60, 0x0fde1daa}, {"file2", 78, 0x82049b62}}}},
    // RAR 4: normal and best compression, a link and directories skipped.
    {"test_read_format_rar.rar",
     {{{"test.txt", 20, 0xbec8a242}, {"testdir/test.txt", 20, 0xbec8a242}}}},
    {"test_read_format_rar_compress_best.rar",
     {{{"LibarchiveAddingTest.html", 20111, 0x5e05a663},
       {"testdir/test.txt", 20, 0xbec8a242},
       {"testdir/LibarchiveAddingTest.html", 20111, 0x5e05a663}}}},
    // RAR 4 encrypted: the data of its members, or its headers too.
    {"test_read_format_rar_encryption_data.rar", {{}, Stop::encrypted}},
    {"test_read_format_rar_encryption_header.rar", {{}, Stop::encrypted}},
    // RAR 5: stored, compressed, and solid (each member continues the one before).
    {"test_read_format_rar5_stored.rar", {{{"helloworld.txt", 29, 0x95a043b4}}}},
    {"test_read_format_rar5_compressed.rar", {{{"test.bin", 1200, 0x7cca70cd}}}},
    {"test_read_format_rar5_solid.rar",
     {{{"test.bin", 1200, 0x7cca70cd},
       {"test1.bin", 4096, 0x7e13b2c6},
       {"test2.bin", 4096, 0xf166afcb},
       {"test3.bin", 4096, 0x9fb123d9},
       {"test4.bin", 4096, 0x10c43ed4},
       {"test5.bin", 4096, 0xb9d155f2},
       {"test6.bin", 4096, 0x36a448ff}}}},
    // 7z: stored, LZMA, LZMA2, bzip2, deflate and PPMd.
    {"test_read_format_7zip_copy.7z", {{{"file1", 60, 0x0fde1daa}}}},
    {"test_read_format_7zip_lzma1.7z", {{{"file1", 2844, 0xddfc1ce5}}}},
    {"test_read_format_7zip_lzma2.7z", {{{"file1", 2844, 0xddfc1ce5}}}},
    {"test_read_format_7zip_bzip2.7z", {{{"file1", 2844, 0xddfc1ce5}}}},
    {"test_read_format_7zip_deflate.7z", {{{"file1", 2844, 0xddfc1ce5}}}},
    {"test_read_format_7zip_ppmd.7z", {{{"ppmd_test.txt", 102400, 0x0f4923f7}}}},
    // 7z encrypted: the data, or the headers too.
    {"test_read_format_7zip_encryption.7z", {{}, Stop::encrypted}},
    {"test_read_format_7zip_encryption_header.7z", {{}, Stop::encrypted}},
};

TEST(ArchiveFixtures, ReadsEveryFormatAsBsdtarExtractsItAndRefusesWhatItCannot) {
  if (!updater::archive_reading_built())
    GTEST_SKIP() << "this build reads no archives";
  for (const FixtureCase& c : fixture_cases) {
    SCOPED_TRACE(c.file);
    std::string bytes = testing_support::read_file(fixture_dir + c.file);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(read_archive(bytes), c.expected);
  }
}

TEST(ArchiveFixtures, AnArchiveCutShortIsNeverReadToAnEnd) {
  if (!updater::archive_reading_built())
    GTEST_SKIP() << "this build reads no archives";
  // Cut inside a member, past the signature, and (where the format marks
  // its end: zip and 7z by their directory, RAR 5 by its end header) by one
  // byte or between two members. A RAR 4 or LHA file may end without a
  // mark, so one cut after a member reads as whole there.
  const struct {
    const char* file;
    std::vector<std::size_t> keep;
  } cases[] = {
      {"zip_deflate.zip", {302, 200, 100, 8}},
      {"test_read_format_7zip_lzma2.7z", {1491, 1000, 500, 8}},
      {"test_read_format_rar5_solid.rar", {1049, 700, 400, 8}},
      {"test_read_format_lha_lh6.lzh", {300, 150, 8}},
      {"test_read_format_rar_compress_best.rar", {8000, 4000, 8}},
  };
  for (const auto& c : cases) {
    std::string whole = testing_support::read_file(fixture_dir + c.file);
    for (std::size_t keep : c.keep) {
      SCOPED_TRACE(std::string(c.file) + " cut to " + std::to_string(keep) + " bytes");
      ASSERT_LT(keep, whole.size());
      Read read = read_archive(whole.substr(0, keep));
      EXPECT_NE(read.stop, Stop::end) << read;
    }
  }
}

}  // namespace
