#include "cli/CliCommands.h"

#include <algorithm>
#include <future>
#include <optional>
#include <string_view>

#include "cli/CliArguments.h"
#include "cli/GuideCommand.h"
#include "cli/NameSuggestions.h"
#include "core/catalogue/CatalogueText.h"
#include "core/catalogue/DisplayText.h"
#include "core/catalogue/MappedText.h"
#include "core/catalogue/PlainText.h"
#include "core/catalogue/TextFile.h"
#include "core/catalogue/XmlDom.h"
#include "core/channels/ChannelListBuilder.h"
#include "core/channels/Collation.h"
#include "core/channels/FavouritesStore.h"
#include "core/channels/Manager.h"
#include "core/settings/Applocalizer.h"
#include "core/settings/Settings.h"
#include "core/settings/UserFolders.h"

namespace pelnatro::cli {

namespace {

// Runs work over the catalogue text while the stored file is checked on a second core, as
// the window checks it at start. The check's refusal comes first (a missing or unreadable
// file: FileError; one that does not read as a catalogue document: XmlError); work's own
// exception counts only for a catalogue that passes.
template <typename Work>
void OverCatalogue(const CliContext& context, Work&& work) {
    const MappedText catalogue(context.folder / "DataTV.xml");
    std::future<void> check = std::async(std::launch::async, [&context, &catalogue] {
        CPelnatroManager::CheckCatalogue(context.folder, catalogue.bytes());
    });
    try {
        work(catalogue.text());
    } catch (...) {
        check.get();
        throw;
    }
    check.get();
}

std::filesystem::path FavouritesFile(const CliContext& context) {
    return context.folder / "favourites.xml";
}

ChannelKind KindOf(const ParsedOptions& options) {
    return options.Has("--radio") ? ChannelKind::Radio : ChannelKind::Tv;
}

ChannelKind OtherKind(ChannelKind kind) {
    return kind == ChannelKind::Radio ? ChannelKind::Tv : ChannelKind::Radio;
}

const char* ListName(ChannelKind kind) {
    return kind == ChannelKind::Radio ? "radio" : "TV";
}

// first, then the name of each record of the catalogue's section, as stored.
std::vector<std::string> SectionNames(std::string_view catalogue, std::string_view section,
                                      std::string_view first) {
    std::vector<std::string> names{std::string(first)};
    FieldValueScanner scanner(SectionText(catalogue, section).text, "name");
    for (std::string_view name; scanner.Next(name);) {
        names.emplace_back(name);
    }
    return names;
}

// The stored texts as the terminal shows them (and as they are typed): their display forms
// without control characters.
std::vector<std::string> DisplayForms(const std::vector<std::string>& stored) {
    std::vector<std::string> shown;
    shown.reserve(stored.size());
    for (const std::string& item : stored) {
        shown.push_back(PlainDisplayForm(item));
    }
    return shown;
}

// The stored form of the item shown as typed. Throws ArgumentError naming what was typed and
// the closest items.
std::string PickName(std::string_view what, const std::string& typed,
                     const std::vector<std::string>& items) {
    const std::vector<std::string> shown = DisplayForms(items);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (shown[i] == typed) {
            return items[i];
        }
    }
    std::string hint = DidYouMean(typed, shown);
    throw ArgumentError("unknown " + std::string(what) + " \"" + typed + "\"" +
                        (hint.empty() ? "; pelnatro-cli filters shows the names" : hint));
}

// The filter text for the option's name (the box's first item when the option is absent).
// section holds the names the box can show.
std::string FilterText(const ParsedOptions& options, std::string_view catalogue,
                       std::string_view option, std::string_view section, std::string_view all) {
    std::optional<std::string> typed = options.Value(option);
    if (!typed) {
        return std::string(all);
    }
    return PickName(option.substr(2), *typed, SectionNames(catalogue, section, all));
}

void PrintItems(std::ostream& out, const std::vector<std::string>& items) {
    for (const std::string& item : items) {
        out << PlainDisplayForm(item) << '\n';
    }
}

// Settings keys become element names, so only names that keep the file well-formed pass.
void CheckKey(const std::string& key) {
    auto nameStart = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
    };
    bool valid = !key.empty() && nameStart(static_cast<unsigned char>(key[0]));
    for (unsigned char c : key) {
        valid = valid && (nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.');
    }
    if (!valid) {
        throw UsageError("\"" + key + "\" is not a settings key");
    }
}

void CheckValue(const std::string& value) {
    for (unsigned char c : value) {
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            throw UsageError("a settings value cannot hold control characters");
        }
    }
}

