// MENDO on archives made by other programs (tests/fixture/archives/, each
// file's origin and licence named there) and on LHA files written here: each
// member is read as its plain twin would be, and what cannot be read to its
// end is refused: an error that names it, the run still going on to its end
// and then failing (refused(), encrypted() and refusal_status).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/archive_writer.h"
#include "tests/support/mendo_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"
#include "tests/support/tool_texts.h"

namespace ts = testing_support;

namespace {

// The path ends in a slash because fixture() appends a bare file name to it.
const std::string fixture_dir = NL_SOURCE_DIR "/tests/fixture/archives/";

const std::string w001 = ts::fixture_list("January 1, 2027", "001", ts::fixture_body(1));
const std::string w008 = ts::fixture_list("January 8, 2027", "008", ts::fixture_body(2));
// The diff leads from w001 to w008, so a run that holds nodelist.001 and this diff has to write
// exactly w008. It is built from the two strings above and has to stay below them: constants of
// one source file are initialized in the order they are defined.
const std::string d008 = ts::make_diff(w001, w008);
// substr(3) drops the first three characters of the check value's text. What remains is what MENDO
// prints between "CRC " and " ok" when it applies the diff.
const std::string w008_crc =
    ts::check_value_text(ts::crc16_bitwise(ts::summed_body(w008))).substr(3);

// MENDO's lines, in its words.
std::string passed_over(const std::string& name) {
  // `name` is a file in the folder or, for something inside an archive, the archive and the member
  // joined by a colon, as in nodediff.z01:INVENTED.TXT. Being passed over is no error, and the
  // status stays 0.
  return name + ": neither a nodelist nor a nodediff, passed over\n";
}
// The cases give the archive's name here even when the damage lies in one member, as with the zip
// whose CRC is wrong.
std::string refused(const std::string& name) {
  return name + ": damaged or cut short: fetch it again or remove it!\n";
}
// MEMBER encrypted in ARCHIVE (or MEMBER the archive itself, whose headers
// are encrypted).
std::string encrypted(const std::string& member, const std::string& archive) {
  // With encrypted headers no member name can be read, so the cases pass the archive's name for
  // both arguments.
  return member + ": encrypted: unpack it by hand and move " + archive +
         " out of the folders, or every run fails on it!\n";
}
// A build without the library.
std::string cannot_unpack(const std::string& name, const std::string& format) {
  return name + ": " + format +
         " archive, which this build cannot unpack: unpack it by hand and move it out of the "
         "folders, or every run fails on it!\n";
}
constexpr int refusal_status = 1;
// This line closes the messages of each case that writes no newer list. After a refusal it also
// shows that the run went on to its end.
const std::string up_to_date = "nodelist.001 is up to date\n";

// The LHA CRC-16 (polynomial 0x8005 reflected, starting at 0).
std::uint16_t crc16_lha(const std::string& bytes) {
  // The register shifts right, low bit first, so the polynomial appears bit-reversed: 0x8005
  // becomes 0xA001. The single byte 0x01 gives 0xC0C1, and an empty string gives 0.
  std::uint16_t crc = 0;
  // Reading each byte as unsigned matters: a negative char would be sign-extended and would flip
  // the upper eight bits of the CRC as well.
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>(crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1);
  }
  return crc;
}

