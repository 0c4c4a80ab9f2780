#pragma once
// The catalogue opened once more as a DOM for the window's lifetime, holding four of its
// ADD sections.

#include <filesystem>
#include <string_view>

#include "core/catalogue/XmlDom.h"

namespace pelnatro {

class CPelnatroManager {
public:
    // Loads folder/DataTV.xml when it exists and keeps its Countries, ChannelToGenre,
    // Genres and Languages sections. Throws XmlError when the file cannot be parsed or its
    // body lacks the three nested first children.
    explicit CPelnatroManager(const std::filesystem::path& folder);

    // Throws as the constructor would for folder's catalogue, without keeping its document:
    // a text whose one-pass outline shows it well-formed with a data root needs no document.
    static void CheckCatalogue(const std::filesystem::path& folder);
    // The same for a catalogue whose bytes, as stored in folder, the caller has read.
    static void CheckCatalogue(const std::filesystem::path& folder, std::string_view bytes);

    // The kept ADD sections; null nodes when there was no file.
    XmlNode Countries() const { return countries_; }
    XmlNode ChannelToGenre() const { return channelToGenre_; }
    XmlNode Genres() const { return genres_; }
    XmlNode Languages() const { return languages_; }

private:
    std::filesystem::path file_;
    XmlDocument document_;
    XmlNode countries_;
    XmlNode channelToGenre_;
    XmlNode genres_;
    XmlNode languages_;
};

}  // namespace pelnatro
