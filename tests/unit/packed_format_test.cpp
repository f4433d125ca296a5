/*
 * Checks which archive format packed_format reports for the first bytes of a file. A single table
 * pairs byte strings with the expected format, and one loop runs them all. Near misses stand
 * beside real signatures, because a nodelist, an empty text or a signature cut short must come out
 * as none.
 */
#include "updater/archive/packed_format.h"

#include <gtest/gtest.h>
#include <string>

using updater::packed_format;
using updater::PackedFormat;

namespace {

struct SignatureCase {
  // A std::string and not a C string, as the bytes hold NULs that belong to the signature or
  // header.
  std::string bytes;
  PackedFormat expected;
  const char* why;
};

TEST(PackedFormat, TellsEachFormatByItsFirstBytes) {
  using namespace std::string_literals;
  // The s suffix takes each literal's full length: "PK\x05\x06\x00\x00\x00\x00"s has 8 bytes,
  // where a plain literal would stop at the first NUL and leave 4. The text row ";A-lh5-" has the
  // method letters at offset 2 just like the LHA rows, so the letters alone cannot decide. For
  // ARC, NODELIST.ZIP is 12 characters and a NUL ends it, while NODELIST.ZIP12 runs to 14 before
  // its NUL.
  const SignatureCase cases[] = {
      {"PK\x03\x04\x14\x00\x00\x00"s, PackedFormat::zip, "a zip's first member"},
      {"PK\x05\x06\x00\x00\x00\x00"s, PackedFormat::zip, "a zip with no members"},
      {"PK\x07\x08PK\x03\x04"s, PackedFormat::zip, "a zip written in parts"},
      {"PK\x03"s, PackedFormat::none, "a text cut inside the zip signature"},
      {"PKZIP is a text\n"s, PackedFormat::none, "a text that starts with PK"},
      {"\x25\x8A-lh5-\x10\x00"s, PackedFormat::lha, "LHA, method lh5"},
      {"\x25\x8A-lhd-\x00\x00"s, PackedFormat::lha, "LHA, a directory entry"},
      {"\x1F\x00-lz4-\x00\x00"s, PackedFormat::lha, "LHA, the older lz methods"},
      {"\x25\x8A-LH5-\x10\x00"s, PackedFormat::none, "the method is in lower case"},
      {";A-lh5- is how LHA names its method\r\n"s, PackedFormat::none,
       "a text line holding the method letters"},
      {"\x2A\x3B-lh5-\x10\x00\x00\x00\x20\x00\x00\x00\x00\x00\x00\x00\x20\x01"s, PackedFormat::lha,
       "LHA, the level byte of a level 1 header"},
      {"Rar!\x1A\x07\x00\xCF"s, PackedFormat::rar, "RAR up to version 4"},
      {"Rar!\x1A\x07\x01\x00"s, PackedFormat::rar, "RAR5"},
      {"Rar!\x1A\x07\x02\x00"s, PackedFormat::none, "a RAR version that does not exist"},
      {"7z\xBC\xAF\x27\x1C\x00\x04"s, PackedFormat::seven_zip, "7z"},
      {"7z\xBC\xAF"s, PackedFormat::none, "a 7z signature cut short"},
      {"\x60\xEA\x2A\x00"s, PackedFormat::arj, "ARJ"},
      {"\x1A\x08NODELIST.ZIP\x00\x10\x00\x00\x00"s, PackedFormat::arc, "ARC, crunched"},
      {"\x1A\x02N.D\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"s, PackedFormat::arc,
       "ARC, stored, a short name"},
      {"\x1A\x09NODE"s, PackedFormat::arc, "ARC cut inside the name: the name starts well"},
      // Ctrl-Z ends a DOS text, so a file that starts with it is an empty
      // text as much as an ARC file: only a real member header makes it ARC.
      {"\x1A"s, PackedFormat::none, "only a Ctrl-Z: an empty text"},
      {"\x1A\x00"s, PackedFormat::none, "Ctrl-Z NUL: an empty text, or an ARC that holds nothing"},
      {"\x1A\r\n"s, PackedFormat::none, "Ctrl-Z and a line end: an empty text"},
      {"\x1A\x15NODELIST\x00"s, PackedFormat::none, "a method byte no ARC version writes"},
      {"\x1A\x08 NODELIST\x00"s, PackedFormat::none, "a name that starts with a space"},
      {"\x1A\x08NODELIST.ZIP12\x00"s, PackedFormat::none, "a name that fills its field unended"},
      {"\x1A\x08NODE\nLIST\x00"s, PackedFormat::none, "a control character in the name"},
      {";A FidoNet Nodelist for Friday, December 27, 1996 -- Day number 362 : 21696\r\n"s,
       PackedFormat::none, "a nodelist"},
      {""s, PackedFormat::none, "a file of no bytes"},
  };
  for (const SignatureCase& c : cases) {
    SCOPED_TRACE(c.why);
    // The size goes along with the pointer, so rows of no bytes, one or three must be judged
    // without reading beyond them.
    EXPECT_EQ(packed_format(c.bytes.data(), c.bytes.size()), c.expected);
  }
}

}  // namespace
