// The check value of a nodelist: the CRC-16 itself, its fast and portable
// ways against each other, and the sum of a list as the reader reads it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/nodelist/crc16.h"
#include "common/nodelist/nodelist_crc.h"
#include "common/text/line_reader.h"
#include "platform/stream.h"
#include "tests/support/run_program.h"

namespace {

using nl::KeepLineEnd;

// One bit at a time, straight from the polynomial: the reference.
std::uint16_t bitwise_crc(std::string_view bytes, std::uint16_t crc = 0) {
  for (char c : bytes) {
    crc = static_cast<std::uint16_t>(crc ^ (static_cast<unsigned char>(c) << 8));
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>((crc << 1) ^ ((crc & 0x8000) ? 0x1021 : 0));
  }
  return crc;
}

// Where the first LF without a CR before it stands, or the size.
std::size_t first_lone_lf(std::string_view bytes, bool after_cr) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bool cr_before = i == 0 ? after_cr : bytes[i - 1] == '\r';
    if (bytes[i] == '\n' && !cr_before)
      return i;
  }
  return bytes.size();
}

TEST(Crc16, GivesTheXmodemCheckValue) {
  const std::string check = "123456789";
  EXPECT_EQ(nl::crc16(0, check.data(), check.size()), 0x31C3);
  std::uint16_t crc = 0;
  for (char c : check)
    crc = nl::crc16_byte(crc, static_cast<unsigned char>(c));
  EXPECT_EQ(crc, 0x31C3);
  // Continued from the value of a first part.
  EXPECT_EQ(nl::crc16(nl::crc16(0, check.data(), 4), check.data() + 4, 5), 0x31C3);
  nl::CrlfSpan span = nl::crc16_crlf(0, check.data(), check.size(), false);
  EXPECT_EQ(span.crc, 0x31C3);
  EXPECT_EQ(span.taken, check.size());
}

// Two sums join: the value of A then B from that of A shifted over the size
// of B and that of B begun at 0.
TEST(Crc16, ShiftsOverZerosAndJoinsTwoSums) {
  const std::string text = "123456789,Node_1,Somewhere\r\n" + std::string(300, 'z');
  for (std::size_t count : {0, 1, 2, 7, 8, 100, 65537}) {
    SCOPED_TRACE(count);
    const std::string zeros(count, '\0');
    for (std::uint16_t crc : {std::uint16_t{0}, std::uint16_t{0x31C3}, std::uint16_t{0xFFFF}})
      EXPECT_EQ(nl::crc16_shift(crc, count), nl::crc16(crc, zeros.data(), zeros.size()));
  }
  for (std::size_t split : {std::size_t{0}, std::size_t{5}, text.size()}) {
    SCOPED_TRACE(split);
    std::uint16_t a = nl::crc16(0, text.data(), split);
    std::uint16_t b = nl::crc16(0, text.data() + split, text.size() - split);
    EXPECT_EQ(nl::crc16_shift(a, text.size() - split) ^ b, bitwise_crc(text));
  }
}

// Text of CR LF lines with, now and then, a lone CR, a lone LF, a NUL or an
// 8-bit byte; lone LFs only when `lone_lfs`.
std::string generated_text(std::mt19937& random, std::size_t size, bool lone_lfs) {
  std::string text;
  std::uniform_int_distribution<int> pick(0, 99);
  while (text.size() < size) {
    int kind = pick(random);
    if (kind < 3)
      text += "\r\n";
    else if (kind == 3)
      text += '\r';
    else if (kind == 4 && lone_lfs)
      text += '\n';
    else if (kind == 5)
      text += static_cast<char>(pick(random) * 2);
    else
      text += static_cast<char>('a' + kind % 26);
  }
  text.resize(size);
  return text;
}

