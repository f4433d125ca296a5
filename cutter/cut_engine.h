#pragma once
// KRUNE's single pass: writes the lines of the selected zones, regions and
// nets, each under its Zone and Region line, and nothing else.

#include <string>
#include <string_view>
#include <unordered_map>

#include "common/text/line_reader.h"
#include "cutter/selectors.h"

namespace cutter {

/// One pass of the cut, built from the selector list: the state the pass
/// moves through, as at the start of a nodelist, and the look-up of the
/// selectors. Each nodelist is cut by a pass of its own.
class CutPass {
public:
  /// Builds the look-up and reserves the storage of the numbers and the key;
  /// throws std::bad_alloc when they cannot be held.
  explicit CutPass(const SelectorList& selectors);

  /// Reads `reader` (KeepLineEnd::as_read) to its end, or to the early stop,
  /// and writes the cut.
  void cut_nodelist(nl::LineReader& reader);

private:
  // A saved Zone or Region line, as read, line end included.
  struct SavedLine {
    char text[nl::line_capacity];
    std::size_t size = 0;

    void save(std::string_view line);
    std::string_view view() const { return {text, size}; }
  };

  // The level of the last header line; before the first one nothing is
  // selected.
  enum class Level { none, zone, region, host };

  bool is_selected() const;
  void match_selectors(Sign* sign) const;
  void set_key(bool with_net);
  std::string_view without_cr(std::string_view line);
  void apply_header(std::string_view piece);
  void write_saved_lines(char first);

  // The sign of the last selector of each key: the one that decides when
  // several selectors name the same area.
  std::unordered_map<std::string, Sign> last_sign_;
  // With a single selector the pass stops when its area has ended.
  bool several_selectors_;

  // The numbers and the key are held whole, whatever their length; their
  // storage is reserved once, before the pass.
  std::string zone_number_, net_number_, current_key_;
  SavedLine zone_line_, region_line_;
  bool zone_printed_ = false, region_printed_ = false;
  Level level_ = Level::none;
  Sign zone_sign_ = Sign::minus, region_sign_ = Sign::minus, host_sign_ = Sign::minus;

  char keyword_storage_[nl::line_capacity];
  char number_storage_[nl::line_capacity];
  char header_storage_[nl::line_capacity];
};

}  // namespace cutter
