#pragma once
// The names of the lists in the nodelist folder: the name MENDO writes the
// current list under, and the list the other tools' search would choose.

#include <string>
#include <string_view>
#include <vector>

#include "updater/first_line.h"

namespace updater {

/// Whether `entry` is named with `base` and a dot, letters compared without
/// regard to case.
bool named_with_base(std::string_view entry, std::string_view base);

/// The base the current list is written under: as the start file writes it
/// when the start is a plain file of the nodelist folder named with the list
/// base (`start_entry` empty otherwise), else `list_base` as the setting
/// gives it.
std::string written_base(std::string_view start_entry, std::string_view list_base);

/// "BASE.nnn": nnn the day number of the first line when it gives one (as
/// written), else the date's day of the year in three digits.
std::string list_file_name(std::string_view base, std::string_view day_number, Date date);

/// The entry the other tools' search picks among `entries` of the nodelist
/// folder: named with `base`, its extension beginning with a digit, the
/// highest extension compared as text, when it reads as more than zero.
/// Empty when there is none.
std::string searched_list(const std::vector<std::string>& entries, std::string_view base);

}  // namespace updater
