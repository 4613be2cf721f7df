// paste: pasted text as the program should receive it, and the focus reports. Inside a
// bracketed paste nothing may end the bracket early or smuggle a control sequence in.
#pragma once

#include <string>
#include <string_view>

namespace vexa::vt {

// The bytes for a paste. Bracketed: ESC[200~ text ESC[201~, with any ESC[201~ in the text
// taken out and every other ESC and C1 control dropped, so that the text can neither close the
// bracket nor carry a control sequence. Not bracketed: the text with line ends sent as CR, as typed
// Enter keys would be.
std::string encode_paste(std::string_view text, bool bracketed);

// False when the text holds a line end, an ESC or a C1 control: pasting it unbracketed would
// run commands.
bool paste_is_safe(std::string_view text);

// CSI I when the terminal gains focus, CSI O when it loses it (mode 1004).
std::string_view encode_focus(bool gained);

}  // namespace vexa::vt