// The listed records of the kind whose name is shown as typed, in catalogue order.
std::vector<std::string> RecordsNamed(std::string_view catalogue, ChannelKind kind,
                                      std::string_view typed) {
    ChannelList list =
        BuildChannelList(catalogue, kind, ChannelFilters{}, LocaleCollator(UserCollationLocale()));
    std::vector<std::string> records;
    RecordScanner scanner(list.listedRecords);
    for (std::string_view record; scanner.Next(record);) {
        if (PlainDisplayForm(FieldValue(record, "name")) == typed) {
            records.emplace_back(record);
        }
    }
    return records;
}

// "ID 5 (Deutschland)": a record's ID and, to tell it apart, its country's name.
std::string Described(std::string_view catalogue, std::string_view record) {
    const std::string_view id = FieldValue(record, "ID");
    const std::string_view country = FieldValue(record, "countryID");
    std::string text = "ID " + PlainDisplayForm(id);
    RecordScanner countries(SectionText(catalogue, "Countries").text);
    for (std::string_view entry; countries.Next(entry);) {
        if (FieldValue(entry, "ID") == country) {
            text += " (" + PlainDisplayForm(FieldValue(entry, "name")) + ")";
            break;
        }
    }
    return text;
}

// Which of the records named typed is meant: the one of the --id option, or the only one.
std::string ChooseRecord(std::string_view catalogue, const std::vector<std::string>& records,
                         const ParsedOptions& options, const std::string& typed, ChannelKind kind) {
    std::optional<std::string> id = options.Value("--id");
    if (!id && records.size() == 1) {
        return records[0];
    }
    std::string ids;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (id && PlainDisplayForm(FieldValue(records[i], "ID")) == *id) {
            return records[i];
        }
        if (i > 0) {
            ids += i + 1 == records.size() ? " and " : ", ";
        }
        ids += Described(catalogue, records[i]);
    }
    const bool radio = kind == ChannelKind::Radio;
    if (id) {
        throw ArgumentError(std::string("no ") + (radio ? "radio station" : "TV channel") +
                            " named \"" + typed + "\" has ID " + *id + ": " + ids);
    }
    throw ArgumentError(std::to_string(records.size()) +
                        (radio ? " radio stations" : " TV channels") + " are named \"" + typed +
                        "\": " + ids + "; pick one with --id ID");
}

void AddFavourite(const CliContext& context, const std::vector<std::string>& args) {
    ParsedOptions options = ParseOptions(args, {{"--radio"}, {"--id"}, 1, 1});
    const std::string& typed = options.positionals[0];
    const ChannelKind kind = KindOf(options);
    std::string record;
    OverCatalogue(context, [&](std::string_view catalogue) {
        const std::vector<std::string> records = RecordsNamed(catalogue, kind, typed);
        if (records.empty()) {
            std::string message = "\"" + typed + "\" is not in the " + ListName(kind) + " list";
            if (!RecordsNamed(catalogue, OtherKind(kind), typed).empty()) {
                message += kind == ChannelKind::Tv ? "; it is a radio station: add --radio"
                                                   : "; it is a TV channel: leave out --radio";
            } else {
                std::vector<std::string> names =
                    BuildChannelList(catalogue, kind, ChannelFilters{},
                                     LocaleCollator(UserCollationLocale()))
                        .names;
                message += DidYouMean(typed, DisplayForms(names));
            }
            throw ArgumentError(message);
        }
        record = ChooseRecord(catalogue, records, options, typed, kind);
    });
    FavouritesStore store(FavouritesFile(context));
    if (store.AddToFavourites(FieldValue(record, "name"), record) ==
        FavouritesStore::AddResult::AlreadyThere) {
        context.err << "\"" << typed << "\" is already a favourite\n";
    }
}

