#pragma once
// The internet addresses of an entry, from its connection flags (IBN, IFC,
// ITN, IVM, IFT), each host taken from the flag itself, else from the INA
// flags, else from another connection flag, else from the system name,
// else from a 000- phone.

#include <cstddef>
#include <string_view>

#include "finder/entry.h"

namespace finder {

/// Where an address's host came from.
enum class HostSource { flag, ina, other_flag, name, phone, none };

/// The word that names a source: "flag", "INA", "other flag", "name",
/// "phone" ("" for none).
std::string_view source_word(HostSource source);

/// One internet address: a protocol, a host (empty when none is listed)
/// and a port.
struct InternetAddress {
  std::string_view protocol;  // "binkp", "ifcico", "telnet", "vmodem", "ftp"
  std::string_view host;
  unsigned port = 0;
  HostSource source = HostSource::none;
};

/// A flag's value read as a host and a port: none, a port alone, an IPv6
/// host in brackets (with or without a port), a host of two or more ":" as
/// a whole, host:port, or any other text as a host. `usable` is false for a
/// value that gives no address (a port out of 1 to 65535).
struct FlagValue {
  std::string_view host;
  unsigned port = 0;  // 0: none given
  bool usable = true;
};
FlagValue read_flag_value(std::string_view value);

/// Whether a system name is a host name (labels of letters, digits and "-",
/// joined by single dots, two or more, the last of two letters or more) or a
/// dotted IPv4 address.
bool is_host_name(std::string_view name);

/// The dotted IPv4 address a phone "000-a-b-c-d" stands for, at `out`
/// (room for 16 bytes); empty when the phone is no such address or is
/// 000-0-0-0-0.
std::string_view phone_address(std::string_view phone, char* out);

/// Every internet address of an entry, in the order of its connection
/// flags, each (protocol, host, port) once. Hands them one by one to
/// `sink`, which is called as sink(const InternetAddress&); returns how
/// many there were.
class InternetAddresses {
public:
  explicit InternetAddresses(const EntryFields& entry);

  template <class Sink> std::size_t for_each(Sink&& sink) const {
    std::size_t count = 0;
    FlagCursor flags(entry_.flags, entry_.has_flags);
    std::string_view flag;
    for (std::size_t index = 0; flags.next(&flag); ++index) {
      Connection connection;
      if (!read_connection(flag, &connection))
        continue;
      if (!connection.value.host.empty()) {
        InternetAddress address{connection.protocol, connection.value.host, port_of(connection),
                                HostSource::flag};
        if (!written_before(index, address))
          sink(address), ++count;
        continue;
      }
      // Every flag without a host of its own takes the same hosts: one
      // whose protocol and port came before has written them all.
      if (same_before(index, connection))
        continue;
      for_each_shared_host([&](std::string_view host, HostSource source, std::size_t nth) {
        InternetAddress address{connection.protocol, host, port_of(connection), source};
        if (!written_before(index, address) && !shared_host_before(nth, host))
          sink(address), ++count;
      });
    }
    return count;
  }

private:
  struct Connection {
    std::string_view protocol;
    unsigned default_port = 0;
    FlagValue value;
  };
  // A connection flag read; false for any other flag, or one whose value
  // gives no address.
  static bool read_connection(std::string_view flag, Connection* connection);
  static unsigned port_of(const Connection& c) {
    return c.value.port ? c.value.port : c.default_port;
  }
  // Whether a flag before the one at `index` with a host of its own wrote
  // `address`.
  bool written_before(std::size_t index, const InternetAddress& address) const;
  // Whether a flag before `index` without a host of its own has the
  // protocol and port of `connection`.
  bool same_before(std::size_t index, const Connection& connection) const;
  // Whether one of the first `nth` shared hosts is `host`.
  bool shared_host_before(std::size_t nth, std::string_view host) const;
  // Calls f(host, source, nth) for each host a connection flag without one
  // of its own takes, in order: every INA host, else the first host of a
  // connection flag, else the system name, else the phone, else none.
  template <class F> void for_each_shared_host(F&& f) const {
    std::size_t nth = 0;
    FlagCursor flags(entry_.flags, entry_.has_flags);
    std::string_view flag;
    while (flags.next(&flag)) {
      std::string_view host = ina_host(flag);
      if (!host.empty())
        f(host, HostSource::ina, nth++);
    }
    if (nth > 0)
      return;
    f(fallback_host_, fallback_source_, 0);
  }
  // The host of an INA flag; empty for any other flag.
  static std::string_view ina_host(std::string_view flag);

  const EntryFields& entry_;
  // The host when the entry has no INA host: the first of a connection
  // flag, the name or the phone; empty for none.
  std::string_view fallback_host_;
  HostSource fallback_source_ = HostSource::none;
  char phone_host_[16];
};

}  // namespace finder
