#pragma once
// KRUNE's single pass: writes the lines of the selected zones, regions and
// nets, each under its Zone and Region line, and nothing else.

#include <string_view>

#include "common/line_reader.h"

namespace cutter {

/// Builds the look-up of the selector list; called once before the pass.
void prepare_selectors();

/// Puts the pass back as it is at program start and forgets the look-up, so
/// that one process can cut more than once.
void reset_cut();

/// Reads `reader` (KeepLineEnd::as_read) to its end, or to the early stop,
/// and writes the cut.
void cut_nodelist(nl::LineReader& reader);

/// Whether a selected area's entries go out a run at a time (the default);
/// when off, every line takes the path of one line alone, for comparison.
extern bool take_runs;

/// Examines a piece as read (CR LF or newline) that begins with "Z", "R" or
/// "H"; a Zone, Region or Host line moves the level, sets the signs and
/// applies the selectors, and is saved with its line end as a newline.
void apply_header(std::string_view piece);

/// Applies the selector list to the current key at the current level.
void match_selectors();

/// True when the area of the last header line is selected.
bool is_selected();

}  // namespace cutter