// The settings whose values the program reads, and the values it can use.
struct KnownKey {
    std::string_view key;
    std::vector<std::string_view> values;
    std::string_view choices;  // how the message offers them
};

const KnownKey kKnownKeys[] = {
    {"skin", {"0", "1"}, "0 (blue) or 1 (black)"},
    {"Language", {"English", "French", "German"}, "English, French or German"},
};

void CheckKnownValue(const std::string& key, const std::string& value) {
    for (const KnownKey& known : kKnownKeys) {
        if (known.key == key &&
            std::find(known.values.begin(), known.values.end(), value) == known.values.end()) {
            throw ArgumentError(key + " cannot be \"" + value + "\": use " +
                                std::string(known.choices));
        }
    }
}

}  // namespace

int RunChannels(const CliContext& context, const std::vector<std::string>& args) {
    ParsedOptions options =
        ParseOptions(args, {{"--radio", "--now"}, {"--country", "--genre", "--language"}, 0, 0});
    std::optional<CollatedNames> names;
    std::optional<ChannelList> list;
    OverCatalogue(context, [&](std::string_view catalogue) {
        LocaleCollator collator(UserCollationLocale());
        ChannelFilters filters;
        filters.country = FilterText(options, catalogue, "--country", "Countries", kAllCountries);
        filters.genre = FilterText(options, catalogue, "--genre", "Genres", kAllGenres);
        filters.language = FilterText(options, catalogue, "--language", "Languages", kAllLanguages);
        if (options.Has("--now")) {
            list.emplace(BuildChannelList(catalogue, KindOf(options), filters, collator));
        } else {
            names.emplace(BuildChannelNames(catalogue, KindOf(options), filters, collator));
        }
    });
    if (list) {
        PrintChannelsWithNow(context, *list);
        return 0;
    }
    std::string shown;
    for (std::size_t i = 0; i < names->size(); ++i) {
        shown += PlainDisplayForm(names->Name(i));
        shown.push_back('\n');
    }
    context.out << shown;
    return 0;
}

int RunFilters(const CliContext& context, const std::vector<std::string>& args) {
    ParsedOptions options = ParseOptions(args, {{"--radio"}, {"--country", "--genre"}, 0, 0});
    std::vector<std::string> countries;
    std::vector<std::string> genres;
    std::vector<std::string> languages;
    OverCatalogue(context, [&](std::string_view catalogue) {
        const std::string country =
            FilterText(options, catalogue, "--country", "Countries", kAllCountries);
        const std::string genre = FilterText(options, catalogue, "--genre", "Genres", kAllGenres);
        LocaleCollator collator(UserCollationLocale());
        ChannelKind kind = KindOf(options);

        // The TV or radio box is clicked: every box back to its first item, then the list and
        // all three boxes are filled again.
        ChannelFilters filters;
        ChannelList list = BuildChannelList(catalogue, kind, filters, collator);
        countries = FillCountries(catalogue);
        genres = FillGenres(catalogue, list.listedRecords, filters.country, collator);
        languages = FillLanguages(catalogue, list.listedRecords, collator);

        // A country is picked: genre and language go back to their first items; the list, the
        // genres and the languages follow.
        if (options.Value("--country")) {
            filters = ChannelFilters{};
            filters.country = country;
            list = BuildChannelList(catalogue, kind, filters, collator);
            genres = FillGenres(catalogue, list.listedRecords, filters.country, collator);
            languages = FillLanguages(catalogue, list.listedRecords, collator);
        }
        // A genre is picked: the language goes back to its first item; the list and the
        // languages follow.
        if (options.Value("--genre")) {
            filters.genre = genre;
            filters.language = std::string(kAllLanguages);
            list = BuildChannelList(catalogue, kind, filters, collator);
            languages = FillLanguages(catalogue, list.listedRecords, collator);
        }
    });

    context.out << "[countries]\n";
    PrintItems(context.out, countries);
    context.out << "[genres]\n";
    PrintItems(context.out, genres);
    context.out << "[languages]\n";
    PrintItems(context.out, languages);
    return 0;
}

