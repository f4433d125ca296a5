#pragma once
// The integrity self-check: each program file carries a stamp, written by the
// build, that holds a checksum of what the loader maps from the file (see
// common/image/), so a copy stripped by a packager still passes.

namespace nl {

/// The exit status of a run whose program file fails the check.
inline constexpr int self_check_failed_status = 2;

/// True when the running program's file carries a stamp that matches it.
bool own_program_intact();

}  // namespace nl