void expect_span(nl::CrlfFunction function, std::uint16_t crc, std::string_view bytes,
                 bool after_cr) {
  std::size_t taken = first_lone_lf(bytes, after_cr);
  nl::CrlfSpan span = function(crc, bytes.data(), bytes.size(), after_cr);
  ASSERT_EQ(span.taken, taken);
  ASSERT_EQ(span.crc, bitwise_crc(bytes.substr(0, taken), crc));
}

// The portable way on every machine; the fast one where the machine has it.
// Every span starts at each offset of a 64-byte group and ends anywhere, and
// the lone LFs fall inside the groups, on their edges and in the last bytes.
TEST(Crc16, FastAndPortableWaysAgreeWithTheReference) {
  std::vector<std::pair<const char*, nl::CrlfFunction>> ways = {
      {"portable", nl::crc16_crlf_portable}};
  if (nl::CrlfFunction narrow = nl::crc16_crlf_narrow())
    ways.emplace_back("carry-less multiply", narrow);
  else
    std::cout << "no fast way in this build or on this machine: the portable one alone\n";
  if (nl::CrlfFunction wide = nl::crc16_crlf_wide())
    ways.emplace_back("carry-less multiply, 512 bits", wide);
  else
    std::cout << "no 512-bit way in this build or on this machine\n";
  std::mt19937 random(7);
  const std::string crlf_text = generated_text(random, 300000, false);
  const std::string mixed_text = generated_text(random, 300000, true);
  std::uniform_int_distribution<std::size_t> length(0, 5000);
  for (auto [name, function] : ways) {
    SCOPED_TRACE(name);
    for (int round = 0; round < 400; ++round) {
      std::size_t from = static_cast<std::size_t>(round) * 131 % 200000;
      std::size_t size = round < 200 ? length(random) : 30000 + length(random) * 10;
      auto crc = static_cast<std::uint16_t>(random());
      bool after_cr = round % 3 == 0;
      expect_span(function, crc, std::string_view(crlf_text).substr(from, size), after_cr);
      expect_span(function, crc, std::string_view(mixed_text).substr(from, size), after_cr);
    }
    // One lone LF in a long CR LF text, at every place of the groups.
    std::string text = crlf_text.substr(0, 4096);
    for (std::size_t at : {0, 1, 2, 63, 64, 65, 66, 127, 128, 129, 1000, 4031, 4032, 4094, 4095}) {
      SCOPED_TRACE(at);
      std::string with_lf = text;
      with_lf[at] = '\n';
      if (at > 0 && with_lf[at - 1] == '\r')
        with_lf[at - 1] = 'r';
      expect_span(function, 0x1234, with_lf, false);
      // A CR before the text makes an LF at its start no lone one.
      expect_span(function, 0x1234, with_lf, true);
    }
  }
}

struct Sum {
  bool has_value;
  std::uint16_t value;
  std::uint16_t contents;
};

// The sum of a file holding `bytes`, read by the reader to its end.
Sum read_sum(const std::string& bytes, KeepLineEnd keep_line_end, bool skipped) {
  testing_support::TempDir dir;
  std::string path = dir.file("nodelist.001");
  testing_support::write_file(path, bytes);
  platform::File file;
  EXPECT_TRUE(platform::open_for_reading(path.c_str(), &file));
  auto reader = std::make_unique<nl::LineReader>(file, keep_line_end);
  nl::NodelistCrc crc;
  reader->sum_into(&crc);
  std::string_view line;
  // A line or two first, so that the rest is skipped from within the text.
  if (skipped) {
    reader->next(&line);
    reader->skip_rest();
  }
  while (reader->next(&line)) {
  }
  EXPECT_FALSE(reader->failed());
  platform::close_file(file);
  return {crc.has_value(), crc.first_line_value(), crc.contents()};
}

