/*
 * Turns nodelist lines into fields and keeps the structural context that gives each entry its full
 * address. split_entry and split_head cut a line into views of the caller's text, so the line must
 * outlive them. kind_of classifies the first field, and ListPosition takes that kind with the
 * number. A caller enters an entry first and then asks for its address or coordinators, since both
 * are built from the state that enter leaves behind.
 */
#include "finder/entry.h"

#include "common/vector/byte_scan.h"

namespace finder {

EntryKind kind_of(std::string_view keyword) {
  if (keyword.empty())
    return EntryKind::node;
  if (keyword == "Zone")
    return EntryKind::zone;
  if (keyword == "Region")
    return EntryKind::region;
  if (keyword == "Host")
    return EntryKind::host;
  if (keyword == "Hub")
    return EntryKind::hub;
  if (keyword == "Pvt")
    return EntryKind::pvt;
  if (keyword == "Hold")
    return EntryKind::hold;
  if (keyword == "Down")
    return EntryKind::down;
  return EntryKind::other;
}

EntryFields split_entry(std::string_view line) {
  EntryFields fields;
  fields.line = line;
  const char* start = line.data();
  const char* end = start + line.size();
  const char* commas[7];
  // The search stops at seven commas, so commas inside the flags are left for FlagCursor. With
  // three commas found, fields 0 to 3 exist, field 3 runs to the line's end, and fields 4 to 6
  // come back empty.
  std::size_t found = nl::byte_scan::find_commas(start, end, commas, 7);
  auto field = [&](std::size_t i) -> std::string_view {
    if (i > found)
      return {};
    const char* from = i == 0 ? start : commas[i - 1] + 1;
    const char* to = i < found ? commas[i] : end;
    return std::string_view(from, static_cast<std::size_t>(to - from));
  };
  fields.keyword = field(0);
  fields.number = field(1);
  fields.name = field(2);
  fields.place = field(3);
  fields.sysop = field(4);
  fields.phone = field(5);
  fields.speed = field(6);
  fields.has_flags = found == 7;
  if (fields.has_flags)
    fields.flags = std::string_view(commas[6] + 1, static_cast<std::size_t>(end - commas[6] - 1));
  return fields;
}

EntryHead split_head(std::string_view line) {
  std::size_t comma = line.find(',');
  if (comma == std::string_view::npos)
    return {line, {}};
  std::string_view rest = line.substr(comma + 1);
  return {line.substr(0, comma), rest.substr(0, rest.find(','))};
}

bool FlagCursor::next(std::string_view* flag) {
  if (!more_)
    return false;
  // "CM,IBN" gives "CM", then "IBN", then false. A comma at the end gives one last empty flag,
  // which is why more_ is kept apart from whether rest_ is empty.
  std::size_t comma = rest_.find(',');
  *flag = rest_.substr(0, comma);
  more_ = comma != std::string_view::npos;
  rest_ = more_ ? rest_.substr(comma + 1) : std::string_view();
  return true;
}

ListPosition::ListPosition(std::size_t longest) {
  zone_.reserve(longest);
  region_.reserve(longest);
  net_.reserve(longest);
  hub_.reserve(longest);
}

void ListPosition::enter(EntryKind kind, std::string_view number) {
  switch (kind) {
  case EntryKind::zone:
    zone_.assign(number);
    // A zone's own number also serves as its net until a Region or Host line replaces it, so Zone
    // 2 itself is 2:2/0.
    net_.assign(number);
    has_zone_ = has_net_ = true;
    has_region_ = has_hub_ = under_host_ = false;
    break;
  case EntryKind::region:
    region_.assign(number);
    net_.assign(number);
    has_region_ = has_net_ = true;
    has_hub_ = under_host_ = false;
    break;
  case EntryKind::host:
    net_.assign(number);
    has_net_ = under_host_ = true;
    has_hub_ = false;
    break;
  case EntryKind::hub:
    hub_.assign(number);
    has_hub_ = true;
    break;
  default: break;
  }
}

std::string_view ListPosition::node_of(EntryKind kind, std::string_view number) {
  return kind == EntryKind::zone || kind == EntryKind::region || kind == EntryKind::host ? "0"
                                                                                         : number;
}

void ListPosition::address_of(EntryKind kind, std::string_view number, std::string* out) const {
  out->assign(zone());
  *out += ':';
  *out += net();
  *out += '/';
  *out += node_of(kind, number);
}

std::size_t ListPosition::coordinators(EntryKind kind, Coordinator* chain) const {
  std::size_t count = 0;
  auto add = [&](std::string_view keyword, std::string_view net, std::string_view node) {
    chain[count].keyword = keyword;
    std::string& address = chain[count].address;
    address.assign(zone());
    address += ':';
    address += net;
    address += '/';
    address += node;
    ++count;
  };
  // The entry's own kind is left out because enter has already stored the entry itself. A node 7
  // below Zone 2, Region 20, Host 201 and Hub 100 gets 2:201/100, 2:201/0, 2:20/0 and 2:2/0. The
  // region and zone use their own numbers as the net, not the current one.
  if (has_hub_ && kind != EntryKind::hub)
    add("Hub", net(), hub_);
  if (under_host_ && kind != EntryKind::host)
    add("Host", net(), "0");
  if (has_region_ && kind != EntryKind::region)
    add("Region", region_, "0");
  if (has_zone_ && kind != EntryKind::zone)
    add("Zone", zone_, "0");
  return count;
}

}  // namespace finder
