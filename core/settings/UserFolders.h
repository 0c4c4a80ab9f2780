#pragma once
// Where things are on this system: the program's folder, the user's folders and locale.

#include <filesystem>
#include <string>

namespace pelnatro {

// The folder of the running executable (/proc/self/exe).
std::filesystem::path ExecutableFolder();
// $HOME, else the password database's home folder.
std::filesystem::path HomeFolder();
// The program's cache folder: $XDG_CACHE_HOME/pelnatro when that is an absolute path, else
// $HOME/.cache/pelnatro.
std::filesystem::path UserCacheFolder();
// The user's videos folder as `xdg-user-dir VIDEOS` reports it, else $HOME/Videos.
std::filesystem::path UserVideosFolder();
// The locale name for messages: LC_ALL, else LC_MESSAGES, else LANG ("" when none).
std::string UserMessagesLocale();
// The locale name for sorting: LC_ALL, else LC_COLLATE, else LANG ("" when none).
std::string UserCollationLocale();
// The language part of a locale name: "ru_RU.UTF-8" -> "ru"; "" for "", "C", "POSIX".
std::string LanguageOfLocale(const std::string& locale);

}  // namespace pelnatro
