/*
 * Fills a report with its event and names, and tells errors by their place in Event.
 */
#include "updater/report.h"

namespace updater {

Report report_of(Event event, std::string name, std::string other) {
  Report report;
  report.event = event;
  report.name = std::move(name);
  report.other = std::move(other);
  return report;
}

bool is_error(Event event) { return event >= Event::read_failed; }

}  // namespace updater
