#pragma once
// KRUNE: cuts the selected zones, regions and nets out of the newest nodelist.

namespace cutter {

/// The whole program: arguments, the nodelist search, the cut, the trailer.
[[noreturn]] void cutter_main(int argc, char** argv);

}  // namespace cutter
