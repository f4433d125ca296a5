#pragma once
// A packed file known by its first bytes, whatever its name says.

#include <cstddef>
#include <string_view>

namespace updater {

enum class PackedFormat { none, zip, lha, rar, seven_zip, arc, arj };

/// How many first bytes packed_format needs to tell every format; fewer
/// (a shorter file) still give an answer from what there is.
inline constexpr std::size_t packed_signature_size = 32;

/// The format whose signature the file's first bytes (`size` of them, the
/// whole file when it is shorter than packed_signature_size) carry, or
/// none for a text. Never guesses from a name.
PackedFormat packed_format(const char* bytes, std::size_t size);

/// The format's name as notes write it: "zip", "LHA", "RAR", "7z", "ARC",
/// "ARJ" (empty for none).
std::string_view packed_format_name(PackedFormat format);

}  // namespace updater
