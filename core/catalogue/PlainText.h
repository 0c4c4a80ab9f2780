#pragma once
// Texts from outside (a playlist's names and links, the request headers it asks for) as they
// may be stored, sent and shown: without control characters. XML 1.0 cannot hold the C0
// controls even as references, a CR LF in a header value would start a header of the
// sender's choosing, and ESC or CSI would drive the terminal that shows the text.

#include <string>
#include <string_view>

namespace pelnatro {

// True when text holds nothing PlainText changes.
bool IsPlainText(std::string_view text);

// text without control characters: a tab becomes a space; the other C0 controls (CR and LF
// too), DEL, the C1 controls (U+0080 to U+009F) and the noncharacters U+FFFE and U+FFFF,
// which XML cannot hold, are left out. Other bytes stay as they are.
std::string PlainText(std::string_view text);

// The display form of a stored catalogue text (DisplayForm), made plain: what a terminal
// may be given of a catalogue that an earlier version wrote with control characters.
std::string PlainDisplayForm(std::string_view stored);

}  // namespace pelnatro
