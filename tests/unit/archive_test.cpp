/*
 * Builds small archives with the test writer, puts them into a temporary directory and reads them
 * back through ArchiveReader, comparing names and bytes with what went in. The parameterized tests
 * run once as zip and once as 7z; those after them build or name their own files. A reader is
 * opened first, then next_member() steps to a member and read_some() drains it, a cycle that
 * read_all() runs to the archive's end or the first failure. A cut or changed archive may be
 * turned down at open or during that cycle, and the tests accept either.
 */
#include "updater/archive/archive.h"

#include "platform/stream.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/archive_writer.h"
#include "tests/support/run_program.h"

using testing_support::ArchiveKind;
using testing_support::ArchiveMember;
using testing_support::TempDir;
using updater::ArchiveNext;
using updater::ArchiveOpen;
using updater::ArchiveReader;

namespace {

const std::string list_text =
    ";A FidoNet Nodelist for Friday, December 27, 1996 -- Day number 362 : 21696\r\n"
    "Zone,1,Invented_Zone,Nowhere,Nobody,000-0000,9600\r\n"
    ",1,Invented_Node,Nowhere,Nobody,000-0000,9600\r\n";
const std::string diff_text =
    ";A FidoNet Nodelist for Friday, December 20, 1996 -- Day number 355 : 11111\r\n"
    "D1\r\nA1\r\n"
    ";A FidoNet Nodelist for Friday, December 27, 1996 -- Day number 362 : 21696\r\n";

struct Read {
  std::vector<std::pair<std::string, std::string>> members;
  ArchiveNext last = ArchiveNext::end;
  // Set when read_some() fails. `last` then still says `member`, since the loop is left before
  // another step, so a test for damage has to look at both.
  bool read_error = false;
};

// Every regular member, read in small pieces so that a member spans reads.
Read read_all(ArchiveReader& reader) {
  Read read;
  std::string name;
  while ((read.last = reader.next_member(&name)) == ArchiveNext::member) {
    std::string bytes;
    char buffer[7];
    std::ptrdiff_t n;
    // read_some() gives a positive count for each piece, 0 at the member's end and a negative
    // value on failure; n keeps the last of these for the check below.
    while ((n = reader.read_some(buffer, sizeof buffer)) > 0)
      bytes.append(buffer, static_cast<std::size_t>(n));
    // Stored before the check for failure, so a member that broke off is in the list too, with the
    // bytes that came before the error.
    read.members.emplace_back(name, bytes);
    if (n < 0) {
      read.read_error = true;
      break;
    }
  }
  return read;
}

class ArchiveTest : public ::testing::TestWithParam<ArchiveKind> {
protected:
  // A skip in SetUp() keeps the test body from running, so the parameterized tests need no check
  // of their own. archive_writer_missing() is empty when the writer can be used, and otherwise
  // serves as the reason shown.
  void SetUp() override {
    if (!updater::archive_reading_built() || !testing_support::archive_writer_missing().empty())
      GTEST_SKIP() << testing_support::archive_writer_missing();
  }

  std::string write(const std::vector<ArchiveMember>& members, const char* name = "NODELIST.Z62") {
    std::string path = dir_.file(name);
    testing_support::write_file(path, testing_support::make_archive(GetParam(), members));
    return path;
  }

