/*
 * Runs one lookup from the command line to the exit status. The arguments give a query, the
 * nodelist is located and opened, and a LookupPass goes through it with that query. Afterwards the
 * same query and the results of the pass are read side by side, first for the notes on address
 * patterns and then for the outcome. Both readings need a finished pass, so a failed read ends the
 * run before either of them.
 */
#include "finder/finder.h"

#include <string>
#include <string_view>

#include "common/frame/frame.h"
#include "common/frame/pass.h"
#include "common/nodelist/nodelist_location.h"
#include "common/text/printable_name.h"
#include "common/text/text_output.h"
#include "finder/lookup_pass.h"
#include "finder/query.h"

namespace finder {

namespace {

// The members are set by position. Neighbouring literals without a comma between them join into
// one text, so a stray comma inside the help would shift every later member. The exit statuses
// described here have to stay in step with outcome_of.
const nl::ToolTexts texts = {
    "TROVO - Nodelist Lookup ver. " NL_VERSION,
    nl::credit_text,
    "usage: TROVO [-Quiet] [-Full|-Json] [-C<config_file>] <address|text|key=text>...",
    "SET NL=<path_of_nodelist>[;path_of_nodediff][;nodelist][;nodediff]",
    "\ndone!\n",
    "usage: TROVO [options] <address|text|key=text>...\n"
    "\n"
    "Finds the entries of the newest nodelist that every term names and writes\n"
    "each with its full address: a line a entry, a block with -Full, a JSON\n"
    "object a line with -Json.\n"
    "\n"
    "  Z:N/F, Z:N, N/F  an address; * for any zone, net or node, .P a point,\n"
    "                   @domain left out; addresses are alternatives\n"
    "  name=, place=, sysop=, phone=, text=<text>\n"
    "                   the text anywhere in that field (text=: name, place\n"
    "                   or sysop), case and _ or blank alike\n"
    "  flag=<flag>      a flag by its name, or by the whole flag with its :\n"
    "  keyword=<word>   zone, region, host, hub, pvt, hold, down or node\n"
    "  <text>           the same as text=<text>\n"
    "  -Quiet           no echo of the terms, no CRC ok line\n"
    "  -Full            each entry as a block: fields, uplinks, internet\n"
    "  -Json            each entry as a JSON object, one a line\n"
    "  -C<file>         the nodelist setting from the first line of <file>\n"
    "  --verify         compare the nodelist's CRC with its contents\n"
    "  --help           this text\n"
    "  --version        the name and version\n"
    "\n"
    "The nodelist is the file of the highest extension in the directory that\n"
    "-C<file>, else NL, else the current directory gives, named nodelist.* or\n"
    "by the third part:\n"
    "SET NL=<path_of_nodelist>[;path_of_nodediff][;nodelist][;nodediff]\n"
    "When every term is an exact address, the reading stops once each is found;\n"
    "with --verify the whole list is read.\n"
    "\n"
    "Example, is a node listed (status 0) or not (status 3):\n"
    "  TROVO -Q 2:5020/1042 > /dev/null; echo $?\n",
    "TROVO " NL_VERSION,
    "\n"
    "With --verify the nodelist's own check value, the CRC-16 at the end of its\n"
    "first line, is compared with its contents as they are read; after the\n"
    "entries and the notes, standard error tells one of (NAME being the\n"
    "nodelist's name):\n"
    "  NAME: CRC 56661 ok\n"
    "  NAME: CRC mismatch (first line 56661, contents 12345)!\n"
    "  NAME: no CRC in its first line!\n"
    "  NAME: changed while it was read!\n"
    "The entries are written all the same; the last three end the run with exit\n"
    "status 1. -Q leaves the first out.\n"
    "\n"
    "Exit status:\n"
    "  0  an entry was written, and one for every exact address\n"
    "  1  a bad command line or any failure, a CRC mismatch under --verify included\n"
    "  2  the program file is not the one built (its self-check failed);\n"
    "     nothing is written\n"
    "  3  nothing was written, or nothing for an exact address; the run is\n"
    "     complete. A failure gives 1 all the same\n"
    "When standard output is a pipe whose reader has gone, the run ends\n"
    "silently (SIGPIPE).\n",
};

void note(std::string_view a, std::string_view b = {}, std::string_view c = {},
          std::string_view d = {}, std::string_view e = {}) {
  // The leading line break sets each note off from what came before. Parts not given are empty and
  // add nothing, so one function serves notes of one to five pieces.
  nl::err_write("\n");
  for (std::string_view part : {a, b, c, d, e})
    nl::err_write(part);
  nl::err_write("\n");
}

// What the notes after the pass say of each address pattern, in the order
// given: an exact one that wrote nothing, then points and domains.
void write_pattern_notes(const Query& query, const LookupPass& pass, const std::string& list) {
  // Pattern i of the query and result i of the pass belong together, so the order of the patterns
  // must not change between the pass and this loop.
  for (std::size_t i = 0; i < query.patterns.size(); ++i) {
    const AddressPattern& pattern = query.patterns[i];
    const PatternResult& result = pass.pattern_result(i);
    // A pattern with a wildcard may match nothing without a note; only an exact address is
    // expected to produce an entry.
    if (!pattern.exact || result.written)
      continue;
    // The most specific reason is tested first. An address that was listed but not written was
    // held back by another term, which a message about a missing entry would hide. The net is
    // mentioned only when the address itself was not listed.
    if (result.listed)
      note(pattern.written, ": listed in ", list, ", but ruled out by another term");
    else if (result.net_listed)
      note(pattern.written, ": no such entry in ", list, "; its net ",
           std::string(pattern.zone) + ":" + std::string(pattern.net) + " is listed");
    else
      note(pattern.written, ": no such entry in ", list);
  }
  // This loop covers every pattern, wildcard or exact, written or not, because a dropped point or
  // an unmatched domain concerns successful lookups too.
  for (const AddressPattern& pattern : query.patterns) {
    if (!pattern.point.empty()) {
      // The boss is the text before the first dot: "2:20/5.3" gives "2:20/5". Cutting there also
      // drops a domain that follows the point.
      std::string_view boss = pattern.written.substr(0, pattern.written.find('.'));
      note(pattern.written, ": points are not listed in the nodelist; looked up as its boss ",
           boss);
    }
    if (!pattern.domain.empty())
      note(pattern.written, ": the domain is not matched; TROVO reads one network's list, ", list);
  }
}

nl::RunOutcome outcome_of(const Query& query, const LookupPass& pass) {
  // This also decides queries without any address pattern, for which the loop below has nothing to
  // test.
  if (pass.entries_written() == 0)
    return nl::RunOutcome::not_found;
  // One missing exact address is enough for not_found, even when others were written. Asking for
  // 2:20/5 and 2:20/6 with only the first written therefore ends as not_found.
  for (std::size_t i = 0; i < query.patterns.size(); ++i)
    if (query.patterns[i].exact && !pass.pattern_result(i).written)
      return nl::RunOutcome::not_found;
  return nl::RunOutcome::complete;
}

}  // namespace

void finder_main(int argc, char** argv) {
  // argc goes in by address, so read_arguments must come after this call to see the count as
  // start_tool leaves it.
  nl::ToolOptions options = nl::start_tool(texts, &argc, argv);
  const ArgumentsRead arguments = read_arguments(argc, argv);
  if (arguments.result != ArgumentsResult::taken)
    nl::usage_exit();
  // Has to be set before the options reach the echo and the pass, since both take them from here.
  options.quiet = arguments.quiet;
  nl::NodelistLocation location;
  location.config_path = arguments.config_path;
  nl::LocationResult failed = nl::load_nl_setting(&location);
  if (failed)
    nl::location_exit(*failed, location);
  nl::echo_selectors(arguments.echo, options);
  // Finding and opening share one result: opening is tried only when the search reported no
  // failure, and the exit below handles either one. The echo stands before this step, so the terms
  // are already shown when the search fails.
  failed = nl::find_newest_nodelist(&location, nl::BaseNamePart::used);
  if (!failed)
    failed = nl::open_nodelist(&location);
  if (failed)
    nl::location_exit(*failed, location);
  // This form of the name is for messages; start_pass below gets the name as it was found.
  const std::string list = nl::printable_name(location.nodelist_name);

  // In static storage, as the reader: its buffers are obtained once.
  static LookupPass pass(arguments.query, arguments.form);
  nl::PassInput& input = nl::start_pass(location.nodelist_file, nl::KeepLineEnd::as_read,
                                        location.nodelist_name, options);
  // A 64-bit number takes at most 20 characters with its sign, so 24 are enough.
  char number[24];
  // find_entries hands control back at an overlong line so that it can be reported here, and the
  // next call carries on with the pass. Any other stop ends the loop.
  while (pass.find_entries(input.reader()) == PassStop::long_line) {
    std::string_view digits(
        number,
        static_cast<std::size_t>(
            nl::put_decimal(number, static_cast<std::int64_t>(pass.long_line_number())) - number));
    note("line ", digits, " of ", list, " is longer than 65536 characters: no entry");
  }
  // A list not read to its end tells nothing of what it lacks.
  if (input.reader().failed())
    nl::input_error_exit(input.name());
  write_pattern_notes(arguments.query, pass, list);
  // finder_main is declared noreturn, so this call has to end the program. The outcome is worked
  // out before the call begins.
  nl::end_of_pass(input, {}, outcome_of(arguments.query, pass));
}

}  // namespace finder
