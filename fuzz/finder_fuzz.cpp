// TROVO's argument reading and pass over arbitrary terms and an arbitrary
// nodelist. The pass must find exactly the entries that a plain model finds
// (every line split whole at its commas, the address kept by the Zone,
// Region and Host lines), in list order, with the same lines passed over as
// too long and the same verdict for each address pattern; plain output must
// be the model's byte for byte, each -Json line valid JSON of the same
// address, and -Full a block for each entry.
//
// The text holds the arguments (their length is the first control byte,
// NUL between two), then the nodelist.

#include <cstdint>
#include <string>
#include <vector>

#include "common/text/line_reader.h"
#include "finder/lookup_pass.h"
#include "finder/query.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/reference.h"
#include "tests/support/json_value.h"

namespace {

using finder::AddressPattern;
using finder::Query;

// Uses the byte rule of the query's own terms, so "New_York" and "new york" both become "new
// york".
std::string folded_text(std::string_view text) {
  std::string f(text);
  for (char& c : f)
    c = finder::folded(c);
  return f;
}

// Folding an already folded term changes nothing, so either form may be passed. An empty text is
// found in every field, the empty one included.
bool contains_folded(std::string_view field, std::string_view text) {
  return folded_text(field).find(folded_text(text)) != std::string::npos;
}

// Unlike folded_text, this keeps an underscore and a blank apart; only ASCII capitals are
// levelled, by adding 32 ('A' 65 to 'a' 97).
bool same_case_blind(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i]))
      return false;
  }
  return true;
}

// A line with n commas gives n + 1 fields, empty ones kept: "a,,b" gives "a", "" and "b", and an
// empty line gives one empty field. Callers can therefore rely on a first field.
std::vector<std::string> split_all(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (;;) {
    std::size_t comma = line.find(',', from);
    fields.push_back(
        line.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos)
      return fields;
    from = comma + 1;
  }
}

// The model's side of each comparison the target makes. `patterns` runs parallel to the query's
// patterns, index for index, and `plain` is filled whatever output form was asked for.
struct ModelResult {
  std::vector<std::string> addresses;
  std::string plain;
  std::vector<std::uint64_t> long_lines;
  std::vector<finder::PatternResult> patterns;
};

