#pragma once
// The playlist sources' results in the localizer's language: what a refresh did, made from
// the outcome's figures, and why a source failed, made from the core's English sentence.

#include <QString>
#include <cstddef>
#include <functional>
#include <string>

namespace pelnatro {

struct SourceOutcome;

// A localizer text by key, its English default when the localizer has none.
using SourceTextFn = std::function<QString(const char* key, const char* english)>;

// One line naming the source; in English the words of DescribeOutcome.
QString OutcomeText(const SourceOutcome& outcome, const SourceTextFn& text);

// A failure sentence of the core ("source "name" (location): reason") in the localizer's
// language; a part it does not know (a system's own message) stays as it is.
QString FailureText(const std::string& english, const SourceTextFn& text);

// A programme guide's fetch failure of the core ("the guide at link answered HTTP 404") in
// the localizer's language; a line it does not know stays as it is.
QString GuideProblemText(const std::string& english, const SourceTextFn& text);

// The line for a source removed with its channels.
QString RemovedText(const std::string& name, std::size_t channels, const SourceTextFn& text);

// The result cell of a source whose new edition of channels channels waits for confirmation.
QString HeldText(std::size_t channels, const SourceTextFn& text);

}  // namespace pelnatro