// Appends the low `bytes` bytes of `value`, least significant first: 0x5E210000 over 4 bytes
// becomes 00 00 21 5E. `bytes` may be at most 4, since shifting a 32-bit value by 32 or more is
// undefined.
void put_le(std::string* out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out->push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// An LHA file of stored (-lh0-) members with level-0 headers: the header's
// size and byte sum, the method, the packed and the unpacked size, a DOS
// time (1 January 2027), the attribute, the level, the name and the data's
// CRC; after the last member a zero byte.
std::string lha_stored(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string file;
  for (const auto& [name, data] : members) {
    // The header is built without its first two bytes, the size and the sum, because both are
    // computed from the finished rest. That rest is 22 bytes plus the name, so NODELIST.001 gives
    // 34. The size has to fit in one byte, which limits a name to 233 characters.
    std::string header = "-lh0-";
    put_le(&header, static_cast<std::uint32_t>(data.size()), 4);
    // A stored member is not compressed, so its unpacked size equals the packed size just written.
    put_le(&header, static_cast<std::uint32_t>(data.size()), 4);
    // The upper half, 0x5E21, is the date: year 47 counted from 1980, month 1, day 1. The lower
    // half is the time, midnight.
    put_le(&header, 0x5E210000u, 4);
    header += '\x20';
    // This has to be a char: appending the string literal "\0" would add nothing and shift every
    // later field by one byte.
    header += '\0';
    header += static_cast<char>(name.size());
    header += name;
    put_le(&header, crc16_lha(data), 2);
    // The sum runs over the header from the method on, without the size and sum bytes themselves,
    // and only its low eight bits are kept.
    unsigned sum = 0;
    for (unsigned char byte : header)
      sum += byte;
    file += static_cast<char>(header.size());
    file += static_cast<char>(sum & 0xFF);
    file += header + data;
  }
  // The zero stands where the next header's size would be, which ends the archive. With no members
  // the file is this one byte.
  return file + '\0';
}

// The cases fill this with designated initializers, which must follow the order of the fields.
// Fields with a default may be left out.
struct ArchiveCase {
  const char* why;
  /// The folder's files besides nodelist.001, the first list.
  std::vector<std::pair<std::string, std::string>> files;
  /// MENDO's lines after its banner.
  std::string messages;
  // Besides the exit status, this selects the ending expected on standard error: the one for a
  // finished run at 0, the one for a failed run otherwise.
  int status = 0;
  /// The list the run writes, when it writes one.
  std::string written_name = {};
  // Compared only when written_name is set.
  std::string written = {};
};

void check(const ArchiveCase& c) {
  SCOPED_TRACE(c.why);
  // Each case gets a folder of its own, so a list written by one case cannot become the starting
  // list of the next.
  ts::TempDir dir;
  ts::write_file(dir.file("nodelist.001"), w001);
  for (const auto& [name, bytes] : c.files)
    ts::write_file(dir.file(name), bytes);
  const ts::RunResult result = ts::run_with_nl(ts::mendo_program, dir.path());
  // Standard error is compared whole, so an extra, missing or reordered message fails the case.
  EXPECT_EQ(result.err,
            c.status == 0 ? ts::mendo::done_err(c.messages) : ts::mendo::failed_err(c.messages));
  EXPECT_EQ(result.status, c.status);
  if (!c.written_name.empty()) {
    // Comparing inside EXPECT_TRUE makes a failure print the file's name instead of two entire
    // lists.
    EXPECT_TRUE(ts::read_file(dir.file(c.written_name)) == c.written) << c.written_name;
  }
}

std::string fixture(const char* name) { return ts::read_file(fixture_dir + name); }

TEST(MendoArchives, ReadsEveryFormatsMembersAsTexts) {
  // Without the library, one run over four formats replaces the cases below, which expect members
  // to be unpacked. Its errors come in the order of the file names, 701 before l01, r01 and z01.
  if (!ts::archive_writer_missing().empty()) {
    // A build without the library: each packed file is an error that says
    // this build cannot unpack it, and the run goes on.
    check({.why = "a build that reads no archives",
           .files = {{"nodediff.701", fixture("test_read_format_7zip_ppmd.7z")},
                     {"nodediff.l01", fixture("test_read_format_lha_lh6.lzh")},
                     {"nodediff.r01", fixture("test_read_format_rar5_stored.rar")},
                     {"nodediff.z01", fixture("zip_deflate.zip")}},
           .messages = cannot_unpack("nodediff.701", "7z") + cannot_unpack("nodediff.l01", "LHA") +
                       cannot_unpack("nodediff.r01", "RAR") + cannot_unpack("nodediff.z01", "zip") +
                       up_to_date,
           .status = refusal_status});
    return;
  }
  // This is the whole archive, used uncut in the solid RAR 5 case. Later cases take prefixes of
  // it: 700 bytes end between two members, and 8 bytes are the signature alone.
  const std::string cut = fixture("test_read_format_rar5_solid.rar");
  // Archives that can be read to their end leave the status at 0 even though no member is a list
  // or a diff; damaged, cut and encrypted ones give refusal_status. The empty zip belongs to the
  // first kind: its 4-byte mark and 18 zeros form a complete 22-byte end record, so it is passed
  // over, not refused.
  const ArchiveCase cases[] = {
      {.why = "zip, deflate",
       .files = {{"nodediff.z01", fixture("zip_deflate.zip")}},
       .messages = passed_over("nodediff.z01:INVENTED.TXT") + up_to_date},
      {.why = "zip, bzip2",
       .files = {{"nodediff.z01", fixture("zip_bzip2.zip")}},
       .messages = passed_over("nodediff.z01:INVENTED.TXT") + up_to_date},
      {.why = "zip, LZMA",
       .files = {{"nodediff.z01", fixture("zip_lzma.zip")}},
       .messages = passed_over("nodediff.z01:INVENTED.TXT") + up_to_date},
      {.why = "LHA -lh6-, directories and links skipped",
       .files = {{"nodediff.l01", fixture("test_read_format_lha_lh6.lzh")}},
       .messages =
           passed_over("nodediff.l01:file1") + passed_over("nodediff.l01:file2") + up_to_date},
      {.why = "LHA -lh7-",
       .files = {{"nodediff.l01", fixture("test_read_format_lha_lh7.lzh")}},
       .messages =
           passed_over("nodediff.l01:file1") + passed_over("nodediff.l01:file2") + up_to_date},
      {.why = "RAR 4",
       .files = {{"nodediff.r01", fixture("test_read_format_rar_compress_best.rar")}},
       .messages = passed_over("nodediff.r01:LibarchiveAddingTest.html") +
                   passed_over("nodediff.r01:testdir/test.txt") +
                   passed_over("nodediff.r01:testdir/LibarchiveAddingTest.html") + up_to_date},
      {.why = "RAR 5, solid",
       .files = {{"nodediff.r01", cut}},
       .messages = passed_over("nodediff.r01:test.bin") + passed_over("nodediff.r01:test1.bin") +
                   passed_over("nodediff.r01:test2.bin") + passed_over("nodediff.r01:test3.bin") +
                   passed_over("nodediff.r01:test4.bin") + passed_over("nodediff.r01:test5.bin") +
                   passed_over("nodediff.r01:test6.bin") + up_to_date},
      {.why = "7z, PPMd",
       .files = {{"nodediff.701", fixture("test_read_format_7zip_ppmd.7z")}},
       .messages = passed_over("nodediff.701:ppmd_test.txt") + up_to_date},
      {.why = "7z, bzip2",
       .files = {{"nodediff.701", fixture("test_read_format_7zip_bzip2.7z")}},
       .messages = passed_over("nodediff.701:file1") + up_to_date},
      {.why = "a zip member whose CRC is wrong",
       .files = {{"nodediff.z01", fixture("test_read_format_zip.zip")}},
       .messages = refused("nodediff.z01") + up_to_date,
       .status = refusal_status},
      {.why = "zip, encrypted",
       .files = {{"nodediff.z01", fixture("test_read_format_zip_traditional_encryption_data.zip")}},
       .messages = encrypted("nodediff.z01:bar.txt", "nodediff.z01") + up_to_date,
       .status = refusal_status},
      {.why = "RAR 4, encrypted data",
       .files = {{"nodediff.r01", fixture("test_read_format_rar_encryption_data.rar")}},
       .messages = encrypted("nodediff.r01:foo.txt", "nodediff.r01") + up_to_date,
       .status = refusal_status},
      {.why = "RAR 4, encrypted headers",
       .files = {{"nodediff.r01", fixture("test_read_format_rar_encryption_header.rar")}},
       .messages = encrypted("nodediff.r01", "nodediff.r01") + up_to_date,
       .status = refusal_status},
      {.why = "7z, encrypted data",
       .files = {{"nodediff.701", fixture("test_read_format_7zip_encryption.7z")}},
       .messages = encrypted("nodediff.701:bar.txt", "nodediff.701") + up_to_date,
       .status = refusal_status},
      {.why = "7z, encrypted headers",
       .files = {{"nodediff.701", fixture("test_read_format_7zip_encryption_header.7z")}},
       .messages = encrypted("nodediff.701", "nodediff.701") + up_to_date,
       .status = refusal_status},
      {.why = "RAR 5 cut between two members",
       .files = {{"nodediff.r01", cut.substr(0, 700)}},
       .messages = refused("nodediff.r01") + up_to_date,
       .status = refusal_status},
      {.why = "RAR 5, its signature alone",
       .files = {{"nodediff.r01", cut.substr(0, 8)}},
       .messages = refused("nodediff.r01") + up_to_date,
       .status = refusal_status},
      {.why = "RAR 5, its signature and then garbage",
       .files = {{"nodediff.r01", cut.substr(0, 8) + "garbage, not a RAR header"}},
       .messages = refused("nodediff.r01") + up_to_date,
       .status = refusal_status},
      {.why = "RAR 4, its signature and then garbage",
       .files = {{"nodediff.r01",
                  fixture("test_read_format_rar.rar").substr(0, 7) + "garbage, not a RAR header"}},
       .messages = refused("nodediff.r01") + up_to_date,
       .status = refusal_status},
      {.why = "an empty zip, its end record alone",
       .files = {{"nodediff.z01", std::string("PK\x05\x06", 4) + std::string(18, '\0')}},
       .messages = "nodediff.z01: no members, passed over\n" + up_to_date},
      {.why = "7z cut short",
       .files = {{"nodediff.701", fixture("test_read_format_7zip_lzma2.7z").substr(0, 1000)}},
       .messages = refused("nodediff.701") + up_to_date,
       .status = refusal_status},
  };
  for (const ArchiveCase& c : cases)
    check(c);
}

TEST(MendoArchives, AnLhaListAndDiffAreReadAsTheirPlainTwins) {
  if (!ts::archive_writer_missing().empty())
    GTEST_SKIP() << ts::archive_writer_missing();
  // The list in this archive has the same name and bytes as the plain nodelist.001 that check()
  // writes. The last case expects the message to name the plain file as the diff's base, which
  // shows which of the two was taken.
  const std::string lha = lha_stored({{"NODELIST.001", w001}, {"NODEDIFF.008", d008}});
  // The packed diff and its plain twin must write the same w008, and their messages differ only in
  // the diff's name. A list taken straight from an archive has no CRC line, as no diff is applied.
  // The cut list keeps a header that promises the full size while the data stops early, so it is
  // refused and nodelist.001 remains the newest.
  const ArchiveCase cases[] = {
      {.why = "a stored LHA diff",
       .files = {{"nodediff.l08", lha_stored({{"NODEDIFF.008", d008}})}},
       .messages = "nodelist.008 from nodelist.001 and nodediff.l08:NODEDIFF.008: CRC " + w008_crc +
                   " ok\nnodelist.008 written\n",
       .written_name = "nodelist.008",
       .written = w008},
      {.why = "the plain twin of that diff",
       .files = {{"nodediff.008", d008}},
       .messages = "nodelist.008 from nodelist.001 and nodediff.008: CRC " + w008_crc +
                   " ok\nnodelist.008 written\n",
       .written_name = "nodelist.008",
       .written = w008},
      {.why = "a stored LHA list, newer than the plain one",
       .files = {{"nodelist.l08", lha_stored({{"NODELIST.008", w008}})}},
       .messages = "nodelist.008 written\n",
       .written_name = "nodelist.008",
       .written = w008},
      {.why = "an LHA list cut inside its member",
       .files = {{"nodelist.l08", lha_stored({{"NODELIST.008", w008}}).substr(0, w008.size() / 2)}},
       .messages = refused("nodelist.l08") + up_to_date,
       .status = refusal_status},
      {.why = "a list and its diff in one LHA file: the plain list is taken before its twin",
       .files = {{"nodediff.l08", lha}},
       .messages = "nodelist.008 from nodelist.001 and nodediff.l08:NODEDIFF.008: CRC " + w008_crc +
                   " ok\nnodelist.008 written\n",
       .written_name = "nodelist.008",
       .written = w008},
  };
  // The checks in check() are non-fatal, so a failing case does not keep the later ones from
  // running.
  for (const ArchiveCase& c : cases)
    check(c);
}

}  // namespace
