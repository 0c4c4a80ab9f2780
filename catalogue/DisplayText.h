#pragma once
// Stored form and display form of catalogue values. The catalogue keeps values as the DOM
// wrote them ("AT&amp;T"); people see and type "AT&T". Scanning, files and favourites
// keep the stored bytes; windows, the command line and the player get the display form.

#include <string>
#include <string_view>

namespace pelnatro {

// Resolves character references (&amp; &lt; &gt; &quot; &apos; &#NN; &#xHH;) into UTF-8.
// Anything that is not a well-formed reference stays as it stands.
std::string DisplayForm(std::string_view stored);

// Escapes a display text as the DOM writes element text: & < > and control characters
// other than tab, CR and LF. StoredForm(DisplayForm(s)) == s for every text the DOM wrote.
std::string StoredForm(std::string_view display);

}  // namespace pelnatro
