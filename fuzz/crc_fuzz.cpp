// The nodelist's check value on arbitrary bytes, read in chunks as from a
// pipe: the sum must be that of a plain model (the text up to a Ctrl-Z, the
// first line left out, every LF without a CR before it widened to CR LF,
// summed a bit at a time), and the value that of a plain parse of the first
// line. The fast ways of summing must agree with the portable one.

#include <cstdint>
#include <string>

#include "common/nodelist/crc16.h"
#include "common/nodelist/nodelist_crc.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/reference.h"

namespace {

std::uint16_t bitwise_crc(std::string_view bytes, std::uint16_t crc) {
  for (char c : bytes) {
    crc = static_cast<std::uint16_t>(crc ^ (static_cast<unsigned char>(c) << 8));
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>((crc << 1) ^ ((crc & 0x8000) ? 0x1021 : 0));
  }
  return crc;
}

// " : " and one to five digits at the end of the line, at most 65535.
bool line_value(std::string_view line, std::uint16_t* value) {
  std::size_t digits = 0;
  while (digits < line.size() && line[line.size() - 1 - digits] >= '0' &&
         line[line.size() - 1 - digits] <= '9')
    ++digits;
  if (digits == 0 || digits > 5 || line.size() < digits + 3 ||
      line.substr(line.size() - digits - 3, 3) != " : ")
    return false;
  unsigned long number = std::stoul(std::string(line.substr(line.size() - digits)));
  if (number > 0xFFFF)
    return false;
  *value = static_cast<std::uint16_t>(number);
  return true;
}

void check_ways(std::string_view text, std::uint16_t crc, bool after_cr) {
  nl::CrlfSpan portable = nl::crc16_crlf_portable(crc, text.data(), text.size(), after_cr);
  if (nl::CrlfFunction fast = nl::crc16_crlf_fast()) {
    nl::CrlfSpan span = fast(crc, text.data(), text.size(), after_cr);
    FUZZ_CHECK(span.crc == portable.crc && span.taken == portable.taken);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input = fuzz::take_input(data, size);
  nl::KeepLineEnd mode = input.control[0] % 3 == 0   ? nl::KeepLineEnd::no
                         : input.control[0] % 3 == 1 ? nl::KeepLineEnd::yes
                                                     : nl::KeepLineEnd::as_read;
  nl::LineReader& reader = fuzz::memory_reader(input.text, input.control[1], mode);
  static nl::NodelistCrc crc;
  crc = nl::NodelistCrc();
  reader.sum_into(&crc);
  std::string_view line;
  if (input.control[0] & 0x80) {
    reader.next(&line);
    reader.skip_rest();
  }
  while (reader.next(&line)) {
  }
  reader.sum_into(nullptr);

  std::string_view text(input.text);
  text = text.substr(0, text.find('\x1a'));
  std::size_t lf = text.find('\n');
  std::string_view first = text.substr(0, lf);
  if (lf != text.npos && first.ends_with('\r'))
    first.remove_suffix(1);
  std::string body;
  if (lf != text.npos) {
    for (std::size_t i = lf + 1; i < text.size(); ++i) {
      if (text[i] == '\n' && text[i - 1] != '\r')
        body += '\r';
      body += text[i];
    }
  }
  std::uint16_t value = 0;
  bool has_value = !text.empty() && line_value(first, &value);
  FUZZ_CHECK(crc.has_value() == has_value);
  FUZZ_CHECK(crc.first_line_value() == value);
  FUZZ_CHECK(crc.contents() == bitwise_crc(body, 0));

  check_ways(text, static_cast<std::uint16_t>(input.control[1] * 257), input.control[0] & 1);
  return 0;
}
