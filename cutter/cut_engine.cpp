#include "cutter/cut_engine.h"

#include <cstring>

#include "common/text/next_field.h"
#include "common/text/text_output.h"

namespace cutter {

namespace {

// The first bytes of the lines that need a look of their own: headers and
// comments. The reader hands every other line ending in CR LF over in runs
// behind the line before it, and a run shares that line's decision.
constexpr nl::ByteSet looked_at{";ZRH"};

bool ends_in_crlf(std::string_view line) { return line.ends_with("\r\n"); }

}  // namespace

void CutPass::SavedLine::save(std::string_view line) {
  std::memcpy(text, line.data(), line.size());
  size = line.size();
}

CutPass::CutPass(const SelectorList& selectors) : several_selectors_(selectors.size() >= 2) {
  last_sign_.reserve(selectors.size());
  for (std::size_t i = 0; i < selectors.size(); ++i) {
    Selector selector = selectors[i];
    last_sign_[std::string(selector.key)] = selector.sign;
  }
  zone_number_.reserve(nl::line_capacity);
  net_number_.reserve(nl::line_capacity);
  current_key_.reserve(2 * nl::line_capacity + 1);
}

// A header piece with its CR LF as a newline alone, as the header logic
// takes it.
std::string_view CutPass::without_cr(std::string_view line) {
  if (!ends_in_crlf(line))
    return line;
  std::memcpy(header_storage_, line.data(), line.size() - 2);
  header_storage_[line.size() - 2] = '\n';
  return std::string_view(header_storage_, line.size() - 1);
}

void CutPass::set_key(bool with_net) {
  current_key_.assign(zone_number_);
  current_key_ += ':';
  if (with_net)
    current_key_ += net_number_;
}

bool CutPass::is_selected() const {
  switch (level_) {
  case Level::zone: return zone_sign_ == Sign::plus;
  case Level::region: return region_sign_ == Sign::plus;
  case Level::host: return host_sign_ == Sign::plus;
  case Level::none: break;
  }
  return false;
}

// The last selector that names the current key decides `sign`; with none,
// it keeps what it inherited.
void CutPass::match_selectors(Sign* sign) const {
  auto found = last_sign_.find(current_key_);
  if (found != last_sign_.end())
    *sign = found->second;
}

// A piece as read (CR LF or newline) that begins with "Z", "R" or "H": a
// Zone, Region or Host line moves the level, sets the signs and applies the
// selectors, and is saved with its line end as a newline.
void CutPass::apply_header(std::string_view piece) {
  nl::FieldBuffer keyword{keyword_storage_, sizeof keyword_storage_};
  const char* rest = nl::next_field(&keyword, piece.data(), piece.data() + piece.size(), ',');
  // Most lines here are Hub and Hold entries, which change nothing. A line
  // end inside the keyword, CR LF or newline, makes it no keyword either way.
  bool zone = keyword.view() == "Zone";
  bool region = keyword.view() == "Region";
  if (!zone && !region && keyword.view() != "Host")
    return;
  // Saved and split as the header logic takes a line: its CR LF as a newline.
  std::string_view line = without_cr(piece);
  nl::FieldBuffer number{number_storage_, sizeof number_storage_};
  nl::next_field(&number, line.data() + (rest - piece.data()), line.data() + line.size(), ',');

  if (zone) {
    zone_line_.save(line);
    region_line_.size = 0;
    zone_number_.assign(number.view());
    net_number_.clear();
    set_key(false);
    zone_printed_ = false;
    level_ = Level::zone;
    zone_sign_ = host_sign_ = Sign::minus;
    match_selectors(&zone_sign_);
    // Until its first Region line the zone stands as its own region: a net
    // right under the Zone line takes the zone's decision.
    region_sign_ = zone_sign_;
  } else if (region) {
    region_line_.save(line);
    net_number_.assign(number.view());
    set_key(true);
    region_printed_ = false;
    level_ = Level::region;
    region_sign_ = zone_sign_;
    host_sign_ = Sign::minus;
    match_selectors(&region_sign_);
  } else {
    net_number_.assign(number.view());
    set_key(true);
    level_ = Level::host;
    host_sign_ = region_sign_;
    match_selectors(&host_sign_);
  }
}

// The Zone and Region lines a selected line stands under, each once, ahead
// of it. A Hub or Hold line counts as a Host line here.
void CutPass::write_saved_lines(char first) {
  if ((first == 'R' || first == 'H') && !zone_printed_) {
    nl::out_write_line(zone_line_.view());
    zone_printed_ = true;
  }
  if (first == 'H' && !region_printed_) {
    nl::out_write_line(region_line_.view());
    region_printed_ = true;
  }
  if (first == 'Z')
    zone_printed_ = true;
  else if (first == 'R')
    region_printed_ = true;
}

void CutPass::cut_nodelist(nl::LineReader& reader) {
  const bool several_selectors = several_selectors_;
  nl::LineRun run;
  while (reader.next_run(&run, looked_at)) {
    std::string_view line = run.first;
    char first = line[0];
    if (first == 'Z' || first == 'R' || first == 'H') {
      bool was_selected = is_selected();
      apply_header(line);
      // With a single selector nothing is selected after its area ends.
      if (!several_selectors && was_selected && !is_selected())
        break;
    }
    if (!is_selected())
      continue;
    // The run behind a line is entries written as read, so a line ending in
    // CR LF and its run go out in one copy.
    if (first == ';') {
      nl::out_write_plain(run.rest);
      continue;
    }
    write_saved_lines(first);
    if (ends_in_crlf(line)) {
      nl::out_write_plain(std::string_view(line.data(), line.size() + run.rest.size()));
    } else {
      nl::out_write_line(line);
      nl::out_write_plain(run.rest);
    }
  }
}

}  // namespace cutter
