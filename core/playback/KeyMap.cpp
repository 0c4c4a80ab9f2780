#include "core/playback/KeyMap.h"

#include <vector>

namespace pelnatro {

namespace {

// The keys column of the help is this wide, the indent not counted.
constexpr std::size_t kKeyColumn = 20;

std::string_view ShownKey(std::string_view key) {
    return key == "Return" ? std::string_view("Enter") : key;
}

}  // namespace

bool Reaches(KeyReach reach, FocusOwner owner) {
    switch (reach) {
        case KeyReach::Anywhere:
            return owner != FocusOwner::OpenDropDown;
        case KeyReach::OutsideText:
            return owner == FocusOwner::Window || owner == FocusOwner::List;
        case KeyReach::WindowOnly:
            return owner == FocusOwner::Window;
    }
    return false;
}

KeyAction ActionFor(std::string_view key, FocusOwner owner) {
    for (const KeyBinding& binding : kKeyBindings) {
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
    }
    return "";
}

std::string KeyHelpText(std::string_view indent) {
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
        if (lines.empty() || lines.back().first != binding.action) {
            lines.emplace_back(binding.action, std::string());
        } else {
            lines.back().second += ", ";
        }
        lines.back().second += ShownKey(binding.key);
    }
    std::string text;
    for (const auto& [action, keys] : lines) {
        text.append(indent).append(keys);
        text.append(kKeyColumn > keys.size() ? kKeyColumn - keys.size() : 1, ' ');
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
