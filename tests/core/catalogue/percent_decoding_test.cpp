// %XX escapes as links and request paths carry them: every escape with two hex digits
// becomes its byte, anything else stays as written.

#include "core/catalogue/PercentDecoding.h"

#include <gtest/gtest.h>

#include <string>

namespace pelnatro {
namespace {

TEST(PercentDecoded, DecodesEscapesAndKeepsWhatIsNotOne) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"My%20Box/1.0", "My Box/1.0"},
        {"%2f%2F", "//"},                      // either case
        {"Box%0D%0ACookie", "Box\r\nCookie"},  // control bytes too: callers filter them
        {"%%41", "%A"},                        // a lone % before an escape
        {"100%", "100%"},                      // no digits
        {"a%4", "a%4"},                        // one digit at the end
        {"%4g%g4", "%4g%g4"},                  // not hex
        {"%E2%82%AC", "\xE2\x82\xAC"},         // bytes, not characters
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PercentDecoded(c.in), c.out) << c.in;
    }
}

}  // namespace
}  // namespace pelnatro
