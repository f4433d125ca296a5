// The DOS text reader and the field splitter on arbitrary bytes. The pieces
// a reader brings must give back the text as read (CR before LF dropped,
// nothing from the first Ctrl-Z on), cut where the line model cuts, and the
// fields of a piece must give back the piece. Every other piece comes with
// the run behind it, whose lines must be the pieces that would have come one
// by one.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/text/line_reader.h"
#include "common/text/next_field.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/reference.h"

namespace {

// Walks `piece` field by field into `field`, whose storage on the heap is
// exactly its capacity (so a write past it is caught), and checks each field
// against a plain split at the commas.
void check_fields(std::string_view piece, nl::FieldBuffer field) {
  std::size_t capacity = field.capacity;
  const char* position = piece.data();
  const char* end = piece.data() + piece.size();
  std::size_t from = 0;
  for (;;) {
    std::size_t comma = piece.find(',', from);
    std::string_view whole = piece.substr(from, comma == piece.npos ? piece.npos : comma - from);
    const char* next = nl::next_field(&field, position, end, ',');
    FUZZ_CHECK(field.view() == whole.substr(0, capacity));
    FUZZ_CHECK(nl::next_field(nullptr, position, end, ',') == next);
    if (comma == piece.npos) {
      FUZZ_CHECK(next == end);
      // Past the end every request gives an empty field and stays there.
      FUZZ_CHECK(nl::next_field(&field, next, end, ',') == end && field.length == 0);
      return;
    }
    FUZZ_CHECK(next == piece.data() + comma + 1);
    position = next;
    from = comma + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input = fuzz::take_input(data, size);
  bool keep = input.control[0] & 1;
  // Every other run that keeps the line end reads as_read.
  bool as_read = keep && (input.control[0] & 2);
  std::size_t capacity = input.control[0] >> 2;
  unsigned char chunk = input.control[1];

  nl::LineReader& reader = fuzz::memory_reader(input.text, chunk,
                                               as_read ? nl::KeepLineEnd::as_read
                                               : keep  ? nl::KeepLineEnd::yes
                                                       : nl::KeepLineEnd::no);
  std::unique_ptr<char[]> storage(new char[capacity == 0 ? 1 : capacity]);
  nl::FieldBuffer field{storage.get(), capacity};
  std::vector<std::string> lines;
  std::string joined;
  std::string raw;
  std::string_view piece;
  const nl::ByteSet stops(";ZRH");
  for (bool take = false;; take = !take) {
    nl::LineRun run;
    if (!(take ? reader.next_run(&run, stops) : reader.next(&run.first)))
      break;
    piece = run.first;
    check_fields(piece, field);
    if (!as_read) {
      lines.emplace_back(piece);
      joined += piece;
    } else {
      raw += piece;
      // The dropped CR is given back: the piece is the yes piece plus it.
      if (piece.ends_with("\r\n"))
        lines.push_back(std::string(piece.substr(0, piece.size() - 2)) + "\n");
      else
        lines.emplace_back(piece);
      joined += lines.back();
    }
    std::string_view taken = run.rest;
    FUZZ_CHECK(as_read || taken.empty());
    FUZZ_CHECK(taken.empty() || taken.data() == piece.data() + piece.size());
    FUZZ_CHECK(run.rest_lines ==
               static_cast<std::size_t>(std::count(taken.begin(), taken.end(), '\n')));
    raw += taken;
    while (!taken.empty()) {
      std::size_t lf = taken.find('\n');
      FUZZ_CHECK(lf != taken.npos && lf > 0 && taken[lf - 1] == '\r');
      FUZZ_CHECK(!stops.has(taken[0]));
      lines.push_back(std::string(taken.substr(0, lf - 1)) + "\n");
      joined += lines.back();
      taken.remove_prefix(lf + 1);
    }
  }
  FUZZ_CHECK(!reader.failed());
  // Once at the end, the reader stays there.
  FUZZ_CHECK(!reader.next(&piece));
  if (as_read)
    FUZZ_CHECK(raw == input.text.substr(0, input.text.find('\x1a')));
  if (keep) {
    FUZZ_CHECK(joined == fuzz::as_read(input.text));
    FUZZ_CHECK(lines == fuzz::line_pieces(input.text));
  } else {
    FUZZ_CHECK(lines == fuzz::whole_lines(input.text));
  }
  return 0;
}
