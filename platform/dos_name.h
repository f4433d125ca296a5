#pragma once
// DOS file-name rules that every host's directory search applies alike.

#include <string_view>

namespace platform {

/// Whether `name` has the 8.3 form: a base of 1 to 8 characters, optionally
/// a "." and an extension of 0 to 3 characters, and no second dot.
bool is_dos_name(std::string_view name);

/// Whether `name` matches `pattern`, letters compared without regard to
/// case; "*" stands for any run of characters, "?" for any one.
bool matches_dos_pattern(std::string_view pattern, std::string_view name);

/// Whether `name` begins with `prefix`, letters compared without regard to
/// case and every other character, "*" and "?" included, as it is.
bool begins_any_case(std::string_view name, std::string_view prefix);

}  // namespace platform
