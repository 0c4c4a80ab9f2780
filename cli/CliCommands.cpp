#include "cli/CliCommands.h"

#include <optional>
#include <string_view>

#include "browser/ChannelListBuilder.h"
#include "browser/Collation.h"
#include "browser/FavouritesStore.h"
#include "catalogue/DisplayText.h"
#include "catalogue/TextFile.h"
#include "catalogue/XmlDom.h"
#include "cli/CliArguments.h"
#include "settings/Applocalizer.h"
#include "settings/Settings.h"
#include "settings/UserFolders.h"

namespace pelnatro::cli {

namespace {

std::string LoadCatalogue(const CliContext& context) {
    return LoadTextFile(context.folder / "DataTV.xml");
}

std::filesystem::path FavouritesFile(const CliContext& context) {
    return context.folder / "favourites.xml";
}

ChannelKind KindOf(const ParsedOptions& options) {
    return options.Has("--radio") ? ChannelKind::Radio : ChannelKind::Tv;
}

const char* ListName(ChannelKind kind) {
    return kind == ChannelKind::Radio ? "radio" : "TV";
}

// The filter text for a name given in display form, or the box's first item when the
// option is absent.
std::string FilterText(const ParsedOptions& options, std::string_view option,
                       std::string_view all) {
    std::optional<std::string> name = options.Value(option);
    return name ? StoredForm(*name) : std::string(all);
}

void PrintItems(std::ostream& out, const std::vector<std::string>& items) {
    for (const std::string& item : items) {
        out << DisplayForm(item) << '\n';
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

}  // namespace

int RunChannels(const CliContext& context, const std::vector<std::string>& args) {
    ParsedOptions options =
        ParseOptions(args, {{"--radio"}, {"--country", "--genre", "--language"}, 0, 0});
    std::string catalogue = LoadCatalogue(context);
    LocaleCollator collator(UserCollationLocale());
    ChannelFilters filters;
    filters.country = FilterText(options, "--country", kAllCountries);
    filters.genre = FilterText(options, "--genre", kAllGenres);
    filters.language = FilterText(options, "--language", kAllLanguages);
    PrintItems(context.out, BuildChannelList(catalogue, KindOf(options), filters, collator).names);
    return 0;
}

int RunFilters(const CliContext& context, const std::vector<std::string>& args) {
    ParsedOptions options = ParseOptions(args, {{"--radio"}, {"--country", "--genre"}, 0, 0});
    std::string catalogue = LoadCatalogue(context);
    LocaleCollator collator(UserCollationLocale());
    ChannelKind kind = KindOf(options);

    // The TV or radio box is clicked: every box back to its first item, then the list and
    // all three boxes are filled again.
    ChannelFilters filters;
    ChannelList list = BuildChannelList(catalogue, kind, filters, collator);
    std::vector<std::string> countries = FillCountries(catalogue);
    std::vector<std::string> genres =
        FillGenres(catalogue, list.listedRecords, filters.country, collator);
    std::vector<std::string> languages = FillLanguages(catalogue, list.listedRecords, collator);

    // A country is picked: genre and language go back to their first items; the list, the
    // genres and the languages follow.
    if (std::optional<std::string> country = options.Value("--country")) {
        filters = ChannelFilters{};
        filters.country = StoredForm(*country);
        list = BuildChannelList(catalogue, kind, filters, collator);
        genres = FillGenres(catalogue, list.listedRecords, filters.country, collator);
        languages = FillLanguages(catalogue, list.listedRecords, collator);
    }
    // A genre is picked: the language goes back to its first item; the list and the
    // languages follow.
    if (std::optional<std::string> genre = options.Value("--genre")) {
        filters.genre = StoredForm(*genre);
        filters.language = std::string(kAllLanguages);
        list = BuildChannelList(catalogue, kind, filters, collator);
        languages = FillLanguages(catalogue, list.listedRecords, collator);
    }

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
        ParsedOptions options = ParseOptions(rest, {{"--radio"}, {}, 1, 1});
        const std::string& name = options.positionals[0];
        std::string catalogue = LoadCatalogue(context);
        FavouritesStore store(FavouritesFile(context));
        ChannelKind kind = KindOf(options);
        ChannelList list = BuildChannelList(catalogue, kind, ChannelFilters{},
                                            LocaleCollator(UserCollationLocale()));
        switch (store.AddToFavourites(StoredForm(name), list.listedRecords)) {
            case FavouritesStore::AddResult::Added:
                return 0;
            case FavouritesStore::AddResult::AlreadyThere:
                context.err << "\"" << name << "\" is already a favourite\n";
                return 0;
            case FavouritesStore::AddResult::NotListed:
                break;
        }
        throw CommandError("\"" + name + "\" is not in the " + ListName(kind) + " list");
    }
    if (action == "remove") {
        ParsedOptions options = ParseOptions(rest, {{}, {}, 1, 1});
        const std::string& name = options.positionals[0];
        FavouritesStore store(FavouritesFile(context));
        if (!store.DeleteFromFavourites(StoredForm(name))) {
            throw CommandError("no favourite is named \"" + name + "\"");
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
        CSettings settings(context.folder);
        context.out << settings.ReadValue(options.positionals[0]) << '\n';
        return 0;
    }
    if (action == "set") {
        ParsedOptions options = ParseOptions(rest, {{}, {}, 2, 2});
        CheckKey(options.positionals[0]);
        CheckValue(options.positionals[1]);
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
        if (std::optional<std::string> language = options.Value("--language")) {
            localizer.SelectLanguage(*language);
        }
        context.out << localizer.GetText(options.positionals[0]) << '\n';
    } catch (const XmlError& e) {
        throw CommandError("\"" + file + "\": " + e.what());
    }
    return 0;
}

}  // namespace pelnatro::cli
