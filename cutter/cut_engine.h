#pragma once
// KRUNE's single pass: writes the lines of the selected zones, regions and
// nets, each under its Zone and Region line, and nothing else.

#include "common/text/line_reader.h"

namespace cutter {

/// Builds the look-up of the selector list; called once before the pass.
void prepare_selectors();

/// Puts the pass back as it is at program start and forgets the look-up, so
/// that one process can cut more than once.
void reset_cut();

/// Reads `reader` (KeepLineEnd::as_read) to its end, or to the early stop,
/// and writes the cut.
void cut_nodelist(nl::LineReader& reader);

}  // namespace cutter
