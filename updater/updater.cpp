#include "updater/updater.h"

#include <new>
#include <string>
#include <vector>

#include "common/frame/frame.h"
#include "common/nodelist/nodelist_location.h"
#include "platform/directory.h"
#include "updater/candidates.h"
#include "updater/chain.h"
#include "updater/folder.h"
#include "updater/messages.h"
#include "updater/report.h"

namespace updater {

namespace {

// MENDO's own options beside the shared ones.
struct Options {
  bool output = false;
  bool prune = false;
};

// What the arguments ask for.
struct Arguments {
  Options options;
  nl::ToolOptions tool;
};

void take_arguments(int argc, char** argv, Arguments* arguments, nl::NodelistLocation* location) {
  if (argc > 5)
    nl::usage_exit();
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '-')
      nl::usage_exit();
    switch (nl::option_letter(argv[i])) {
    case 'q': arguments->tool.quiet = 1; break;
    case 'o': arguments->options.output = true; break;
    case 'p': arguments->options.prune = true; break;
    case 'c': location->config_path = argv[i] + 2; break;
    default: nl::usage_exit();
    }
  }
}

void gathered_line(const std::string& line, LineKind kind) {
  if (kind == LineKind::error)
    report_error(line);
  else
    report(line);
}

[[noreturn]] void run(const Arguments& arguments, nl::NodelistLocation& location,
                      CandidateGatherer& gatherer, Chain& chain) {
  if (nl::LocationResult failed = nl::load_nl_setting(&location))
    nl::location_exit(*failed, location);
  const nl::NodelistSetting& setting = location.setting;
  const Options& options = arguments.options;
  // The lists are made in the nodelist folder, or with -O in the host's
  // temporary folder, which leaves the folders as they are.
  std::string work_dir = options.output ? platform::temporary_folder() : setting.nodelist_dir;
  remove_leftovers(work_dir);

  std::vector<Candidate> candidates;
  if (!gatherer.gather(setting, &candidates, gathered_line))
    out_of_memory();
  if (!chain.start(&candidates, work_dir, setting.nodelist_base))
    fatal(no_list_error());
  chain.build(arguments.tool);
  chain.judge_unapplied();

  std::string name = chain.current_file_name();
  if (options.output) {
    write_to_standard_output(chain, name);
    finish_run();
  }
  std::string kept = write_into_folder(chain, setting, candidates, name);
  if (options.prune && !run_failed())
    prune(chain.current_list(), candidates, kept);
  note_other_choice(setting, kept);
  finish_run();
}

}  // namespace

void updater_main(int argc, char** argv) {
  Arguments arguments;
  arguments.tool = nl::start_tool(texts, &argc, argv);
  nl::NodelistLocation location;
  take_arguments(argc, argv, &arguments, &location);
  // In static storage: their readers, cursors and writer hold blocks too
  // large for the stack.
  static CandidateGatherer gatherer;
  static Chain chain;
  // Every end of the run removes the lists made; the chain, being static,
  // is reached without a capture.
  set_cleanup([] { chain.discard_work_files(); });
  try {
    run(arguments, location, gatherer, chain);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
}

}  // namespace updater