// What the pass should find, one whole line at a time.
ModelResult model(const Query& query, std::string_view nodelist) {
  ModelResult result;
  result.patterns.resize(query.patterns.size());
  // The "?" is only for printing. The two flags tell whether a header has set the part, so that a
  // "?" is not matched as if it were a real number.
  std::string zone = "?", net = "?";
  bool has_zone = false, has_net = false;
  const std::string read = fuzz::as_read(nodelist);
  bool exact_only = query.exact_addresses_only();
  std::size_t listed = 0;
  std::uint64_t number = 0;
  // After a last line without a newline `at` ends one past the size, which stops the loop; a
  // newline at the very end adds no empty line.
  for (std::size_t at = 0; at < read.size();) {
    std::size_t lf = read.find('\n', at);
    std::size_t stop = lf == std::string::npos ? read.size() : lf;
    const std::string line = read.substr(at, stop - at);
    at = stop + 1;
    // Counted before any line is skipped, so comments and empty lines have numbers too and the
    // first line is 1.
    ++number;
    bool too_long = line.size() > finder::longest_entry;
    if (too_long) {
      result.long_lines.push_back(number);
      // No entry, but a header whose keyword and number stand in the first
      // 1023 characters still places the lines below it.
      const std::string first = line.substr(0, 1023);
      // The second comma proves that the number field is complete and was not cut off at the
      // 1023rd character.
      const std::size_t comma = first.find(',');
      if (comma == std::string::npos || first.find(',', comma + 1) == std::string::npos)
        continue;
    }
    if (line.empty() || line[0] == ';')
      continue;
    std::vector<std::string> f = split_all(line);
    // Short lines are padded with empty fields, so the fixed indexes below stay within the vector.
    f.resize(std::max<std::size_t>(f.size(), 8));
    const std::string& keyword = f[0];
    std::string node = f[1];
    bool header = false;
    // A Zone line sets the net as well: "Zone,2" is 2:2/0, and a following "Host,280" makes the
    // address 2:280/0. The old net must not outlive its zone.
    if (keyword == "Zone") {
      zone = net = f[1];
      has_zone = has_net = true;
    }
    if (keyword == "Region" || keyword == "Host") {
      net = f[1];
      has_net = true;
    }
    if (keyword == "Zone" || keyword == "Region" || keyword == "Host") {
      node = "0";
      header = true;
    }
    // This must come after the header handling: a long header still moves the address but is
    // neither matched nor marked as listed.
    if (too_long)
      continue;
    // A "*" matches even before any header has set the part; a written number needs a part that is
    // set and the same text.
    auto part = [](std::string_view p, bool set, const std::string& value) {
      return p == "*" || (set && p == value);
    };
    bool address_found = query.patterns.empty();
    for (std::size_t i = 0; i < query.patterns.size(); ++i) {
      const AddressPattern& p = query.patterns[i];
      // Noted whether or not the node turns up, so a missing node can be told from a missing net.
      if (p.exact && header && has_zone && zone == p.zone && net == p.net)
        result.patterns[i].net_listed = true;
      // An exact pattern is used up by the first entry at its address. A second line with that
      // address is found only if another pattern matches it.
      if (!(p.exact && result.patterns[i].listed) && part(p.zone, has_zone, zone) &&
          part(p.net, has_net, net) && (p.node == "*" || p.node == node))
        address_found = true;
    }
    if (!address_found)
      continue;
    bool found = true;
    for (const finder::TextTerm& t : query.texts) {
      switch (t.field) {
      case finder::TextField::name: found = found && contains_folded(f[2], t.folded); break;
      case finder::TextField::place: found = found && contains_folded(f[3], t.folded); break;
      case finder::TextField::sysop: found = found && contains_folded(f[4], t.folded); break;
      case finder::TextField::phone: found = found && contains_folded(f[5], t.folded); break;
      case finder::TextField::any_of_name_place_sysop:
        found = found && (contains_folded(f[2], t.folded) || contains_folded(f[3], t.folded) ||
                          contains_folded(f[4], t.folded));
        break;
      }
    }
    // Split again without the padding, since a padded eighth field would count as an empty flag
    // the line does not have.
    std::vector<std::string> all = split_all(line);
    for (const finder::FlagTerm& t : query.flags) {
      bool any = false;
      for (std::size_t i = 7; i < all.size(); ++i) {
        std::string_view flag = all[i];
        // For "IBN:24554" a name term is compared with "IBN" and a whole-flag term with all of it;
        // a flag without ":" is compared whole in both cases.
        any = any || same_case_blind(t.whole_flag ? flag : flag.substr(0, flag.find(':')), t.text);
      }
      found = found && any;
    }
    // Indexed by the enumerator's value, so the order must follow KeywordTerm; the last word is
    // empty because `node` means an empty first field.
    static const char* const words[] = {"Zone", "Region", "Host", "Hub", "Pvt", "Hold", "Down", ""};
    for (finder::KeywordTerm k : query.keywords)
      found = found && keyword == words[static_cast<int>(k)];
    // Runs even when the other terms rejected the entry: `listed` says the address exists,
    // `written` whether its entry also passed. Two equal patterns are both marked by one entry, so
    // `listed` can still reach the pattern count.
    for (std::size_t i = 0; i < query.patterns.size(); ++i) {
      const AddressPattern& p = query.patterns[i];
      if (p.exact && !result.patterns[i].listed && part(p.zone, has_zone, zone) &&
          part(p.net, has_net, net) && p.node == node) {
        result.patterns[i].listed = true;
        result.patterns[i].written = found;
        ++listed;
      }
    }
    if (found) {
      std::string address = (has_zone ? zone : "?") + ":" + (has_net ? net : "?") + "/" + node;
      result.addresses.push_back(address);
      result.plain += address + " " + line + "\r\n";
    }
    // The stop affects more than the entries: long lines after this point are not recorded, and
    // the pass must agree.
    if (exact_only && listed == query.patterns.size())
      break;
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
  std::string_view text = input.text;
  std::string_view argument_text = text.substr(0, input.control[0]);
  text.remove_prefix(argument_text.size());
  const std::string nodelist(text);

  std::vector<std::string> arguments{"TROVO"};
  // The "<=" lets an empty text give one empty argument and a trailing NUL an empty last one; "a",
  // NUL, "b" gives two.
  for (std::size_t from = 0; from <= argument_text.size();) {
    std::size_t nul = argument_text.find('\0', from);
    if (nul == std::string_view::npos)
      nul = argument_text.size();
    arguments.emplace_back(argument_text.substr(from, nul - from));
    from = nul + 1;
  }
  // Pointers are taken only once `arguments` is complete, as growing the vector could move the
  // strings. The query's views point into them too, so they must outlive the pass and the model.
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  const finder::ArgumentsRead read =
      finder::read_arguments(static_cast<int>(arguments.size()), argv.data());
  // A bad command line ends the run through the usage text, which the
  // tests of the real program cover.
  if (read.result != finder::ArgumentsResult::taken)
    return 0;

  finder::LookupPass pass(read.query, read.form);
  nl::LineReader& reader =
      fuzz::memory_reader(nodelist, input.control[1], nl::KeepLineEnd::as_read);
  std::vector<std::uint64_t> long_lines;
  // The pass returns at each overlong line and is called again to go on, until it stops for
  // another reason.
  while (pass.find_entries(reader) == finder::PassStop::long_line)
    long_lines.push_back(pass.long_line_number());
  FUZZ_CHECK(!reader.failed());
  const std::string out = fuzz::take_standard_output();

  const ModelResult expected = model(read.query, nodelist);
  FUZZ_CHECK(pass.entries_written() == expected.addresses.size());
  FUZZ_CHECK(long_lines == expected.long_lines);
  for (std::size_t i = 0; i < read.query.patterns.size(); ++i) {
    const finder::PatternResult& got = pass.pattern_result(i);
    const finder::PatternResult& want = expected.patterns[i];
    FUZZ_CHECK(got.listed == want.listed && got.written == want.written);
    // The net verdict is compared only for addresses that were not listed.
    if (!want.listed)
      FUZZ_CHECK(got.net_listed == want.net_listed);
  }
  switch (read.form) {
  case finder::OutputForm::plain: FUZZ_CHECK(out == expected.plain); break;
  case finder::OutputForm::json: {
    std::size_t n = 0;
    // Each line is taken up to its CR LF and must match the model's entry at the same position;
    // the count after the loop catches missing entries.
    for (std::size_t at = 0, end; (end = out.find("\r\n", at)) != std::string::npos; at = end + 2) {
      auto value = testing_support::parse_json(out.substr(at, end - at));
      FUZZ_CHECK(value.has_value());
      FUZZ_CHECK(n < expected.addresses.size() &&
                 (*value)["address"].text == expected.addresses[n]);
      ++n;
    }
    FUZZ_CHECK(n == expected.addresses.size());
    // Bytes of 0x80 and above in the nodelist must not reach the JSON output raw.
    for (char c : out)
      FUZZ_CHECK(static_cast<unsigned char>(c) < 0x80);
    break;
  }
  case finder::OutputForm::full: {
    // Blocks stand apart by an empty line, which no block holds; each
    // begins with its address.
    std::vector<std::string> heads;
    // The four bytes skipped are the block's own line end and the empty line. Comparing the heads
    // as a whole checks addresses, order and count together.
    for (std::size_t at = 0; at < out.size();) {
      std::size_t end = out.find("\r\n\r\n", at);
      std::string block = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
      heads.push_back(block.substr(0, block.find("\r\n")));
      at = end == std::string::npos ? out.size() : end + 4;
    }
    FUZZ_CHECK(heads == expected.addresses);
    break;
  }
  }
  return 0;
}
