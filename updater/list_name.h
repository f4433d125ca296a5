#pragma once
// The names of the lists and diffs in MENDO's folders, and the name it
// writes the current list under.

#include <string>
#include <string_view>

#include "updater/first_line.h"

namespace updater {

/// Whether `entry` is named with `base` and a dot, as the other tools'
/// search takes a name: letters compared without regard to case, "*" and
/// "?" only themselves, and a base that holds a separator names nothing.
bool named_with_base(std::string_view entry, std::string_view base);

/// The base the current list is written under: as the start file writes it
/// when the start is a plain file of the nodelist folder named with the list
/// base (`start_entry` empty otherwise), else `list_base` as the setting
/// gives it.
std::string written_base(std::string_view start_entry, std::string_view list_base);

/// "BASE.nnn": nnn the day number of the first line when it gives one (as
/// written), else the date's day of the year in three digits.
std::string list_file_name(std::string_view base, std::string_view day_number, Date date);

}  // namespace updater
