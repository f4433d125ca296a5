/*
 * Works out which hosts, ports and protocols an entry's flags, name and phone amount to. The
 * constructor settles one fallback host, and for_each then walks the flags, giving a connection
 * flag its own host or the shared ones. Duplicates are found by walking the earlier flags again
 * instead of storing what was handed out, so nothing is allocated. The hosts are views of the
 * entry's text or of phone_host_, so both the entry and this object must outlive them.
 */
#include "finder/internet.h"

#include "finder/query.h"

namespace finder {

namespace {

struct Protocol {
  const char* flag;
  const char* name;
  unsigned port;
};
// The port applies when a flag names none. INA is absent because it supplies a host but no
// protocol.
constexpr Protocol protocols[] = {
    {"IBN", "binkp", 24554}, {"IFC", "ifcico", 60179}, {"ITN", "telnet", 23},
    {"IVM", "vmodem", 3141}, {"IFT", "ftp", 21},
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool all_digits(std::string_view text) {
  if (text.empty())
    return false;
  for (char c : text)
    if (!is_digit(c))
      return false;
  return true;
}

// Digits as a port: 1 to 65535, else 0.
unsigned port_value(std::string_view digits) {
  // The test inside the loop keeps value small however long the text is: it never passes 655359
  // before being refused. Callers check for digits first. "65536" and "0" both give 0, which they
  // take as unusable.
  unsigned long value = 0;
  for (char c : digits) {
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 65535)
      return 0;
  }
  return static_cast<unsigned>(value);
}

// A number of 0 to 255 written in digits; -1 for anything else.
int byte_value(std::string_view digits) {
  // Leading zeros are accepted and read as decimal, so "010" is 10.
  if (!all_digits(digits))
    return -1;
  int value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    if (value > 255)
      return -1;
  }
  return value;
}

// Splits `text` at `separator` into exactly `count` parts; false otherwise.
bool split_exactly(std::string_view text, char separator, std::string_view* parts,
                   std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = text.find(separator);
    // A separator must be found for every part but the last and must be missing for the last.
    // Splitting "a.b.c" into four fails at the third part, and "a.b.c.d.e" fails at the fourth.
    // Parts may already be filled when the result is false.
    if ((at == std::string_view::npos) != (i + 1 == count))
      return false;
    parts[i] = text.substr(0, at);
    text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
  }
  return true;
}

bool is_ipv4(std::string_view text) {
  std::string_view parts[4];
  if (!split_exactly(text, '.', parts, 4))
    return false;
  for (std::string_view part : parts)
    if (byte_value(part) < 0)
      return false;
  return true;
}

// The part of a flag before its first ":", and the rest after it.
std::string_view flag_name(std::string_view flag) { return flag.substr(0, flag.find(':')); }
// "IBN:host:24555" has the value "host:24555", as only the first colon divides. "IBN" and "IBN:"
// both have an empty value.
std::string_view flag_value(std::string_view flag) {
  std::size_t colon = flag.find(':');
  return colon == std::string_view::npos ? std::string_view() : flag.substr(colon + 1);
}

}  // namespace

std::string_view source_word(HostSource source) {
  switch (source) {
  case HostSource::flag: return "flag";
  case HostSource::ina: return "INA";
  case HostSource::other_flag: return "other flag";
  case HostSource::name: return "name";
  case HostSource::phone: return "phone";
  case HostSource::none: break;
  }
  return "";
}

FlagValue read_flag_value(std::string_view value) {
  FlagValue read;
  if (value.empty())
    return read;
  // Digits alone are a port and never a host, so this test comes before the host forms. "24555"
  // gives that port with no host, while "70000" is unusable.
  if (all_digits(value)) {
    read.port = port_value(value);
    read.usable = read.port != 0;
    return read;
  }
  // The brackets separate the colons of an IPv6 host from the one before a port. Text behind the
  // bracket that is neither empty nor a colon with digits falls through to the rules below.
  if (value[0] == '[') {
    std::size_t close = value.find(']');
    if (close != std::string_view::npos) {
      std::string_view after = value.substr(close + 1);
      if (after.empty() || (after[0] == ':' && all_digits(after.substr(1)))) {
        read.host = value.substr(1, close - 1);
        if (!after.empty()) {
          read.port = port_value(after.substr(1));
          read.usable = read.port != 0;
        }
        return read;
      }
    }
  }
  std::size_t colon = value.find(':');
  // Exactly one colon with digits after it means host and port. "host:24555" is split, but
  // "host:abc" stays whole as a host.
  if (colon != std::string_view::npos && value.find(':', colon + 1) == std::string_view::npos &&
      all_digits(value.substr(colon + 1))) {
    read.host = value.substr(0, colon);
    read.port = port_value(value.substr(colon + 1));
    read.usable = read.port != 0;
    return read;
  }
  // Two or more ":" without brackets: an IPv6 host as a whole; and any
  // other text is a host as it stands.
  read.host = value;
  return read;
}

bool is_host_name(std::string_view name) {
  // Tested first because the label rules below require letters in the last label, which would
  // refuse a numeric address.
  if (is_ipv4(name))
    return true;
  std::size_t labels = 0;
  std::string_view last;
  for (std::string_view rest = name;;) {
    std::size_t dot = rest.find('.');
    std::string_view label = rest.substr(0, dot);
    // This refuses an empty name, two dots in a row, and a dot at either end.
    if (label.empty())
      return false;
    for (char c : label)
      if (!is_letter(c) && !is_digit(c) && c != '-')
        return false;
    ++labels;
    last = label;
    if (dot == std::string_view::npos)
      break;
    rest = rest.substr(dot + 1);
  }
  if (labels < 2 || last.size() < 2)
    return false;
  for (char c : last)
    if (!is_letter(c))
      return false;
  return true;
}

