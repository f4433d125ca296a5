// VARPO's line loop over an arbitrary nodelist. Every piece read gives
// exactly the reduced line the format makes of it: a comment as it stands,
// any other line as keyword, number, "-", "-", sysop and three empty fields
// with a newline of its own.

#include <cstdint>
#include <string>
#include <vector>

#include "common/text/line_reader.h"
#include "common/text/text_output.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/reference.h"
#include "reducer/reducer.h"

namespace {

// The reduced form of one piece, from a plain split at the commas.
std::string reduced_model(const std::string& piece) {
  if (!piece.empty() && piece[0] == ';')
    return piece;
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (;;) {
    std::size_t comma = piece.find(',', from);
    fields.push_back(
        piece.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos)
      break;
    from = comma + 1;
  }
  fields.resize(5);
  return fields[0] + "," + fields[1] + ",-,-," + fields[4] + ",,,\n";
}

std::string with_crlf(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c == '\n')
      result += '\r';
    result += c;
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::catch_standard_output();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input = fuzz::take_input(data, size);
  nl::LineReader& reader =
      fuzz::memory_reader(input.text, input.control[1], nl::KeepLineEnd::as_read);
  reducer::reduce_nodelist(reader);
  FUZZ_CHECK(!reader.failed());
  std::string out = fuzz::take_standard_output();

  std::string expected;
  for (const std::string& piece : fuzz::line_pieces(input.text))
    expected += reduced_model(piece);
  FUZZ_CHECK(out == with_crlf(expected));
  return 0;
}
