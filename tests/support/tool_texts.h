#pragma once
// What each tool writes on standard error around its work, byte for byte:
// the banner, the usage text, KRUNE's echo and the trailer.

#include <string>

#include "tests/support/run_program.h"

namespace testing_support {

inline const std::string credit_line =
    "Free tools for the FidoNet nodelist, for every sysop who keeps one.";

namespace selde {
inline const std::string banner =
    crlf("\nSELDE - Nodelist Statistics ver. 3.6\n" + credit_line + "\n");
inline const std::string usage =
    crlf("\nusage: SELDE {-All | -Summary | -Zone | -Region | -Host} [-Q] < nodelist [>txt]"
         "\nSET NL=<path_of_nodelist>[;path_of_nodediff]\n");
inline const std::string trailer = crlf("\ndone!\n");
}  // namespace selde

namespace varpo {
inline const std::string banner =
    crlf("\nVARPO - Nodelist Pointing ver. 3.6\n" + credit_line + "\n");
inline const std::string usage =
    crlf("\nusage: VARPO [-Quiet] [>reduced_nodelist]"
         "\nSET NL=<path_of_nodelist>[;path_of_nodediff][;nodelist][;nodediff]\n");
inline const std::string trailer = crlf("\ndone!\n");
}  // namespace varpo

namespace krune {
inline const std::string banner =
    crlf("\nKRUNE - Nodelist Cutting ver. 3.6\n" + credit_line + "\n");
inline const std::string usage =
    crlf("\nusage: KRUNE <+|-><zone>:[<net>] [<+|-><zone>:[<net>] ...] [-Quiet] [> text]"
         "\nSET NL=<path_of_nodelist>[;path_of_nodediff]\n");
// A backspace, not a newline, ahead of "done!".
inline const std::string trailer = "\bdone!\r\n";

/// The progress echo without -Q: `listed` is each selector followed by a blank.
inline std::string echo(const std::string& listed) {
  return crlf("\nLooking for " + listed + "...\n");
}
}  // namespace krune

}  // namespace testing_support
