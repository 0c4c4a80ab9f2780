/*
 * Builds catalogue texts for the update tests by plain string concatenation. ReplyDocument wraps
 * the data root's content in the SOAP reply envelope, and the other helpers make the head groups
 * and records that go inside it. Values are inserted as given, without escaping. PictureBytes and
 * Base64Lines together give picture data in the form a catalogue carries, the same for the same
 * seed.
 */
#pragma once
// Catalogue documents and replies for the update tests, built from small pieces.

#include <random>
#include <string>

namespace pelnatro::test {

// A reply (or stored catalogue) of the catalogue service around the data root's content.
inline std::string ReplyDocument(const std::string& data) {
    // The data root sits inside Envelope, Body, GetAllDataXmlResponse and GetAllDataXmlResult, all
    // on one line with no whitespace between elements.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body><GetAllDataXmlResponse "
           "xmlns=\"http://pelnatro.example/tv/\"><GetAllDataXmlResult><Data>" +
           data +
           "</Data></GetAllDataXmlResult></GetAllDataXmlResponse></soap:Body></soap:Envelope>";
}

// Versions, HelpLink, UpdateLink and Banner groups.
inline std::string HeadGroups(const std::string& version, const std::string& main,
                              const std::string& minor, const std::string& image,
                              const std::string& help = "Help") {
    // The update link is built from main and minor, so main 2 and minor 5 end in download/2.5. The
    // banner link uses the version ID, and help names both the record and its link.
    return "<Versions><Record><ID>" + version + "</ID><main>" + main + "</main><minor>" + minor +
           "</minor></Record></Versions><HelpLink><Record><name>" + help +
           "</name><link>http://127.0.0.1/help/" + help +
           "</link></Record></HelpLink><UpdateLink><Record><link>http://127.0.0.1/download/" +
           main + "." + minor + "</link></Record></UpdateLink><Banner><Record><image>" + image +
           "</image><link>http://127.0.0.1/banner/" + version + "</link></Record></Banner>";
}

inline std::string Channel(const std::string& id, const std::string& name,
                           const std::string& status = "True") {
    // One channel record: countryID, languageID and typeChannel are fixed, and status defaults to
    // True.
    return "<Record><ID>" + id + "</ID><name>" + name + "</name><link>http://127.0.0.1/live/" + id +
           "</link><description>About " + name +
           "</description><typeChannel>0</typeChannel><status>" + status +
           "</status><countryID>10</countryID><languageID>30</languageID></Record>";
}

inline std::string Named(const std::string& id, const std::string& name) {
    return "<Record><ID>" + id + "</ID><name>" + name + "</name></Record>";
}

inline std::string Link(const std::string& id, const std::string& channel,
                        const std::string& genre) {
    return "<Record><ID>" + id + "</ID><channelID>" + channel + "</channelID><genreID>" + genre +
           "</genreID></Record>";
}

// Bytes standing in for a JPEG picture.
inline std::string PictureBytes(unsigned seed, std::size_t size = 700) {
    // mt19937 is fully specified by the standard, so a seed gives the same bytes on every
    // platform; a size under four still returns the four lead bytes.
    std::mt19937 gen(seed);
    std::string bytes = "\xFF\xD8\xFF\xE0";
    while (bytes.size() < size) {
        bytes += static_cast<char>(gen() & 0xFF);
    }
    return bytes;
}

// Base64 of bytes without padding signs, in lines of 60 letters ending in CR LF.
inline std::string Base64Lines(const std::string& bytes) {
    static const char* kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string letters;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Each group of up to three bytes gives n + 1 letters and no padding: "Ma" makes 0x4D6100,
        // which yields T, W and E.
        std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (n > 1) {
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        if (n > 2) {
            v |= static_cast<unsigned char>(bytes[i + 2]);
        }
        for (std::size_t k = 0; k <= n; ++k) {
            letters += kAlphabet[(v >> (18 - 6 * k)) & 63];
        }
    }
    std::string lines;
    // Every line ends in CR LF, including the last and shorter one; empty bytes give an empty
    // string.
    for (std::size_t i = 0; i < letters.size(); i += 60) {
        lines += letters.substr(i, 60) + "\r\n";
    }
    return lines;
}

}  // namespace pelnatro::test
