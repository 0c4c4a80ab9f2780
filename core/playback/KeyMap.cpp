/*
 * Decides which action a key triggers given where the focus is, and builds the key help from the
 * same binding table. ActionFor takes the first binding with that key and checks its reach against
 * the focus owner. KeyHelpText walks the listed bindings in table order, joins the keys of
 * neighbouring bindings with the same action on one line, pads them to a column and adds the
 * action's description, passing each English text through describe.
 */
#include "core/playback/KeyMap.h"

#include <algorithm>
#include <vector>

namespace pelnatro {

namespace {

// The keys column of the help is this wide, the indent not counted.
constexpr std::size_t kKeyColumn = 20;

std::string_view ShownKey(std::string_view key) {
    // Only "Return" is renamed; every other key name is shown as stored.
    return key == "Return" ? std::string_view("Enter") : key;
}

// A key as the help shows it: each name of "Ctrl+Down" passed through describe.
std::string DescribedKey(std::string_view key,
                         const std::function<std::string(std::string_view)>& describe) {
    std::string shown;
    // "Ctrl+Down": the first pass finds '+' at 4 and describes "Ctrl", the next finds none
    // (clamped to 9) and describes "Down", then start 10 ends the loop; a key without '+' is
    // described whole.
    for (std::size_t start = 0; start <= key.size();) {
        const std::size_t plus = std::min(key.find('+', start), key.size());
        if (start > 0) {
            shown += '+';
        }
        shown += describe(key.substr(start, plus - start));
        start = plus + 1;
    }
    return shown;
}

// How many characters a UTF-8 text shows (its bytes less the continuation bytes).
std::size_t ShownLength(std::string_view text) {
    std::size_t length = 0;
    for (const char c : text) {
        // Bytes of the form 10xxxxxx continue a character, so "é" (two bytes) counts as one.
        length += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return length;
}

}  // namespace

bool Reaches(KeyReach reach, FocusOwner owner) {
    switch (reach) {
        case KeyReach::Anywhere:
            // Even the widest reach never gets a key to an open drop-down list.
            return owner != FocusOwner::OpenDropDown;
        case KeyReach::OutsideText:
            return owner == FocusOwner::Window || owner == FocusOwner::Button ||
                   owner == FocusOwner::List;
        case KeyReach::OutsideControls:
            return owner == FocusOwner::Window || owner == FocusOwner::List;
        case KeyReach::WindowOnly:
            return owner == FocusOwner::Window || owner == FocusOwner::Button;
    }
    // Reached only for a value outside the enumeration.
    return false;
}

KeyAction ActionFor(std::string_view key, FocusOwner owner) {
    for (const KeyBinding& binding : kKeyBindings) {
        // The first binding with the key decides; a later binding for the same key is never tried,
        // even when its reach would allow it.
        if (binding.key == key) {
            return Reaches(binding.reach, owner) ? binding.action : KeyAction::None;
        }
    }
    return KeyAction::None;
}

std::string_view ActionDescription(KeyAction action) {
    switch (action) {
        case KeyAction::None:
            return "";
        case KeyAction::PlaySelected:
            return "play the selected channel";
        case KeyAction::PlayNext:
            return "play the next channel of the list";
        case KeyAction::PlayPrevious:
            return "play the previous channel of the list";
        case KeyAction::PlayLast:
            return "play the channel played before again";
        case KeyAction::TogglePause:
            return "pause or resume";
        case KeyAction::ToggleMute:
            return "mute or unmute";
        case KeyAction::ToggleFullScreen:
            return "full screen on or off";
        case KeyAction::LeaveFullScreen:
            return "leave full screen";
        case KeyAction::VolumeUp:
            return "volume up";
        case KeyAction::VolumeDown:
            return "volume down";
        case KeyAction::ShowSchedule:
            return "show the selected channel's programme guide";
    }
    return "";
}

std::string KeyHelpText(std::string_view indent) {
    // The identity describe leaves every text in English.
    return KeyHelpText(indent, [](std::string_view english) { return std::string(english); });
}

std::string KeyHelpText(std::string_view indent,
                        const std::function<std::string(std::string_view english)>& describe) {
    // The bindings stand grouped by action: one line a group.
    std::vector<std::pair<KeyAction, std::string>> lines;
    for (const KeyBinding& binding : kKeyBindings) {
        if (!binding.listed) {
            continue;
        }
        // Only adjacent bindings share a line; the same action after a different one starts a new
        // line.
        if (lines.empty() || lines.back().first != binding.action) {
            lines.emplace_back(binding.action, std::string());
        } else {
            lines.back().second += ", ";
        }
        lines.back().second += DescribedKey(ShownKey(binding.key), describe);
    }
    std::string text;
    for (const auto& [action, keys] : lines) {
        // Measured after describe, so translated key names are padded by the characters they show.
        const std::size_t length = ShownLength(keys);
        text.append(indent).append(keys);
        // Keys 20 characters or wider get a single space: "Ctrl+Down" (9) gets 11.
        text.append(kKeyColumn > length ? kKeyColumn - length : 1, ' ');
        text.append(describe(ActionDescription(action))).append("\n");
    }
    text.append(indent)
        .append(describe("M and F act outside the channel list, whose letters search it."))
        .append("\n");
    text.append(indent)
        .append(describe("A filter box keeps its own keys, an open drop-down list every key."))
        .append("\n");
    return text;
}

}  // namespace pelnatro
