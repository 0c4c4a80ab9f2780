// Relative links resolved against a playlist's own link: the examples of RFC 3986 section
// 5.4, and the shapes playlists give.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/sources/LinkReference.h"

namespace pelnatro {
namespace {

TEST(LinkReferenceTest, ResolvesTheExamplesOfTheStandard) {
    const std::string base = "http://a/b/c/d;p?q";
    const std::vector<std::pair<std::string, std::string>> cases = {
        // Section 5.4.1.
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        // Section 5.4.2.
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
    };
    for (const auto& [reference, target] : cases) {
        EXPECT_EQ(ResolveReference(base, reference), target) << "\"" << reference << "\"";
    }
}

// A base with a port and no path gets a "/" before the reference. The base's user and password
// carry over, but its query and fragment do not. A reference starting with "//" takes only the
// base's scheme.
TEST(LinkReferenceTest, ResolvesAgainstPlaylistLinks) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"http://h:8080", "live/a.m3u8", "http://h:8080/live/a.m3u8"},
        {"https://u:p@h/lists/tv.m3u?token=1#top", "../hls/b.m3u8?x=2",
         "https://u:p@h/hls/b.m3u8?x=2"},
        {"https://h/tv.m3u", "//cdn.example/c.ts", "https://cdn.example/c.ts"},
        {"https://h/a/tv.m3u", "/radio/d.mp3", "https://h/radio/d.mp3"},
    };
    for (const auto& [base, reference, target] : cases) {
        EXPECT_EQ(ResolveReference(base, reference), target) << base << " " << reference;
    }
    // A drive path such as "C:\tv\a.ts" counts as having a scheme, so it is never joined to a
    // base. A colon after a "/", a leading "//" or a leading digit does not make a scheme.
    EXPECT_TRUE(HasScheme("rtmp://h/live"));
    EXPECT_TRUE(HasScheme("C:\\tv\\a.ts"));
    EXPECT_FALSE(HasScheme("live/a:b.m3u8"));
    EXPECT_FALSE(HasScheme("//h/x"));
    EXPECT_FALSE(HasScheme("1a:b"));
}

}  // namespace
}  // namespace pelnatro
