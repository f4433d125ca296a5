/*
 * Tests names against the list base and puts together the name of the current list. written_base()
 * rests on named_with_base(): an entry that passes begins with the base, so its first bytes are
 * the base as that file spells it.
 */
#include "updater/list_name.h"

#include "platform/directory.h"
#include "platform/dos_name.h"

namespace updater {

bool named_with_base(std::string_view entry, std::string_view base) {
  // Such a base would name files of another folder, which no entry of this
  // one is.
  for (char c : base)
    if (platform::is_separator(c))
      return false;
  return entry.size() > base.size() && entry[base.size()] == '.' &&
         platform::begins_any_case(entry, base);
}

std::string written_base(std::string_view start_entry, std::string_view list_base) {
  if (!start_entry.empty() && named_with_base(start_entry, list_base))
    return std::string(start_entry.substr(0, list_base.size()));
  return std::string(list_base);
}

std::string list_file_name(std::string_view base, std::string_view day_number, Date date) {
  std::string name(base);
  name += '.';
  if (day_number.size() == 3) {
    name += day_number;
    return name;
  }
  int day = day_of_year(date);
  // Each digit is added by itself to keep leading zeros: day 45 gives 0, 4 and 5.
  name += static_cast<char>('0' + day / 100);
  name += static_cast<char>('0' + day / 10 % 10);
  name += static_cast<char>('0' + day % 10);
  return name;
}

}  // namespace updater
