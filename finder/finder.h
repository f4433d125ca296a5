#pragma once
// TROVO: finds the entries of the newest nodelist that a query names, by
// address, text, flag or keyword, and writes each with its full address.

namespace finder {

/// The whole program: arguments, the echo, the nodelist search, the pass,
/// the notes, the trailer.
[[noreturn]] void finder_main(int argc, char** argv);

}  // namespace finder
