#pragma once
// What each tool writes on standard error around its work, byte for byte:
// the banner, the usage text, KRUNE's echo and the trailer; what --version
// writes on standard output; and SELDE's overall summary, the close of every
// report it writes. The version is the build's own (NL_VERSION).

#include <cstdint>
#include <string>

#include "common/frame/version.h"
#include "tests/support/run_program.h"

namespace testing_support {

inline const std::string credit_line =
    "Free tools for the FidoNet nodelist, for every sysop who keeps one.";

namespace selde {
inline const std::string banner =
    crlf("\nSELDE - Nodelist Statistics ver. " NL_VERSION "\n" + credit_line + "\n");
inline const std::string version = crlf("SELDE " NL_VERSION "\n");
inline const std::string usage =
    crlf("\nusage: SELDE {-All | -Summary | -Zone | -Region | -Host} [-Q] < nodelist [>txt]"
         "\nSET NL=<path_of_nodelist>[;path_of_nodediff]\n");
inline const std::string trailer = crlf("\ndone!\n");

/// The counts of the overall summary; the nodes are the four kinds together.
struct Summary {
  std::int64_t zones = 0, regions = 0, hosts = 0, hubs = 0;
  std::int64_t pvt = 0, hold = 0, down = 0, normal = 0;
};

/// The overall summary SELDE writes for `s`.
inline std::string summary_text(const Summary& s) {
  auto n = [](std::int64_t v) { return std::to_string(v); };
  return crlf("Zone   = " + n(s.zones) + "\nRegion = " + n(s.regions) + "\nHost   = " + n(s.hosts) +
              "\nHub    = " + n(s.hubs) + "\nNodes  = " + n(s.pvt + s.hold + s.down + s.normal) +
              "\n(Pvt   = " + n(s.pvt) + ")\n(Hold  = " + n(s.hold) + ")\n(Down  = " + n(s.down) +
              ")\n(Normal= " + n(s.normal) + ")\n");
}
}  // namespace selde

namespace varpo {
inline const std::string banner =
    crlf("\nVARPO - Nodelist Pointing ver. " NL_VERSION "\n" + credit_line + "\n");
inline const std::string version = crlf("VARPO " NL_VERSION "\n");
inline const std::string usage =
    crlf("\nusage: VARPO [-Quiet] [>reduced_nodelist]"
         "\nSET NL=<path_of_nodelist>[;path_of_nodediff][;nodelist][;nodediff]\n");
inline const std::string trailer = crlf("\ndone!\n");
}  // namespace varpo

namespace krune {
inline const std::string banner =
    crlf("\nKRUNE - Nodelist Cutting ver. " NL_VERSION "\n" + credit_line + "\n");
inline const std::string version = crlf("KRUNE " NL_VERSION "\n");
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

namespace mendo {
inline const std::string banner =
    crlf("\nMENDO - Nodelist Updating ver. " NL_VERSION "\n" + credit_line + "\n");
inline const std::string usage =
    crlf("\nusage: MENDO [-Quiet] [-Output] [-Prune] [-C<config_file>] [>current_nodelist]"
         "\nSET NL=<path_of_nodelist>[;path_of_nodediff][;nodelist][;nodediff]\n");
inline const std::string trailer = crlf("\ndone!\n");
#ifdef NL_WITHOUT_ARCHIVES
inline const std::string version =
    crlf("MENDO " NL_VERSION " (built without archive reading: packed files are not unpacked)\n");
#else
inline const std::string version = crlf("MENDO " NL_VERSION "\n");
#endif

/// Standard error of a run that writes the message `lines` (each ending in
/// "\n") after the banner and succeeds.
inline std::string done_err(const std::string& lines) {
  return banner + crlf("\n" + lines) + trailer;
}
/// Standard error of a run that writes `lines` and ends in an error.
inline std::string failed_err(const std::string& lines) { return banner + crlf("\n" + lines); }
}  // namespace mendo

}  // namespace testing_support
