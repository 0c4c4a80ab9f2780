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
// Appends DisplayForm(stored) to out.
void AppendDisplayForm(std::string& out, std::string_view stored);

// Escapes a display text as the DOM writes element text: & < > and control characters
// other than tab, CR and LF. StoredForm(DisplayForm(s)) == s for every text the DOM wrote.
std::string StoredForm(std::string_view display);
// Appends StoredForm(display) to out.
void AppendStored(std::string& out, std::string_view display);

// The escapes of the catalogue service's canonical documents, which any XML parser reads
// back to the same value. Stored versions hold these bytes and are compared byte for byte,
// so what they write must never change.
//
// Appends text escaped for element content: & < > as named references, CR as "&#13;" (a
// parser would turn a raw one into LF); other bytes as they stand.
void AppendEscapedText(std::string& out, std::string_view text);
// Appends text escaped for a double-quoted attribute value: & < > " as named references,
// tab, LF and CR as "&#9;", "&#10;", "&#13;" (a parser would turn raw ones into spaces).
void AppendEscapedAttribute(std::string& out, std::string_view text);

}  // namespace pelnatro