std::string_view phone_address(std::string_view phone, char* out) {
  std::string_view parts[5];
  // Exactly four dashes are required, so a longer or shorter phone is refused even if it begins
  // with 000.
  if (!split_exactly(phone, '-', parts, 5) || parts[0] != "000")
    return {};
  int values[4];
  bool all_zero = true;
  for (int i = 0; i < 4; ++i) {
    values[i] = byte_value(parts[i + 1]);
    if (values[i] < 0)
      return {};
    all_zero = all_zero && values[i] == 0;
  }
  if (all_zero)
    return {};
  char* at = out;
  for (int i = 0; i < 4; ++i) {
    if (i > 0)
      *at++ = '.';
    // Digits are written without leading zeros: 205 gives 2, then 20 % 10 = 0, then 5, while 7
    // gives one digit. Four numbers and three dots take at most 15 characters, and no terminator
    // is added.
    int v = values[i];
    if (v >= 100)
      *at++ = static_cast<char>('0' + v / 100);
    if (v >= 10)
      *at++ = static_cast<char>('0' + v / 10 % 10);
    *at++ = static_cast<char>('0' + v % 10);
  }
  return std::string_view(out, static_cast<std::size_t>(at - out));
}

InternetAddresses::InternetAddresses(const EntryFields& entry) : entry_(entry) {
  FlagCursor flags(entry.flags, entry.has_flags);
  std::string_view flag;
  while (flags.next(&flag)) {
    Connection connection;
    // A flag with an unusable port is passed over entirely, so the host in "IBN:host:70000" is not
    // lent to other flags.
    if (read_connection(flag, &connection) && !connection.value.host.empty()) {
      fallback_host_ = connection.value.host;
      fallback_source_ = HostSource::other_flag;
      return;
    }
  }
  if (is_host_name(entry.name)) {
    fallback_host_ = entry.name;
    fallback_source_ = HostSource::name;
    return;
  }
  // The view may point into this object's own phone_host_. When the phone gives nothing, the host
  // stays empty with source none, and for_each still hands out the protocol and port with that
  // empty host.
  fallback_host_ = phone_address(entry.phone, phone_host_);
  if (!fallback_host_.empty())
    fallback_source_ = HostSource::phone;
}

bool InternetAddresses::read_connection(std::string_view flag, Connection* connection) {
  std::string_view name = flag_name(flag);
  for (const Protocol& protocol : protocols) {
    if (same_ignoring_case(name, protocol.flag)) {
      connection->protocol = protocol.name;
      connection->default_port = protocol.port;
      connection->value = read_flag_value(flag_value(flag));
      return connection->value.usable;
    }
  }
  return false;
}

std::string_view InternetAddresses::ina_host(std::string_view flag) {
  if (!same_ignoring_case(flag_name(flag), "INA"))
    return {};
  // A port after an INA host is no part of the standard: the host alone
  // counts.
  return read_flag_value(flag_value(flag)).host;
}

bool InternetAddresses::written_before(std::size_t index, const InternetAddress& address) const {
  FlagCursor flags(entry_.flags, entry_.has_flags);
  std::string_view flag;
  // The count is tested before the cursor moves, so the flag at index is never compared with
  // itself.
  for (std::size_t k = 0; k < index && flags.next(&flag); ++k) {
    Connection earlier;
    // Ports are compared after defaults are filled in, so "IBN:host" and "IBN:host:24554" are the
    // same address.
    if (!read_connection(flag, &earlier) || earlier.protocol != address.protocol ||
        port_of(earlier) != address.port)
      continue;
    if (!earlier.value.host.empty()) {
      if (earlier.value.host == address.host)
        return true;
      continue;
    }
    // An earlier flag without a host went out with the shared hosts, so the address is a repeat if
    // its host is one of them.
    bool shared = false;
    for_each_shared_host([&](std::string_view host, HostSource, std::size_t) {
      shared = shared || host == address.host;
    });
    if (shared)
      return true;
  }
  return false;
}

bool InternetAddresses::same_before(std::size_t index, const Connection& connection) const {
  FlagCursor flags(entry_.flags, entry_.has_flags);
  std::string_view flag;
  for (std::size_t k = 0; k < index && flags.next(&flag); ++k) {
    Connection earlier;
    // "IBN" followed by "IBN:24554" matches here, as both lack a host and come to port 24554.
    if (read_connection(flag, &earlier) && earlier.value.host.empty() &&
        earlier.protocol == connection.protocol && port_of(earlier) == port_of(connection))
      return true;
  }
  return false;
}

bool InternetAddresses::shared_host_before(std::size_t nth, std::string_view host) const {
  bool found = false;
  for_each_shared_host([&](std::string_view shared, HostSource, std::size_t i) {
    // Only positions below nth count, so a host does not match itself. If two INA flags name the
    // same host, the second, at position 1, finds the first at 0 and is dropped.
    found = found || (i < nth && shared == host);
  });
  return found;
}

}  // namespace finder
