// KRUNE's argument loop and cut over arbitrary arguments, an arbitrary
// selector file and an arbitrary nodelist. What the cut writes must be a
// subsequence of the pieces read, comments never among them, each with its
// line end as written; with no selector at all it writes nothing. It must
// write exactly what the plain model of the cut, one piece at a time, writes
// for the same selectors.
//
// The text holds, one after the other: the arguments (their length is the
// first control byte, NUL between two), one byte with the length of the
// selector file, the selector file, and the nodelist. An argument "@" names
// the selector file.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/frame/frame.h"
#include "common/text/line_reader.h"
#include "cutter/cut_engine.h"
#include "cutter/selectors.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/reference.h"

namespace {

// A piece as the cut writes it: its newline as CR LF.
std::string written(const std::string& piece) {
  if (!piece.empty() && piece.back() == '\n')
    return piece.substr(0, piece.size() - 1) + "\r\n";
  return piece;
}

// The output cut back into the pieces it was written from. A piece holds a
// newline only as its last character, and no written piece begins with one
// (a lone newline is written CR LF), so a written piece ends at the first LF
// within its 1024 bytes; one with no LF there is a 1023-character piece of a
// longer line, or the input's last piece.
std::vector<std::string_view> written_pieces(std::string_view out) {
  std::vector<std::string_view> pieces;
  while (!out.empty()) {
    std::size_t lf = out.substr(0, 1024).find('\n');
    std::size_t size =
        lf != std::string_view::npos ? lf + 1 : std::min<std::size_t>(out.size(), 1023);
    pieces.push_back(out.substr(0, size));
    out.remove_prefix(size);
  }
  return pieces;
}

// True when `out` is the written form of some of `pieces`, in their order,
// none used twice and no comment among them.
bool is_cut_of(const std::string& out, const std::vector<std::string>& pieces) {
  std::vector<std::string_view> cut = written_pieces(out);
  std::size_t matched = 0;
  for (const std::string& piece : pieces) {
    if (matched < cut.size() && piece[0] != ';' && cut[matched] == written(piece))
      ++matched;
  }
  return matched == cut.size();
}

bool is_argument(const std::string& argument) {
  // What the loop refuses ends the run through the usage text; that path is
  // tested on the real program.
  char first = argument.empty() ? '\0' : argument[0];
  return first == '-' || first == '+' || first == '@' || (first >= '0' && first <= '9');
}

// What a run of the program writes: the argument loop, then the cut.
std::string cut(std::vector<std::string> arguments, const std::string& nodelist,
                unsigned char chunk) {
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);

  cutter::selectors.clear();
  cutter::reset_cut();
  nl::quiet = 0;
  FUZZ_CHECK(cutter::read_arguments(static_cast<int>(arguments.size()), argv.data()).result !=
             cutter::ArgumentsResult::bad_argument);
  cutter::prepare_selectors();
  nl::LineReader& reader = fuzz::memory_reader(nodelist, chunk, nl::KeepLineEnd::as_read);
  cutter::cut_nodelist(reader);
  FUZZ_CHECK(!reader.failed());
  return fuzz::take_standard_output();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::catch_standard_output();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input = fuzz::take_input(data, size);
  std::string_view text = input.text;
  std::string_view argument_text = text.substr(0, input.control[0]);
  text.remove_prefix(argument_text.size());
  std::size_t file_size = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
  text.remove_prefix(text.empty() ? 0 : 1);
  std::string_view selector_file = text.substr(0, file_size);
  text.remove_prefix(selector_file.size());
  std::string nodelist(text);

  std::string selector_path = fuzz::memory_file_path(selector_file);
  std::vector<std::string> arguments{"KRUNE"};
  for (std::size_t from = 0; from <= argument_text.size();) {
    std::size_t nul = argument_text.find('\0', from);
    if (nul == std::string_view::npos)
      nul = argument_text.size();
    std::string argument(argument_text.substr(from, nul - from));
    if (argument == "@")
      argument += selector_path;
    if (is_argument(argument))
      arguments.push_back(argument);
    from = nul + 1;
  }
  std::string out = cut(arguments, nodelist, input.control[1]);
  std::vector<fuzz::CutSelector> model_selectors;
  for (const cutter::Selector& selector : cutter::selectors)
    model_selectors.push_back({selector.sign == cutter::Sign::plus ? '+' : '-', selector.key});
  FUZZ_CHECK(out == fuzz::cut(model_selectors, nodelist));
  if (cutter::selectors.empty())
    FUZZ_CHECK(out.empty());
  FUZZ_CHECK(is_cut_of(out, fuzz::line_pieces(nodelist)));
  return 0;
}
