#pragma once
// The entries TROVO finds, on standard output in one of its three forms:
// the address and the line as read; a block of labelled lines; a JSON
// object a line.

#include <cstddef>
#include <string_view>

#include "finder/entry.h"
#include "finder/query.h"

namespace finder {

/// An entry found, with what the pass knows of it.
struct FoundEntry {
  const EntryFields& fields;
  std::string_view address;
  const Coordinator* coordinators;
  std::size_t coordinator_count;
};

/// Writes `entry` in `form`; `first` tells whether it is the first entry
/// of the run (the blocks of -Full stand apart by a blank line).
void write_entry(const FoundEntry& entry, OutputForm form, bool first);

/// Writes `text` as the inside of a JSON string: `"` and `\` escaped, each
/// byte below 0x20 as \u00nn and each of 0x80 and above as \u0080 to
/// \u00ff, so that the output is UTF-8 whatever the bytes.
void write_json_text(std::string_view text);

}  // namespace finder
