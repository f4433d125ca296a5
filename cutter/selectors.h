#pragma once
// KRUNE's selector list: include and exclude selectors from the command line
// and from selector files, in the order given, and the rest of its command
// line (-Q, -C) read into one value.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cutter {

/// An include or exclude selector, and the decision for an area: selected
/// (plus) or not (minus).
enum class Sign { plus, minus };

/// One selector of the list; the key points into the list.
struct Selector {
  Sign sign;             // plus includes, minus excludes
  std::string_view key;  // zone and colon, or zone, colon and net, as the user wrote it
};

/// Every selector in the order given; nothing is removed or reordered. They
/// are held as the echo shows them, one text of each sign and key with a
/// blank behind it.
class SelectorList {
public:
  /// Appends a selector; throws std::bad_alloc when it cannot be held.
  void add(Sign sign, std::string_view key);

  std::size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }
  Selector operator[](std::size_t i) const;

  /// "+2: -2:20 ": each selector with its sign and a blank, in list order.
  std::string_view echo_text() const { return text_; }

private:
  std::string text_;
  // Where each selector's sign stands in text_.
  std::vector<std::size_t> starts_;
};

/// What reading the arguments came to. They are read up to the first that
/// fails; nothing after it is looked at.
enum class ArgumentsResult {
  taken,
  bad_argument,             // the usage text answers it
  no_memory,                // a selector could not be held
  selector_file_not_found,  // a selector file did not open
  selector_file_failed,     // a selector file opened but could not be read
};

/// KRUNE's command line as read, for its entry to hand on.
struct ArgumentsRead {
  ArgumentsResult result = ArgumentsResult::taken;
  /// The selector file that did not open or failed, as named after its "@".
  const char* selector_file = nullptr;
  SelectorList selectors;
  /// Set by -Q: no echo of the selectors, no CRC ok line.
  short quiet = 0;
  /// The path after the last -C, in its argument; null when none was given.
  const char* config_path = nullptr;
};

/// Takes the arguments after the program name: -Q, -C<path>, @<file>, -key,
/// +key and a bare key that begins with a digit. The result points into
/// `argv`.
[[nodiscard]] ArgumentsRead read_arguments(int argc, char** argv);

}  // namespace cutter
