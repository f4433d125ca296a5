#pragma once
// One nodelist entry as TROVO reads it: its line split into the seven fields
// it names and the flags after them, its kind by its keyword, and its full
// address and coordinators from the lines above it.

#include <cstddef>
#include <string>
#include <string_view>

namespace finder {

/// What the first field makes of an entry, compared exactly, case counting.
enum class EntryKind { zone, region, host, hub, pvt, hold, down, node, other };

/// The kind of a first field: "" is a plain node; an unknown word is other.
EntryKind kind_of(std::string_view keyword);

/// The fields of an entry's line (without its line end): the seven named
/// ones, empty where a short line lacks them, and the rest as one text.
struct EntryFields {
  std::string_view line;
  std::string_view keyword, number, name, place, sysop, phone, speed;
  /// Everything after the seventh comma; `has_flags` tells whether that
  /// comma is there at all.
  std::string_view flags;
  bool has_flags = false;
};

EntryFields split_entry(std::string_view line);

/// The first two fields alone.
struct EntryHead {
  std::string_view keyword, number;
};
EntryHead split_head(std::string_view line);

/// Walks a text of flags one at a time, each up to its comma.
class FlagCursor {
public:
  FlagCursor(std::string_view flags, bool has_flags) : rest_(flags), more_(has_flags) {}
  bool next(std::string_view* flag);

private:
  std::string_view rest_;
  bool more_;
};

/// A coordinator of an entry: its address and its keyword.
struct Coordinator {
  std::string_view keyword;  // "Hub", "Host", "Region" or "Zone"
  std::string address;
};

/// Where the pass stands in the list's structure: the zone, region, net and
/// hub that the Zone, Region, Host and Hub lines above have set, each held
/// whole. An entry's address and coordinators come from it.
class ListPosition {
public:
  /// Reserves room for numbers as long as `longest` bytes, so that no entry
  /// allocates.
  explicit ListPosition(std::size_t longest);

  /// Moves the position by a Zone, Region, Host or Hub line; other kinds
  /// change nothing.
  void enter(EntryKind kind, std::string_view number);

  /// The zone and net the next plain entry stands in; "?" when not yet set.
  std::string_view zone() const { return has_zone_ ? std::string_view(zone_) : "?"; }
  std::string_view net() const { return has_net_ ? std::string_view(net_) : "?"; }
  bool has_zone() const { return has_zone_; }
  bool has_net() const { return has_net_; }

  /// The node part of the address of an entry of `kind` whose number is
  /// `number`: "0" for a Zone, Region or Host line, the number otherwise.
  static std::string_view node_of(EntryKind kind, std::string_view number);

  /// Writes "Z:N/F" for an entry of `kind` and `number` entered last at `out`.
  void address_of(EntryKind kind, std::string_view number, std::string* out) const;

  /// The coordinators of an entry of `kind` entered last, nearest first;
  /// `count` of them are set in `chain` (room for four).
  std::size_t coordinators(EntryKind kind, Coordinator* chain) const;

private:
  std::string zone_, region_, net_, hub_;
  bool has_zone_ = false, has_region_ = false, has_net_ = false, has_hub_ = false;
  // Set by a Host line, cleared by a Region or Zone line.
  bool under_host_ = false;
};

}  // namespace finder
