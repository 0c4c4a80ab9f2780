#pragma once
// The names closest to one a person typed, for "did you mean" hints.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro::cli {

// Up to max of names (UTF-8, as shown) close to typed, compared after Unicode case folding:
// an edit distance (characters inserted, deleted or replaced) of at most a third of the
// longer text, or holding typed as a part. Nearest first, ties in the order of names;
// each name once.
std::vector<std::string> ClosestNames(std::string_view typed, const std::vector<std::string>& names,
                                      std::size_t max = 3);

// The hint appended to a message about typed: "; did you mean "A", "B" or "C"?", or ""
// when no name is close.
std::string DidYouMean(std::string_view typed, const std::vector<std::string>& names);

}  // namespace pelnatro::cli
