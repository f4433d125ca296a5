#pragma once
// MENDO: brings the nodelist folder up to date from the lists and nodediffs
// of the nodelist and nodediff folders.

namespace updater {

/// The whole program: the options, the setting, the candidates, the chain
/// of diffs, the writing and every message.
[[noreturn]] void updater_main(int argc, char** argv);

}  // namespace updater
