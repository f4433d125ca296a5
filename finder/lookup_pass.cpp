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

// How a byte of a required text is looked for: a letter in either case.
nl::byte_scan::FoldedByte anchor_byte(char c) {
  char small = folded(c);
  bool letter = small >= 'a' && small <= 'z';
  return {static_cast<unsigned char>(letter ? 0x20 : 0),
          static_cast<unsigned char>(letter ? small : c)};
}

// Takes the rarest byte of `text` and a neighbour as the anchor when they
// beat the one held. A blank is no neighbour: in a text term it stands for
// an underscore too.
void consider_anchor(std::string_view text, int* best, Anchor* anchor) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    int r = rarity(text[i]);
    if (r <= *best)
      continue;
    *best = r;
    std::size_t next = i;
    if (i + 1 < text.size() && text[i + 1] != ' ' && text[i + 1] != '_')
      next = i + 1;
    else if (i > 0 && text[i - 1] != ' ' && text[i - 1] != '_')
      next = i - 1;
    const std::size_t lead = next < i ? next : i;
    anchor->first = anchor_byte(text[lead]);
    anchor->second = anchor_byte(text[lead == i ? next : i]);
    anchor->distance = next < i ? i - next : next - i;
    anchor->text = text;
    anchor->at = lead;
  }
}

// Whether the text of the anchor stands in `text` with its first anchor
// byte at `at`, by the rules of text terms (a superset of those of flags).
bool text_at(std::string_view text, std::size_t at, const Anchor& anchor) {
  if (at < anchor.at || at - anchor.at + anchor.text.size() > text.size())
    return false;
  const std::size_t start = at - anchor.at;
  for (std::size_t j = 0; j < anchor.text.size(); ++j)
    if (folded(text[start + j]) != folded(anchor.text[j]))
      return false;
  return true;
}

// Whether the anchor's text stands anywhere in `run`: each place its two
// bytes stand is compared whole.
bool holds_anchor(std::string_view run, const Anchor& anchor) {
  for (std::size_t from = 0; from < run.size();) {
    std::size_t at = from + nl::byte_scan::find_pair(run.data() + from, run.size() - from,
                                                     anchor.first, anchor.second, anchor.distance);
    if (at >= run.size())
      return false;
    if (text_at(run, at, anchor))
      return true;
    from = at + 1;
  }
  return false;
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
    consider_anchor(term.folded, &best, &anchor_);
  for (const FlagTerm& term : query.flags)
    consider_anchor(term.text, &best, &anchor_);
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
  // The keyword and number alone first: most lines looked at move the
  // position and are found by nothing.
  const EntryHead head = split_head(line);
  const EntryKind kind = kind_of(head.keyword);
  position_.enter(kind, head.number);
  const std::string_view node = ListPosition::node_of(kind, head.number);
  bool address_found = query_.patterns.empty();
  bool names_exact = false;
  for (std::size_t i = 0; i < query_.patterns.size(); ++i) {
    const AddressPattern& pattern = query_.patterns[i];
    PatternResult& result = results_[i];
    if (pattern.exact && is_header(kind) && position_.has_zone() &&
        position_.zone() == pattern.zone && position_.net() == pattern.net)
      result.net_listed = true;
    // An exact pattern names the first entry of its address alone.
    if (!(pattern.exact && result.listed) && pattern_matches(pattern, node)) {
      address_found = true;
      names_exact = names_exact || pattern.exact;
    }
  }
  // A line without the anchor is not found; unless an exact pattern names
  // it, it need not be looked at further.
  if (!address_found || (!names_exact && has_anchor_ && !holds_anchor(line, anchor_)))
    return;
  const EntryFields fields = split_entry(line);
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

bool LookupPass::run_may_match(std::string_view run) const {
  bool address_possible = query_.patterns.empty();
  // An exact pattern that may name an entry of the run must see it, found
  // or not: it names the first entry of its address alone.
  bool exact_possible = false;
  for (std::size_t i = 0; i < query_.patterns.size() && !exact_possible; ++i) {
    const AddressPattern& pattern = query_.patterns[i];
    bool possible = !(pattern.exact && results_[i].listed) &&
                    part_matches(pattern.zone, position_.has_zone(), position_.zone()) &&
                    part_matches(pattern.net, position_.has_net(), position_.net());
    address_possible = address_possible || possible;
    exact_possible = possible && pattern.exact;
  }
  return address_possible && (exact_possible || !has_anchor_ || holds_anchor(run, anchor_));
}

bool LookupPass::take_run(std::string_view run, std::uint64_t lines) {
  if (!run_may_match(run)) {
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

void LookupPass::take_long_line(std::string_view start) {
  // No entry, but a Zone, Region, Host or Hub line still places the lines
  // below it, when its keyword and number stand whole in its first piece.
  start = start.substr(0, nl::line_capacity);
  const std::size_t comma = start.find(',');
  if (comma == std::string_view::npos || start.find(',', comma + 1) == std::string_view::npos)
    return;
  const EntryHead head = split_head(start);
  position_.enter(kind_of(head.keyword), head.number);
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
  // What an early stop or a long line left of a run: its lines counted
  // anew, which happens once a stop.
  if (!take_run(pending_, nl::byte_scan::count_byte(pending_.data(), pending_.size(), '\n')))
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
        take_long_line(line);
        long_line_number_ = line_number_;
        pending_ = rest;
        return PassStop::long_line;
      }
      take_line(line);
    }
    if (all_found())
      return PassStop::all_found;
    if (!take_run(rest, run.rest_lines))
      return PassStop::all_found;
  }
  return PassStop::end_of_input;
}

}  // namespace finder
