#pragma once
// The lines a run of MENDO writes on standard error after the banner, as one
// block, and the ways the run ends: every end removes what the run has made
// and not placed.

#include <string_view>

namespace updater {

/// A note, a step or a result line.
void report(std::string_view line);
/// An error line: the run goes on, and ends with status 1.
void report_error(std::string_view line);
/// Whether an error has been reported.
bool run_failed();

/// What every end of the run calls first (the removal of the lists made).
void set_cleanup(void (*cleanup)());

/// An error that ends the run at once: status 1, no trailer.
[[noreturn]] void fatal(std::string_view line);
/// The end of a run that got through: status 1 when an error was reported,
/// else the trailer and status 0.
[[noreturn]] void finish_run();
/// Standard output refused the list: its message, status 1.
[[noreturn]] void output_failed();
/// Memory ran short: its message, status 1.
[[noreturn]] void out_of_memory();

}  // namespace updater
