/*
 * GenerateCatalogue writes one SOAP envelope text in a single pass. Channel records go out as they
 * are drawn, and their genre links are collected and written afterwards, followed by the country,
 * language and genre tables and an empty DELETE section. All randomness comes from one mt19937
 * seeded by the caller, so the same item count and seed always yield the same text. Zipf samplers
 * pick country, language and genre by rank, so index 0 of each is the most likely draw.
 */
#pragma once
// Catalogue texts of any size for benchmarks, shaped like the real ones: about 200
// countries and 100 languages of very different sizes, 30 genres with 0 to 3 links per
// channel, a tenth radio stations, a few web pages and closed channels, names in several
// scripts with repeats and escaped characters. Lines end with CR LF, as loaded texts do.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace pelnatro::bench {

// The text plus the name at rank 0 of each table, the entry the weighted draws favour most, for
// use as filter values.
struct GeneratedCatalogue {
    std::string text;
    std::string biggestCountry;  // the country with the most channels
    std::string commonGenre;     // the genre with the most links
    std::string commonLanguage;  // the language with the most channels
};

namespace detail {

// Sixteen syllables, so two of them can index a 256-entry grid in IndexWord; each starts with a
// lowercase ASCII letter, which the capitalising step needs.
inline const char* const kSyllables[] = {"no",  "ra",  "vi",  "ka", "lo", "ten", "mar", "sol",
                                         "bel", "dor", "ska", "ri", "an", "to",  "me",  "lu"};
// The name parts mix accented, Cyrillic and Japanese UTF-8 text with an already escaped ampersand,
// so names go into the XML unchanged.
inline const char* const kFirstWords[] = {
    "Nord", "Sun",    "Radio", "Star", "Kanal", "Mega", "Info",   "Sport",  "Music",
    "Kino", "Tele",   "Café",  "Öko",  "Club",  "City", "Family", "Первый", "Новый",
    "東京", "さくら", "Canal", "Ciné", "Rock",  "Jazz", "Kids",   "Q&amp;A"};
inline const char* const kLastWords[] = {"TV",   "HD",   "24",  "Plus",     "One", "FM",
                                         "Live", "News", "Max", "&amp; Co", "ТВ",  "テレビ"};

// A distinct word for each index below 256, with a random tail.
inline std::string IndexWord(std::size_t index, std::mt19937& random, int tail) {
    // The low and high nibbles of index pick the first two syllables: index 37 gives kSyllables[5]
    // then kSyllables[2], "ten" + "vi", which becomes "Tenvi".
    std::string word = std::string(kSyllables[index % 16]) + kSyllables[index / 16 % 16];
    for (int i = 0; i < tail; ++i) {
        word += kSyllables[random() % std::size(kSyllables)];
    }
    // Capitalises by shifting the first byte from a-z to A-Z, which holds because every syllable
    // starts with a lowercase ASCII letter.
    word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

// Works like IndexWord without the fixed prefix; syllables must be at least 1, or word[0] would
// index an empty string.
inline std::string Word(std::mt19937& random, int syllables) {
    std::string word;
    for (int i = 0; i < syllables; ++i) {
        word += kSyllables[random() % std::size(kSyllables)];
    }
    word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

// Index in [0, n) drawn with weights 1/(rank+1): a few big, many small.
class Zipf {
public:
    // Stores the running sums of 1/(i+1): for n = 3 they are 1, 1.5 and 1.833. The value of n must
    // be at least 1, because operator() reads back().
    explicit Zipf(std::size_t n) {
        double total = 0;
        for (std::size_t i = 0; i < n; ++i) {
            total += 1.0 / static_cast<double>(i + 1);
            cumulative_.push_back(total);
        }
    }
    std::size_t operator()(std::mt19937& random) const {
        // Draws x in [0, total) and binary-searches for the first running sum not below x. With n
        // = 3, x = 1.2 returns 1, and index 0 comes up with a chance of 1/1.833, about 55%.
        double x = std::uniform_real_distribution<double>(0, cumulative_.back())(random);
        std::size_t lo = 0, hi = cumulative_.size() - 1;
        while (lo < hi) {
            std::size_t mid = (lo + hi) / 2;
            if (cumulative_[mid] < x) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        return lo;
    }

private:
    std::vector<double> cumulative_;
};

// Writes one Record element with the fields in the given order. An empty value becomes a
// self-closing tag, such as <description/>. Values are appended as they are, so callers must pass
// them already escaped.
inline void AppendRecord(std::string& text,
                         std::initializer_list<std::pair<const char*, std::string>> fields) {
    text += "<Record>";
    for (const auto& [name, value] : fields) {
        if (value.empty()) {
            text.append("<").append(name).append("/>");
        } else {
            text.append("<").append(name).append(">").append(value);
            text.append("</").append(name).append(">");
        }
    }
    text += "</Record>\r\n";
}

}  // namespace detail

inline GeneratedCatalogue GenerateCatalogue(std::size_t items, std::uint32_t seed = 1) {
    using detail::AppendRecord;
    using detail::Word;
    constexpr std::size_t kCountries = 200, kLanguages = 100, kGenres = 30;
    std::mt19937 random(seed);
    detail::Zipf countryOf(kCountries), languageOf(kLanguages), genreOf(kGenres);

    GeneratedCatalogue out;
    // Reserves about 420 bytes per channel plus 64 KiB for the header and tables up front, to cut
    // reallocation while appending.
    out.text.reserve(items * 420 + 64 * 1024);
    std::string& t = out.text;
    t += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n"
         "<soap:Body>\r\n<GetAllDataXmlResponse xmlns=\"http://tempuri.org/tv/\">\r\n"
         "<GetAllDataXmlResult>\r\n<Data>\r\n<Versions>\r\n"
         "<Record><ID>1</ID><main>4</main><minor>8</minor></Record>\r\n</Versions>\r\n"
         "<ADD>\r\n<TvChannels>\r\n";

    // Countries and languages are numbered in a shuffled order, as real IDs are.
    std::vector<std::size_t> countryIds(kCountries), languageIds(kLanguages);
    for (std::size_t i = 0; i < kCountries; ++i) {
        // Because 7 and 200 share no factor, i * 7 % 200 permutes 0..199, so each ID from 1 to 200
        // is used once but out of order: i = 29 gives 1 + 203 % 200 = 4.
        countryIds[i] = 1 + i * 7 % kCountries;
    }
    for (std::size_t i = 0; i < kLanguages; ++i) {
        // Because 37 and 100 share no factor, the language IDs are 1000..1099 in shuffled order.
        languageIds[i] = 1000 + i * 37 % kLanguages;
    }
    // Links are gathered here because the ChannelToGenre section is written after the whole
    // TvChannels section.
    std::vector<std::pair<std::size_t, std::size_t>> links;  // channel, genre
    std::vector<std::size_t> genreUse(kGenres);
    for (std::size_t id = 1; id <= items; ++id) {
        std::string name =
            std::string(detail::kFirstWords[random() % std::size(detail::kFirstWords)]) + " " +
            Word(random, 1 + static_cast<int>(random() % 3)) + " " +
            detail::kLastWords[random() % std::size(detail::kLastWords)];
        std::string slug = std::to_string(id);
        std::string description;
        for (int w = static_cast<int>(random() % 14); w > 0; --w) {
            description += Word(random, 1 + static_cast<int>(random() % 4)) + " ";
        }
        unsigned roll = random() % 1000;
        // Out of 1000 rolls, 0 to 99 give kind 1, 100 to 104 give kind 2 and the rest give kind 0,
        // which is 10%, 0.5% and 89.5%.
        const char* kind = roll < 100 ? "1" : (roll < 105 ? "2" : "0");
        // About one channel in a hundred gets status False.
        const char* status = random() % 100 == 0 ? "False" : "True";
        AppendRecord(
            t, {{"ID", std::to_string(id)},
                {"name", name},
                {"link", "http://127.0.0.1:8080/media/" + slug + "/index.m3u8?q=hd&amp;id=" + slug},
                {"description", description},
                {"typeChannel", kind},
                {"status", status},
                {"countryID", std::to_string(countryIds[countryOf(random)])},
                {"languageID", std::to_string(languageIds[languageOf(random)])}});
        // One channel in ten gets no genre link and the rest get 1 to 3, drawn by rank and stored
        // as 1-based genre IDs. The same genre can be drawn twice for one channel.
        for (unsigned n = random() % 10 == 0 ? 0 : 1 + random() % 3; n > 0; --n) {
            std::size_t genre = genreOf(random);
            links.emplace_back(id, genre + 1);
            ++genreUse[genre];
        }
    }
    t += "</TvChannels>\r\n<ChannelToGenre>\r\n";
    for (std::size_t i = 0; i < links.size(); ++i) {
        AppendRecord(t, {{"ID", std::to_string(i + 1)},
                         {"channelID", std::to_string(links[i].first)},
                         {"genreID", std::to_string(links[i].second)}});
    }
    t += "</ChannelToGenre>\r\n<Countries>\r\n";
    std::vector<std::string> countryNames(kCountries);
    for (std::size_t i = 0; i < kCountries; ++i) {
        // Every ninth country name, starting with index 0, gets a trailing ö, so short names also
        // carry non-ASCII text.
        countryNames[i] =
            detail::IndexWord(i, random, static_cast<int>(i % 3)) + (i % 9 == 0 ? "ö" : "");
        AppendRecord(t, {{"ID", std::to_string(countryIds[i])}, {"name", countryNames[i]}});
    }
    t += "</Countries>\r\n<Languages>\r\n";
    std::vector<std::string> languageNames(kLanguages);
    for (std::size_t i = 0; i < kLanguages; ++i) {
        languageNames[i] = detail::IndexWord(i, random, static_cast<int>(i % 2)) + "ish";
        AppendRecord(t, {{"ID", std::to_string(languageIds[i])}, {"name", languageNames[i]}});
    }
    t += "</Languages>\r\n<Genres>\r\n";
    std::vector<std::string> genreNames(kGenres);
    for (std::size_t i = 0; i < kGenres; ++i) {
        genreNames[i] = detail::IndexWord(i, random, 1);
        AppendRecord(t, {{"ID", std::to_string(i + 1)}, {"name", genreNames[i]}});
    }
    t += "</Genres>\r\n</ADD>\r\n<DELETE>\r\n<TvChannels/>\r\n<ChannelToGenre/>\r\n"
         "<Countries/>\r\n<Languages/>\r\n<Genres/>\r\n</DELETE>\r\n<ACTIVITY/>\r\n</Data>\r\n"
         "</GetAllDataXmlResult>\r\n</GetAllDataXmlResponse>\r\n</soap:Body>\r\n"
         "</soap:Envelope>\r\n";

    // These are the names at rank 0, the most likely draw of each sampler, taken without counting
    // the actual draws.
    out.biggestCountry = countryNames[0];
    out.commonLanguage = languageNames[0];
    out.commonGenre = genreNames[0];
    return out;
}

}  // namespace pelnatro::bench