// The same bytes, up to a Ctrl-Z, the first line and `split` more bytes
// summed as they come and the rest in two parts summed apart and appended.
Sum joined_sum(const std::string& bytes, std::size_t split) {
  std::string text = bytes.substr(0, bytes.find('\x1a'));
  std::size_t at = std::min(text.find('\n') + 1 + split, text.size());
  nl::NodelistCrc crc;
  crc.feed(text.data(), at);
  std::size_t middle = at + (text.size() - at) / 2;
  for (auto [from, to] : {std::pair{at, middle}, std::pair{middle, text.size()}}) {
    nl::NodelistCrc part = nl::NodelistCrc::continuing(from > 0 && text[from - 1] == '\r');
    for (std::size_t i = from; i < to; i += 5)
      part.feed(text.data() + i, std::min<std::size_t>(5, to - i));
    crc.append(part);
  }
  return {crc.has_value(), crc.first_line_value(), crc.contents()};
}

// The same bytes, up to a Ctrl-Z, given in slices of `size`.
Sum sliced_sum(const std::string& bytes, std::size_t size) {
  std::string text = bytes.substr(0, bytes.find('\x1a'));
  nl::NodelistCrc crc;
  for (std::size_t at = 0; at < text.size(); at += size)
    crc.feed(text.data() + at, std::min(size, text.size() - at));
  return {crc.has_value(), crc.first_line_value(), crc.contents()};
}

const std::string body_lines[] = {
    "Zone,2,Zone_Two,Elsewhere,Flo_Finn,000-0005,9600,CM",
    "Region,20,Region_20,Elsewhere,Hal_Hart,000-0006,9600,",
    ";S a comment",
    "Host,333,Net_333,Elsewhere,Jo_Jank,000-0008,9600,",
    ",1,Node_333_1,Elsewhere,Lu_Lamb,000-0010,9600,",
};

