#include "finder/lookup_pass.h"

#include <cstring>

#include "finder/output.h"

namespace finder {

namespace {

// The lines that can move the position (Zone, Region, Host, Hub) come one
// by one; the plain entries behind one come in runs, which the pass can
// pass over whole when none of them can be found.
constexpr nl::ByteSet looked_at{"ZRH"};

std::string_view without_line_end(std::string_view piece) {
  if (piece.ends_with('\n'))
    piece.remove_suffix(piece.ends_with("\r\n") ? 2 : 1);
  return piece;
}

// How often a byte stands in a nodelist, roughly: a prefilter on a rare
// one lets more runs be passed over.
int rarity(char c) {
  static constexpr std::string_view letters = "etaoinshrdlcumwfgypbvkjxqz";
  char small = folded(c);
  std::size_t at = letters.find(small);
  if (at != std::string_view::npos)
    return static_cast<int>(at) + 1;
  if (small == ' ' || small == ',' || (small >= '0' && small <= '9'))
    return 0;
  return 12;
}

// Picks the rarest byte of `text` as the anchor if it beats the one held;
// `blank_is_underscore` for text terms, where the two count the same.
void consider_anchor(std::string_view text, bool blank_is_underscore, int* best,
                     unsigned char* anchor) {
  for (char c : text) {
    int r = rarity(c);
    if (r <= *best)
      continue;
    *best = r;
    char small = folded(c);
    if (small >= 'a' && small <= 'z') {
      anchor[0] = static_cast<unsigned char>(small);
      anchor[1] = static_cast<unsigned char>(small - 'a' + 'A');
    } else if (blank_is_underscore && small == ' ') {
      anchor[0] = ' ';
      anchor[1] = '_';
    } else {
      anchor[0] = anchor[1] = static_cast<unsigned char>(c);
    }
  }
}

bool is_header(EntryKind kind) {
  return kind == EntryKind::zone || kind == EntryKind::region || kind == EntryKind::host;
}

// Whether a pattern's part (digits or "*") names `value`; a part not yet
// set by the list is matched by "*" alone.
bool part_matches(std::string_view part, bool is_set, std::string_view value) {
  return part == "*" || (is_set && part == value);
}

bool keyword_matches(KeywordTerm term, EntryKind kind) {
  switch (term) {
  case KeywordTerm::zone: return kind == EntryKind::zone;
  case KeywordTerm::region: return kind == EntryKind::region;
  case KeywordTerm::host: return kind == EntryKind::host;
  case KeywordTerm::hub: return kind == EntryKind::hub;
  case KeywordTerm::pvt: return kind == EntryKind::pvt;
  case KeywordTerm::hold: return kind == EntryKind::hold;
  case KeywordTerm::down: return kind == EntryKind::down;
  case KeywordTerm::node: return kind == EntryKind::node;
  }
  return false;
}

bool flag_matches(const FlagTerm& term, const EntryFields& fields) {
  FlagCursor flags(fields.flags, fields.has_flags);
  std::string_view flag;
  while (flags.next(&flag)) {
    std::string_view compared = term.whole_flag ? flag : flag.substr(0, flag.find(':'));
    if (same_ignoring_case(compared, term.text))
      return true;
  }
  return false;
}

bool text_matches(const TextTerm& term, const EntryFields& fields) {
  switch (term.field) {
  case TextField::name: return field_holds(fields.name, term.folded);
  case TextField::place: return field_holds(fields.place, term.folded);
  case TextField::sysop: return field_holds(fields.sysop, term.folded);
  case TextField::phone: return field_holds(fields.phone, term.folded);
  case TextField::any_of_name_place_sysop: break;
  }
  return field_holds(fields.name, term.folded) || field_holds(fields.place, term.folded) ||
         field_holds(fields.sysop, term.folded);
}

}  // namespace

LookupPass::LookupPass(const Query& query, OutputForm form)
    : query_(query), form_(form), stop_early_(query.exact_addresses_only()),
      results_(query.patterns.size()), position_(longest_entry),
      line_(new char[longest_entry + nl::line_capacity]) {
  address_.reserve(3 * longest_entry + 3);
  for (Coordinator& coordinator : chain_)
    coordinator.address.reserve(3 * longest_entry + 3);
  int best = 0;
  for (const TextTerm& term : query.texts)
    consider_anchor(term.folded, true, &best, anchor_);
  for (const FlagTerm& term : query.flags)
    consider_anchor(term.text, false, &best, anchor_);
  has_anchor_ = best > 0;
}

bool LookupPass::pattern_matches(const AddressPattern& pattern, std::string_view node) const {
  return part_matches(pattern.zone, position_.has_zone(), position_.zone()) &&
         part_matches(pattern.net, position_.has_net(), position_.net()) &&
         (pattern.node == "*" || pattern.node == node);
}

bool LookupPass::terms_match(const EntryFields& fields, EntryKind kind) const {
  for (const TextTerm& term : query_.texts)
    if (!text_matches(term, fields))
      return false;
  for (const FlagTerm& term : query_.flags)
    if (!flag_matches(term, fields))
      return false;
  for (KeywordTerm term : query_.keywords)
    if (!keyword_matches(term, kind))
      return false;
  return true;
}

void LookupPass::write_found(const EntryFields& fields, EntryKind kind) {
  position_.address_of(kind, fields.number, &address_);
  std::size_t chain = form_ == OutputForm::plain ? 0 : position_.coordinators(kind, chain_);
  write_entry({fields, address_, chain_, chain}, form_, written_ == 0);
  ++written_;
}

void LookupPass::take_line(std::string_view line) {
  // Comment lines and empty lines are no entries.
  if (line.empty() || line[0] == ';')
    return;
  const EntryFields fields = split_entry(line);
  const EntryKind kind = kind_of(fields.keyword);
  position_.enter(kind, fields.number);
  const std::string_view node = ListPosition::node_of(kind, fields.number);
  bool address_found = query_.patterns.empty();
  for (std::size_t i = 0; i < query_.patterns.size(); ++i) {
    const AddressPattern& pattern = query_.patterns[i];
    PatternResult& result = results_[i];
    if (pattern.exact && is_header(kind) && position_.has_zone() &&
        position_.zone() == pattern.zone && position_.net() == pattern.net)
      result.net_listed = true;
    // An exact pattern names the first entry of its address alone.
    if (!(pattern.exact && result.listed) && pattern_matches(pattern, node))
      address_found = true;
  }
  if (!address_found)
    return;
  const bool found = terms_match(fields, kind);
  for (std::size_t i = 0; i < query_.patterns.size(); ++i) {
    const AddressPattern& pattern = query_.patterns[i];
    PatternResult& result = results_[i];
    if (pattern.exact && !result.listed && pattern_matches(pattern, node)) {
      result.listed = true;
      result.written = found;
      ++listed_;
    }
  }
  if (found)
    write_found(fields, kind);
}

bool LookupPass::run_may_match(std::string_view run, std::uint64_t* lines) const {
  bool address_possible = query_.patterns.empty();
  for (std::size_t i = 0; i < query_.patterns.size() && !address_possible; ++i) {
    const AddressPattern& pattern = query_.patterns[i];
    address_possible = !(pattern.exact && results_[i].listed) &&
                       part_matches(pattern.zone, position_.has_zone(), position_.zone()) &&
                       part_matches(pattern.net, position_.has_net(), position_.net());
  }
  // One plain loop over the bytes, which the compiler turns into vector
  // code: the line ends counted, and the anchor looked for.
  std::uint64_t count = 0;
  unsigned hit = has_anchor_ ? 0 : 1;
  const unsigned char a = anchor_[0], b = anchor_[1];
  if (address_possible && has_anchor_) {
    for (char c : run) {
      auto u = static_cast<unsigned char>(c);
      count += u == '\n';
      hit |= static_cast<unsigned>(u == a) | static_cast<unsigned>(u == b);
    }
  } else {
    for (char c : run)
      count += c == '\n';
  }
  *lines = count;
  return address_possible && hit != 0;
}

bool LookupPass::take_run(std::string_view run) {
  std::uint64_t lines = 0;
  if (!run_may_match(run, &lines)) {
    line_number_ += lines;
    return true;
  }
  while (!run.empty()) {
    std::size_t lf = run.find('\n');
    ++line_number_;
    take_line(run.substr(0, lf - 1));
    run.remove_prefix(lf + 1);
    if (all_found()) {
      pending_ = {};
      return false;
    }
  }
  return true;
}

bool LookupPass::assemble_line(nl::LineReader& reader, std::string_view piece,
                               std::string_view* rest, std::string_view* line) {
  char* buffer = line_.get();
  std::size_t size = 0;
  bool whole = true;
  auto add = [&](std::string_view part) {
    // Room is kept for a CR LF beyond the longest line, cut off below.
    if (!whole || size + part.size() > longest_entry + 2) {
      whole = false;
      return;
    }
    std::memcpy(buffer + size, part.data(), part.size());
    size += part.size();
  };
  add(piece);
  if (!rest->empty()) {
    // The run behind a piece without line end begins with the rest of its
    // line.
    std::size_t lf = rest->find('\n');
    add(rest->substr(0, lf + 1));
    rest->remove_prefix(lf + 1);
  } else {
    while (reader.next(&piece)) {
      add(piece);
      if (piece.ends_with('\n'))
        break;
    }
  }
  *line = without_line_end(std::string_view(buffer, size));
  return whole && line->size() <= longest_entry;
}

PassStop LookupPass::find_entries(nl::LineReader& reader) {
  if (!take_run(pending_))
    return PassStop::all_found;
  pending_ = {};
  if (all_found())
    return PassStop::all_found;
  nl::LineRun run;
  while (reader.next_run(&run, looked_at)) {
    ++line_number_;
    std::string_view rest = run.rest;
    if (run.first.ends_with('\n')) {
      take_line(without_line_end(run.first));
    } else {
      std::string_view line;
      if (!assemble_line(reader, run.first, &rest, &line)) {
        long_line_number_ = line_number_;
        pending_ = rest;
        return PassStop::long_line;
      }
      take_line(line);
    }
    if (all_found())
      return PassStop::all_found;
    if (!take_run(rest))
      return PassStop::all_found;
  }
  return PassStop::end_of_input;
}

}  // namespace finder
