/*
 * Defines, as constexpr UiText pairs of a lookup key and an English text, every label, prompt,
 * outcome line and failure reason the sources dialog and its menu item show. The code that shows a
 * text fills its %1, %2 and later placeholders in their stated order. Each text that states a
 * count comes twice, in a plural form and a singular form whose key ends in "One", and
 * SingularCounts tells which counts take the singular. Keys must stay unique and unchanged,
 * because a language's texts are found by these keys and a renamed key no longer matches them.
 */
#pragma once
// The texts of the "Channel sources" dialog and its menu item: localizer keys with their
// English defaults.

#include "core/settings/TextTable.h"

namespace pelnatro::texts {

inline constexpr UiText kChannelSources{"ChannelSources", "Channel sources"};
inline constexpr UiText kSourceName{"SourceName", "Name"};
inline constexpr UiText kSourceLocation{"SourceLocation", "Link or file"};
inline constexpr UiText kSourceChannels{"SourceChannels", "Channels"};
// The column header names UTC, so the times shown under it must be in UTC.
inline constexpr UiText kSourceChecked{"SourceChecked", "Refreshed (UTC)"};
inline constexpr UiText kSourceResult{"SourceResult", "Last result"};
inline constexpr UiText kAddLink{"AddLink", "Add link..."};
inline constexpr UiText kAddFile{"AddFile", "Add file..."};
inline constexpr UiText kRenameSource{"RenameSource", "Rename..."};
inline constexpr UiText kRemoveSource{"RemoveSource", "Remove"};
inline constexpr UiText kRefreshNow{"RefreshNow", "Refresh now"};
// The button that accepts a held edition, the case that kSourceHeld and kOutcomeHeld describe.
inline constexpr UiText kConfirmEdition{"ConfirmEdition", "Accept new edition"};
inline constexpr UiText kSourceWorking{"SourceWorking", "Fetching playlists..."};
inline constexpr UiText kSourceOk{"SourceOk", "OK"};
// %1 is the channel count of the new edition waiting for confirmation; kSourceHeldOne is the form
// for a singular count.
inline constexpr UiText kSourceHeld{"SourceHeld", "New edition has %1 channels: accept it?"};
inline constexpr UiText kPlaylistLink{"PlaylistLink", "Playlist link (http or https):"};
inline constexpr UiText kSourceNewName{"SourceNewName", "New name:"};
// A source's programme guide: the button, its prompt and refusal, and the line under the
// table ("%1" the guide links).
inline constexpr UiText kSourceGuideButton{"SourceGuideButton", "Guide link..."};
// The prompt allows an empty answer, which stands for a source with no guide link.
inline constexpr UiText kSourceGuidePrompt{"SourceGuidePrompt",
                                           "Programme guide link (http or https; empty for none):"};
// Shown when the answer to kSourceGuidePrompt is neither empty nor an http or https link.
inline constexpr UiText kSourceGuideRefused{
    "SourceGuideRefused", "A programme guide link must be an http or https link."};
inline constexpr UiText kSourceGuideLine{"SourceGuideLine", "Programme guide: %1"};
inline constexpr UiText kSourceGuideNone{"SourceGuideNone", "none"};
// Why a programme guide could not be fetched (%1 its link, %2 a figure or the reason).
inline constexpr UiText kGuideAnswered{"GuideAnswered", "the guide at %1 answered HTTP %2"};
inline constexpr UiText kGuideNotFetched{"GuideNotFetched", "cannot fetch the guide at %1: %2"};
inline constexpr UiText kGuideNotKept{"GuideNotKept", "cannot keep the guide at %1: %2"};
// %2 is the size limit in megabytes, not the guide's actual size.
inline constexpr UiText kGuideTooLarge{"GuideTooLarge",
                                       "the guide at %1 is larger than %2 MB and is refused"};
inline constexpr UiText kGuideEmpty{"GuideEmpty", "the guide at %1 sent an empty guide"};
inline constexpr UiText kGuideNotXmltv{"GuideNotXmltv", "the guide at %1 is not an XMLTV guide"};
// The dialog's close button.
inline constexpr UiText kSourcesClose{"SourcesClose", "Close"};

// A refresh's outcome: %1 the source's name, then its figures.
inline constexpr UiText kOutcomeUpdated{
    "OutcomeUpdated", "Source \"%1\": %2 channels (%3 added, %4 changed, %5 removed)"};
// Begins with a comma and a space, so it reads as a tail after an outcome line; %1 is the number
// of entries left out.
inline constexpr UiText kOutcomeSkipped{"OutcomeSkipped", ", %1 entries left out (see Log.xml)"};
inline constexpr UiText kOutcomeUnchanged{"OutcomeUnchanged",
                                          "Source \"%1\": unchanged, %2 channels"};
// %2 is the new edition's channel count and %3 the stored one; the stored channels stay until
// kConfirmEdition is used.
inline constexpr UiText kOutcomeHeld{
    "OutcomeHeld",
    "Source \"%1\": the new edition has %2 channels instead of %3; the stored channels are kept "
    "until the refresh is confirmed"};
inline constexpr UiText kSourceRemoved{"SourceRemoved",
                                       "Source \"%1\" removed with its %2 channels"};
// The same texts where their count takes the singular: the counts that do are the
// language's SingularCounts, separated by spaces ("1"; in French "0 1").
inline constexpr UiText kSingularCounts{"SingularCounts", "1"};
// Used instead of kSourceHeld when the count is among the language's SingularCounts.
inline constexpr UiText kSourceHeldOne{"SourceHeldOne", "New edition has %1 channel: accept it?"};
inline constexpr UiText kOutcomeUpdatedOne{
    "OutcomeUpdatedOne", "Source \"%1\": %2 channel (%3 added, %4 changed, %5 removed)"};
// Singular form of kOutcomeSkipped; which form applies depends on its own count, not on the count
// of the line it follows.
inline constexpr UiText kOutcomeSkippedOne{"OutcomeSkippedOne",
                                           ", %1 entry left out (see Log.xml)"};
inline constexpr UiText kOutcomeUnchangedOne{"OutcomeUnchangedOne",
                                             "Source \"%1\": unchanged, %2 channel"};
inline constexpr UiText kOutcomeHeldOne{
    "OutcomeHeldOne",
    "Source \"%1\": the new edition has %2 channel instead of %3; the stored channels are kept "
    "until the refresh is confirmed"};
// Singular form of kSourceRemoved, chosen by %2, the channel count.
inline constexpr UiText kSourceRemovedOne{"SourceRemovedOne",
                                          "Source \"%1\" removed with its %2 channel"};
// A failure: the source's name, its location, and the reason.
inline constexpr UiText kFailureAt{"FailureAt", "source \"%1\" (%2): %3"};
// The same failure line without the location, for a failure that has no location to show.
inline constexpr UiText kFailureOf{"FailureOf", "source \"%1\": %2"};
// The reasons a playlist cannot be fetched or read (%1, %2: figures or a system's message).
inline constexpr UiText kReasonLogin{"ReasonLogin", "the server asks for a login (HTTP 401)"};
inline constexpr UiText kReasonForbidden{"ReasonForbidden", "the server refuses access (HTTP 403)"};
inline constexpr UiText kReasonNotFound{"ReasonNotFound",
                                        "the server has no such playlist (HTTP 404)"};
inline constexpr UiText kReasonGone{"ReasonGone",
                                    "the playlist is gone from the server (HTTP 410)"};
// The general case for statuses without a text of their own, such as those that kReasonLogin,
// kReasonForbidden, kReasonNotFound and kReasonGone cover.
inline constexpr UiText kReasonStatus{"ReasonStatus", "the server answered HTTP %1"};
inline constexpr UiText kReasonTooLarge{"ReasonTooLarge", "the playlist is larger than %1 MB"};
inline constexpr UiText kReasonUnreached{"ReasonUnreached", "cannot reach the server: %1"};
// This figure is in milliseconds, while kReasonTooSlow and kReasonStalled take seconds.
inline constexpr UiText kReasonNoAnswer{"ReasonNoAnswer", "the server did not answer within %1 ms"};
// Two figures: %1 is the limit for the whole transfer, %2 the longest time allowed with nothing
// arriving.
inline constexpr UiText kReasonTooSlow{
    "ReasonTooSlow", "the playlist did not arrive within %1 s, or nothing arrived for %2 s"};
inline constexpr UiText kReasonStalled{"ReasonStalled",
                                       "the transfer stalled (nothing arrived for %1 s)"};
inline constexpr UiText kReasonRedirects{"ReasonRedirects", "the link redirects too often"};
// %1 is the number of bytes received; the variants that follow add where the data ended early.
inline constexpr UiText kReasonCutOff{"ReasonCutOff", "the download was cut off after %1 bytes"};
inline constexpr UiText kReasonCutOffEntry{
    "ReasonCutOffEntry",
    "the download was cut off after %1 bytes (it ends inside an #EXTINF entry)"};
inline constexpr UiText kReasonCutOffCompressed{
    "ReasonCutOffCompressed",
    "the download was cut off after %1 bytes (its compressed data ends early)"};
inline constexpr UiText kReasonCutOffGuide{
    "ReasonCutOffGuide",
    "the download was cut off after %1 bytes (it ends before its closing </tv>)"};
inline constexpr UiText kReasonCutOffGzip{
    "ReasonCutOffGzip", "the download was cut off after %1 bytes (its gzip data ends early)"};
inline constexpr UiText kReasonTransfer{"ReasonTransfer", "the transfer failed: %1"};
inline constexpr UiText kReasonEmpty{"ReasonEmpty", "the playlist is empty"};
// Each of these reasons describes content that arrived but cannot be read as a playlist.
inline constexpr UiText kReasonBinary{"ReasonBinary", "it holds binary data, not a playlist"};
inline constexpr UiText kReasonWebPage{"ReasonWebPage", "it is a web page (HTML), not a playlist"};
inline constexpr UiText kReasonNoEntry{"ReasonNoEntry", "the playlist holds no playable entry"};
inline constexpr UiText kReasonNotAFile{"ReasonNotAFile", "not a file"};
inline constexpr UiText kReasonNotPlaylist{
    "ReasonNotPlaylist", "it is not a playlist (no #EXTM3U line and no playable entry)"};
// What cannot be added, renamed or found.
inline constexpr UiText kErrorNotFileLink{"ErrorNotFileLink", "\"%1\" is not a local file link"};
// %1 is the location as given, shown back to the user unchanged.
inline constexpr UiText kErrorNotLink{"ErrorNotLink",
                                      "\"%1\" is neither an http or https link nor a file"};
inline constexpr UiText kErrorNoPlaylist{"ErrorNoPlaylist", "no playlist given"};
inline constexpr UiText kErrorNoFile{"ErrorNoFile", "the playlist file \"%1\" does not exist"};
inline constexpr UiText kErrorNotPlaylistFile{
    "ErrorNotPlaylistFile", "\"%1\" is not a playlist file (a folder, a device or a pipe)"};
// %1 is the location given and %2 the name of the source that already has it.
inline constexpr UiText kErrorListed{"ErrorListed", "\"%1\" is already the source \"%2\""};
inline constexpr UiText kErrorNameTaken{"ErrorNameTaken", "there is already a source named \"%1\""};
inline constexpr UiText kErrorNoSource{"ErrorNoSource", "there is no source named \"%1\""};
inline constexpr UiText kErrorNoName{"ErrorNoName", "a source needs a name"};
// The system's messages met most often.
inline constexpr UiText kReasonRefused{"ReasonRefused", "Connection refused"};
// The English wording of common system messages, given keys so a language can show its own
// wording.
inline constexpr UiText kReasonNoSuchFile{"ReasonNoSuchFile", "No such file or directory"};
inline constexpr UiText kReasonNoAccess{"ReasonNoAccess", "Permission denied"};
// %1 is the host name that could not be resolved.
inline constexpr UiText kReasonNoHost{"ReasonNoHost", "Could not resolve host: %1"};

}  // namespace pelnatro::texts