  TempDir dir_;
};

TEST_P(ArchiveTest, ReadsEachRegularMemberWholeAndSkipsDirectories) {
  // An archive of the same kind, so that a reader which descended into it would give its
  // NODELIST.362 a second time.
  std::string inner = testing_support::make_archive(GetParam(), {{"NODELIST.362", list_text}});
  std::string path = write({{"NODELIST.362", list_text},
                            {"extra", {}, true},
                            {"extra/NODEDIFF.362", diff_text},
                            {"../x", "a name that climbs\r\n"},
                            {"inner.pak", inner},
                            {"empty.txt", ""}});
  ArchiveReader reader;
  ASSERT_EQ(reader.open(path.c_str()), ArchiveOpen::opened);
  Read read = read_all(reader);
  EXPECT_EQ(read.last, ArchiveNext::end);
  EXPECT_FALSE(read.read_error);
  std::vector<std::pair<std::string, std::string>> expected = {
      {"NODELIST.362", list_text},
      {"extra/NODEDIFF.362", diff_text},
      // A name is only a name: nothing is written or opened by it.
      {"../x", "a name that climbs\r\n"},
      // An archive inside is bytes like any other member.
      {"inner.pak", inner},
      {"empty.txt", ""}};
  EXPECT_EQ(read.members, expected);
}

TEST_P(ArchiveTest, ReadsThroughAnOpenFileAndLeavesItsPosition) {
  std::string path = write({{"NODELIST.362", list_text}});
  platform::File file;
  ASSERT_TRUE(platform::open_for_reading(path.c_str(), &file));
  char first[4];
  // Moves the file off its start: the reader has to find the archive's beginning by itself, and
  // the position of 4 must survive it.
  ASSERT_EQ(platform::read_some(file, first, sizeof first), 4);
  {
    // The reader goes out of scope before the file is used again, so a close or a seek in its
    // destructor would show as well.
    ArchiveReader reader;
    ASSERT_EQ(reader.open(file), ArchiveOpen::opened);
    Read read = read_all(reader);
    EXPECT_EQ(read.last, ArchiveNext::end);
    ASSERT_EQ(read.members.size(), 1u);
    EXPECT_EQ(read.members[0].second, list_text);
  }
  // The caller's file is still open, where the caller left it: the next
  // read brings the bytes after the first four.
  char next[4];
  ASSERT_EQ(platform::read_some(file, next, sizeof next), 4);
  char expected_next[4];
  ASSERT_EQ(platform::read_at(file, 4, expected_next, sizeof expected_next), 4);
  EXPECT_EQ(std::string(next, 4), std::string(expected_next, 4));
  platform::close_file(file);
}

TEST_P(ArchiveTest, AnArchiveCutShortIsDamagedNeverEnded) {
  std::string lines;
  for (int i = 0; i < 400; ++i)
    lines += ",1" + std::to_string(i) + ",Invented_Node,Nowhere,Nobody,000-0000,9600\r\n";
  std::string whole = testing_support::make_archive(
      GetParam(), {{"NODELIST.362", list_text + lines}, {"NODEDIFF.362", diff_text + lines}});
  // Cut at several points: inside the last member, inside the first, just
  // past the signature, and a single byte short.
  for (std::size_t keep : {whole.size() - 1, whole.size() * 3 / 4, whole.size() / 2,
                           whole.size() / 4, std::size_t{40}}) {
    SCOPED_TRACE("kept " + std::to_string(keep) + " of " + std::to_string(whole.size()));
    std::string path = dir_.file("CUT.ZIP");
    testing_support::write_file(path, whole.substr(0, keep));
    ArchiveReader reader;
    ArchiveOpen opened = reader.open(path.c_str());
    // Being refused at open is a right answer for a cut file; one that opens has to fail later.
    if (opened == ArchiveOpen::damaged)
      continue;
    // Neither not_readable nor no_members will do here: the signature is still there, and a cut
    // archive must not pass for an empty one.
    ASSERT_EQ(opened, ArchiveOpen::opened);
    Read read = read_all(reader);
    EXPECT_TRUE(read.read_error || read.last == ArchiveNext::damaged);
  }
}

TEST_P(ArchiveTest, AChangedByteInsideAMemberIsAnError) {
  std::string lines;
  for (int i = 0; i < 400; ++i)
    lines += ",1" + std::to_string(i) + ",Invented_Node,Nowhere,Nobody,000-0000,9600\r\n";
  std::string bytes = testing_support::make_archive(GetParam(), {{"NODELIST.362", lines}});
  // Flipping four bits changes the byte whatever it held, and a third of the way in lies past the
  // signature.
  bytes[bytes.size() / 3] ^= 0x55;
  std::string path = dir_.file("BAD.ZIP");
  testing_support::write_file(path, bytes);
  ArchiveReader reader;
  ArchiveOpen opened = reader.open(path.c_str());
  // The start is intact, so the file must still be taken for an archive; the damage may show at
  // open or only while reading.
  ASSERT_NE(opened, ArchiveOpen::not_readable);
  if (opened == ArchiveOpen::opened) {
    Read read = read_all(reader);
    EXPECT_TRUE(read.read_error || read.last == ArchiveNext::damaged);
  }
}

TEST_P(ArchiveTest, ATextNamedLikeAnArchiveIsNoArchive) {
  // A list under an archive's name, and a text with a zip stored after its
  // first line: only a file that starts as an archive is one.
  std::string archive = testing_support::make_archive(GetParam(), {{"NODELIST.362", list_text}});
  for (const std::string& bytes : {list_text, list_text + archive, std::string()}) {
    SCOPED_TRACE(bytes.size());
    std::string path = dir_.file("NODELIST.ZIP");
    testing_support::write_file(path, bytes);
    ArchiveReader reader;
    EXPECT_EQ(reader.open(path.c_str()), ArchiveOpen::not_readable);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ArchiveTest,
                         ::testing::Values(ArchiveKind::zip, ArchiveKind::seven_zip),
                         [](const ::testing::TestParamInfo<ArchiveKind>& info) {
                           return info.param == ArchiveKind::zip ? "zip" : "seven_zip";
                         });

TEST(ArchiveReaderAlone, AnArchiveWithoutMembersHoldsNone) {
  if (!updater::archive_reading_built() || !testing_support::archive_writer_missing().empty())
    GTEST_SKIP() << testing_support::archive_writer_missing();
  TempDir dir;
  // The length is given because the record holds NUL bytes: without it the string would end after
  // the first four. The last two bytes of the 22-byte record, the comment's length in
  // little-endian order, are left for the cases to add: 03 00 is followed by the three bytes it
  // promises, 09 00 by only three of nine.
  const std::string end_record("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20);
  const struct {
    const char* why;
    std::string bytes;
    ArchiveOpen opened;
  } cases[] = {
      {"a zip's end record alone", end_record + std::string(2, '\0'), ArchiveOpen::no_members},
      {"the end record with its comment", end_record + std::string("\x03\0abc", 5),
       ArchiveOpen::no_members},
      {"a zip written with no members", testing_support::make_archive(ArchiveKind::zip, {}),
       ArchiveOpen::no_members},
      {"a 7z written with no members", testing_support::make_archive(ArchiveKind::seven_zip, {}),
       ArchiveOpen::opened},
      {"a zip of a directory alone",
       testing_support::make_archive(ArchiveKind::zip, {{"NODEDIFF", {}, true}}),
       ArchiveOpen::opened},
      // A comment longer than the file holds: cut short, not empty.
      {"an end record cut inside its comment", end_record + std::string("\x09\0abc", 5),
       ArchiveOpen::damaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::string path = dir.file("EMPTY.ZIP");
    testing_support::write_file(path, c.bytes);
    ArchiveReader reader;
    ASSERT_EQ(reader.open(path.c_str()), c.opened);
    if (c.opened == ArchiveOpen::opened) {
      Read read = read_all(reader);
      EXPECT_EQ(read.last, ArchiveNext::end);
      EXPECT_TRUE(read.members.empty());
    }
  }
}

TEST(ArchiveReaderAlone, AnEncryptedMemberIsNamedAndNeverRead) {
  if (!updater::archive_reading_built() || !testing_support::archive_writer_missing().empty())
    GTEST_SKIP() << testing_support::archive_writer_missing();
  TempDir dir;
  for (ArchiveKind kind : {ArchiveKind::zip_zipcrypto, ArchiveKind::zip_aes}) {
    SCOPED_TRACE(kind == ArchiveKind::zip_aes ? "AES" : "ZipCrypto");
    std::string bytes = testing_support::make_archive(
        kind, {{"NODEDIFF", {}, true}, {"NODEDIFF.362", diff_text}, {"NODELIST.362", list_text}});
    // Only AES may be missing; an empty ZipCrypto result goes on and fails at the open below.
    if (bytes.empty() && kind == ArchiveKind::zip_aes)
      continue;  // a writer built without AES
    std::string path = dir.file("SECRET.ZIP");
    testing_support::write_file(path, bytes);
    ArchiveReader reader;
    ASSERT_EQ(reader.open(path.c_str()), ArchiveOpen::opened);
    std::string name;
    // The directory in front is passed over, and the first encrypted member stops the reading with
    // its name already filled in, so a caller can report it.
    EXPECT_EQ(reader.next_member(&name), ArchiveNext::encrypted);
    EXPECT_EQ(name, "NODEDIFF.362");
    char buffer[16];
    // With no member to unpack the read fails, rather than giving 0 as at the end of an empty one.
    EXPECT_EQ(reader.read_some(buffer, sizeof buffer), -1);
  }
}

TEST(ArchiveReaderAlone, AFileThatIsNotThereFails) {
  TempDir dir;
  ArchiveReader reader;
  // Needs no writer, so it is not skipped; a build without archive reading answers not_readable
  // even for a path that is not there.
  EXPECT_EQ(reader.open(dir.file("missing").c_str()),
            updater::archive_reading_built() ? ArchiveOpen::failed : ArchiveOpen::not_readable);
}

}  // namespace