std::string body(const char* line_end) {
  std::string text;
  for (const std::string& line : body_lines)
    text += line + line_end;
  return text;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

const std::string first = ";A Test nodelist for Friday, January 2, 2026 -- Day number 002 : ";

// The values come from another implementation, Python's binascii.crc_hqx(data, 0),
// over the contents with every line end as CR LF.
TEST(NodelistCrc, SumsTheContentsAfterTheFirstLine) {
  const std::string crlf = body("\r\n");
  const std::string lf = body("\n");
  // Fillers that put the line end of the second line at the end of the
  // reader's first block of 64 KiB.
  const std::string straddling(65535 - first.size() - 7, 'f');
  const std::string ending(65536 - first.size() - 7, 'f');
  struct Case {
    const char* why;
    std::string bytes;
    Sum expected;
  };
  const Case cases[] = {
      {"CR LF, Ctrl-Z", first + "08332\r\n" + crlf + "\x1a", {true, 8332, 8332}},
      {"CR LF, no Ctrl-Z", first + "08332\r\n" + crlf, {true, 8332, 8332}},
      {"LF only, Ctrl-Z", first + "08332\n" + lf + "\x1a", {true, 8332, 8332}},
      {"LF only, no Ctrl-Z", first + "08332\n" + lf, {true, 8332, 8332}},
      {"lines ending both ways",
       first + "08332\r\n" + replaced(crlf, "\r\n;", "\n;"),
       {true, 8332, 8332}},
      {"nothing counts from the Ctrl-Z on",
       first + "08332\r\n" + crlf + "\x1a,2,More\r\n",
       {true, 8332, 8332}},
      {"a line of 1500 characters",
       first + "17058\r\n" + crlf + std::string(1500, 'x') + "\r\n",
       {true, 17058, 17058}},
      {"a line longer than the reader's block, LF only",
       first + "49142\n" + lf + std::string(70000, 'y') + "\n",
       {true, 49142, 49142}},
      {"CR at the end of the first block, its LF in the next",
       first + "00382\r\n" + straddling + "\r\n" + crlf,
       {true, 382, 382}},
      {"a lone LF at the start of the second block",
       first + "09611\r\n" + ending + "\n" + crlf,
       {true, 9611, 9611}},
      {"a lone CR counts as itself", first + "12968\r\n" + crlf + "a\rb\r\n", {true, 12968, 12968}},
      {"a last line without line end gets none",
       first + "41175\r\n" + crlf + "last\x1a",
       {true, 41175, 41175}},
      {"one byte changed in the body",
       first + "08332\r\n" + replaced(crlf, "Lu_Lamb", "Lu_Lamc"),
       {true, 8332, 53437}},
      {"the first line changed apart from its value",
       ";A Damaged title, but its value stands : 08332\r\n" + crlf,
       {true, 8332, 8332}},
      {"fewer than five digits, with the zeros",
       first + "00525\r\n" + replaced(crlf, ",1,Node", ",76,Node"),
       {true, 525, 525}},
      {"fewer than five digits, without zeros",
       first + "525\r\n" + replaced(crlf, ",1,Node", ",76,Node"),
       {true, 525, 525}},
      {"the largest value", first + "65535\r\n" + crlf, {true, 65535, 8332}},
      {"a first line alone", first + "00000\r\n\x1a", {true, 0, 0}},
      {"a first line alone, without line end", first + "0", {true, 0, 0}},
      {"no value: a blank after it", first + "08332 \r\n" + crlf, {false, 0, 8332}},
      {"no value: six digits", first + "008332\r\n" + crlf, {false, 0, 8332}},
      {"no value: above 65535", first + "65536\r\n" + crlf, {false, 0, 8332}},
      {"no value: no blank before the digits",
       ";A Test nodelist :08332\r\n" + crlf,
       {false, 0, 8332}},
      {"no value: no colon", ";A Test nodelist for day 002 08332\r\n" + crlf, {false, 0, 8332}},
      {"no value: a CR before its CR LF", first + "08332\r\r\n" + crlf, {false, 0, 8332}},
      {"no value: an empty first line", "\r\n" + crlf, {false, 0, 8332}},
      {"an empty input", "", {false, 0, 0}},
      {"a Ctrl-Z alone", "\x1a" + first + "00000\r\n", {false, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    for (KeepLineEnd mode : {KeepLineEnd::no, KeepLineEnd::yes, KeepLineEnd::as_read}) {
      for (bool skipped : {false, true}) {
        SCOPED_TRACE(skipped ? "skipped" : "read line by line");
        Sum sum = read_sum(c.bytes, mode, skipped);
        EXPECT_EQ(sum.has_value, c.expected.has_value);
        EXPECT_EQ(sum.value, c.expected.value);
        EXPECT_EQ(sum.contents, c.expected.contents);
      }
    }
    for (std::size_t slice : {1, 2, 3, 7, 64, 4096}) {
      SCOPED_TRACE(slice);
      Sum sum = sliced_sum(c.bytes, slice);
      EXPECT_EQ(sum.has_value, c.expected.has_value);
      EXPECT_EQ(sum.value, c.expected.value);
      EXPECT_EQ(sum.contents, c.expected.contents);
    }
    // Parts summed apart, split right after the first line, after a CR of
    // a CR LF, and further in; only a text with a first line end has parts.
    const std::string text = c.bytes.substr(0, c.bytes.find('\x1a'));
    const std::size_t first_end = text.find('\n');
    if (first_end == std::string::npos)
      continue;
    const std::size_t cr = text.find("\r\n", first_end + 1);
    const std::size_t after_cr = cr == std::string::npos ? 2 : cr + 1 - (first_end + 1);
    for (std::size_t split : {std::size_t{0}, std::size_t{1}, after_cr, std::size_t{1000}}) {
      SCOPED_TRACE("appended parts after " + std::to_string(split));
      Sum sum = joined_sum(c.bytes, split);
      EXPECT_EQ(sum.has_value, c.expected.has_value);
      EXPECT_EQ(sum.value, c.expected.value);
      EXPECT_EQ(sum.contents, c.expected.contents);
    }
  }
}

}  // namespace
