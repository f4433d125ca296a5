#pragma once
// KRUNE's selector list: include and exclude selectors from the command line
// and from selector files, in the order given.

#include <string>
#include <string_view>
#include <vector>

namespace cutter {

/// An include or exclude selector, and the decision for an area: selected
/// (plus) or not (minus).
enum class Sign { plus, minus };

struct Selector {
  Sign sign;        // plus includes, minus excludes
  std::string key;  // zone and colon, or zone, colon and net, as the user wrote it
};

/// Every selector in the order given; nothing is removed or reordered.
extern std::vector<Selector> selectors;

/// What reading the arguments came to. They are read up to the first that
/// fails; nothing after it is looked at.
enum class ArgumentsResult {
  taken,
  bad_argument,          // the usage text answers it
  no_memory,             // a selector could not be held
  selector_file_failed,  // a selector file opened but could not be read
};

struct ArgumentsRead {
  ArgumentsResult result = ArgumentsResult::taken;
  /// The selector file that failed, as named after its "@".
  const char* selector_file = nullptr;
  /// The path after the last -C, in its argument; null when none was given.
  const char* config_path = nullptr;
};

/// Takes the arguments after the program name: -Q, -C<path>, @<file>, -key,
/// +key and a bare key that begins with a digit. The result points into
/// `argv`.
[[nodiscard]] ArgumentsRead read_arguments(int argc, char** argv);

/// "\nLooking for +2: -2:20 ...\n" on standard error.
void echo_selectors();

}  // namespace cutter