int RunFavourites(const CliContext& context, const std::vector<std::string>& args) {
    if (args.empty()) {
        throw UsageError("favourites needs list, add, remove or clear");
    }
    const std::string& action = args[0];
    std::vector<std::string> rest(args.begin() + 1, args.end());

    if (action == "list") {
        ParseOptions(rest, {});
        FavouritesStore store(FavouritesFile(context));
        std::vector<std::string> names = store.Names();
        SortNames(names, LocaleCollator(UserCollationLocale()));
        PrintItems(context.out, names);
        return 0;
    }
    if (action == "add") {
        AddFavourite(context, rest);
        return 0;
    }
    if (action == "remove") {
        ParsedOptions options = ParseOptions(rest, {{}, {}, 1, 1});
        const std::string& name = options.positionals[0];
        FavouritesStore store(FavouritesFile(context));
        if (!store.DeleteFromFavourites(StoredForm(name))) {
            throw ArgumentError("no favourite is named \"" + name + "\"");
        }
        return 0;
    }
    if (action == "clear") {
        ParseOptions(rest, {});
        FavouritesStore store(FavouritesFile(context));
        store.DeleteAll();
        return 0;
    }
    throw UsageError("unknown favourites action " + action);
}

int RunSettings(const CliContext& context, const std::vector<std::string>& args) {
    if (args.empty()) {
        throw UsageError("settings needs get or set");
    }
    const std::string& action = args[0];
    std::vector<std::string> rest(args.begin() + 1, args.end());

    if (action == "get") {
        ParsedOptions options = ParseOptions(rest, {{}, {}, 1, 1});
        CheckKey(options.positionals[0]);
        CSettings settings(context.folder, SettingsAccess::ReadOnly);
        context.out << settings.ReadValue(options.positionals[0]) << '\n';
        return 0;
    }
    if (action == "set") {
        ParsedOptions options = ParseOptions(rest, {{}, {}, 2, 2});
        CheckKey(options.positionals[0]);
        CheckValue(options.positionals[1]);
        CheckKnownValue(options.positionals[0], options.positionals[1]);
        CSettings settings(context.folder);
        settings.WriteValue(options.positionals[0], options.positionals[1]);
        return 0;
    }
    throw UsageError("unknown settings action " + action);
}

int RunText(const CliContext& context, const std::vector<std::string>& args) {
    ParsedOptions options = ParseOptions(args, {{}, {"--language"}, 1, 1});
    CAppLocalizer localizer(context.folder, LanguageOfLocale(UserMessagesLocale()));
    const std::string file = localizer.FilePath().string();
    if (!localizer.Loaded()) {
        // The localizer keeps quiet about why; loading the file again tells.
        XmlDocument::LoadFile(localizer.FilePath());
        throw CommandError("\"" + file + "\": not a localizer file");
    }
    try {
        // The localizer answers "" for what it lacks: here that is an error, so that a
        // mistyped key or language is not taken for an empty text.
        const XmlDocument texts = XmlDocument::LoadFileAsUtf8(localizer.FilePath());
        const std::string language = options.Value("--language").value_or("English");
        const XmlNode section = texts.DocumentElement().FindChild(language);
        if (section.IsNull()) {
            throw ArgumentError("\"" + file + "\" has no language \"" + language + "\"");
        }
        const std::string& key = options.positionals[0];
        if (section.FindChild(key).IsNull()) {
            throw ArgumentError("\"" + file + "\" has no text \"" + key + "\" in " + language);
        }
        localizer.SelectLanguage(language);
        context.out << localizer.GetText(key) << '\n';
    } catch (const XmlError& e) {
        throw CommandError("\"" + file + "\": " + e.what());
    }
    return 0;
}

}  // namespace pelnatro::cli
