#pragma once
// Names as messages print them. A file name, a path or an archive member's
// name may hold any byte; a control byte in it, printed raw, would break
// the line of the message or forge lines of its own on standard error
// ("x\nnodelist.999 written"). Every message that prints a name prints it
// through here.

#include <string>
#include <string_view>

namespace nl {

/// Whether a name's byte `c` is printed as it is: every byte but the control
/// bytes, those below 0x20 and 0x7F. 8-bit bytes are printed as they are,
/// since a name in any code page or in UTF-8 holds them.
constexpr bool prints_as_is(unsigned char c) { return c >= 0x20 && c != 0x7F; }

/// What a message prints in place of each control byte of a name.
inline constexpr char control_byte_mark = '?';

/// `name` as a message prints it: each control byte as "?", every other byte
/// as it is, so the result is exactly as long as `name`. Throws
/// std::bad_alloc when it cannot be held.
std::string printable_name(std::string_view name);

/// Writes `name` on standard error as printable_name gives it, allocating
/// nothing, for the frame's messages, some of which end a run that is out
/// of memory.
void err_write_name(std::string_view name);

}  // namespace nl
