/*
 * The HTTP helpers build a request in Http, send it on a fresh loopback connection in SendRaw and
 * parse the status, headers and body, undoing chunked encoding. AskCatalogue puts the client's
 * fixed path, headers and SOAP body into one such call. TestCatalogue writes record tables as
 * reply-shaped XML, and the readers find the data element by position before listing records, IDs
 * or activity. MergeReply applies a parsed reply to a parsed catalogue in place, and RecordSets
 * compares the result with order set aside. kSections fixes the section order that
 * TestCatalogue::sections, ToXml, MergeReply and RecordSets all index by.
 */
#pragma once
// Helpers of the catalogue service tests: the real service program (support/ServiceProcess.h),
// a small HTTP client over loopback, catalogues built from record tables, and the client's
// merge written out plainly, to check what a client makes of a reply.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/catalogue/DisplayText.h"
#include "core/catalogue/XmlDom.h"
#include "support/ServiceProcess.h"
#include "support/TestSupport.h"

namespace pelnatro::test {

// Used both as the xmlns of the GetAllDataXml request element and as the prefix of the SOAPAction
// header.
inline constexpr std::string_view kNamespace = "http://pelnatro.example/tv/";
// Index s here is the same section as TestCatalogue::sections[s], so channels() is 0, links() is 1
// and countries() is 2.
inline constexpr std::array<std::string_view, 5> kSections = {"TvChannels", "ChannelToGenre",
                                                              "Countries", "Languages", "Genres"};

// ---------------------------------------------------------------------------------------
// HTTP over loopback

struct HttpResponse {
    // Read from the three digits after "HTTP/1.x " in the status line.
    int status = 0;
    // SendRaw lower-cases each name, so lookups must be in lower case too; a repeated header keeps
    // only its last value.
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    // An absent header and an empty one both give "".
    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? "" : it->second;
    }
};

// Each char is cast to unsigned char first, because passing a negative char to std::tolower is
// undefined.
inline std::string Lower(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// Sends raw request bytes on a new connection and reads the reply until the server closes.
inline HttpResponse SendRaw(int port, std::string_view request) {
    // SOCK_CLOEXEC keeps this descriptor out of any program the test starts with exec.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval guard{120, 0};  // only against a hung server
    // The receive timeout makes recv fail after 120 s, which ends the read loop below as a close
    // would.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        throw std::runtime_error("cannot connect to port " + std::to_string(port));
    }
    std::size_t sent = 0;
    // send may write only part of the buffer, so it loops until every byte has gone out.
    while (sent < request.size()) {
        // MSG_NOSIGNAL makes a closed peer return an error here instead of raising SIGPIPE, which
        // would end the test process.
        ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            break;  // the server may refuse early (a body too large); read what it said
        }
        sent += static_cast<std::size_t>(n);
    }
    std::string raw;
    char buf[65536];
    // Reads until the server closes (0) or an error or timeout occurs. Content-Length is not used,
    // so a server that keeps the connection open holds this loop until the timeout.
    while (true) {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            break;
        }
        raw.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);

    HttpResponse r;
    std::size_t headEnd = raw.find("\r\n\r\n");
    // Throws, quoting the first 200 bytes, when the status line or the blank line ending the head
    // is missing.
    if (raw.rfind("HTTP/1.", 0) != 0 || headEnd == std::string::npos) {
        throw std::runtime_error("not an HTTP response: " + raw.substr(0, 200));
    }
    // In "HTTP/1.1 200 OK" the characters at 9..11 are "200".
    r.status = std::stoi(raw.substr(9, 3));
    std::size_t pos = raw.find("\r\n") + 2;
    while (pos < headEnd) {
        std::size_t eol = raw.find("\r\n", pos);
        std::string line = raw.substr(pos, eol - pos);
        std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            // Spaces after the colon are skipped but trailing ones are kept: "Content-Type:
            // text/xml" stores "text/xml". A line without a colon is ignored.
            std::size_t v = line.find_first_not_of(' ', colon + 1);
            r.headers[Lower(line.substr(0, colon))] = v == std::string::npos ? "" : line.substr(v);
        }
        pos = eol + 2;
    }
    std::string body = raw.substr(headEnd + 4);
    // Each chunk is a hex size line, the data and a CRLF. For "5\r\nhello\r\n0\r\n\r\n", size is
    // 5, "hello" is appended, p moves to 1+2+5+2=10, and size 0 stops the loop. stoul stops at the
    // first non-hex character, so "5;x" still reads as 5.
    if (Lower(r.Header("transfer-encoding")) == "chunked") {
        std::size_t p = 0;
        while (p < body.size()) {
            std::size_t eol = body.find("\r\n", p);
            std::size_t size = std::stoul(body.substr(p, eol - p), nullptr, 16);
            if (size == 0) {
                break;
            }
            r.body += body.substr(eol + 2, size);
            p = eol + 2 + size + 2;
        }
    } else {
        r.body = std::move(body);
    }
    return r;
}

// One HTTP/1.1 request with the given extra headers and body.
inline HttpResponse Http(int port, std::string_view method, std::string_view target,
                         const std::vector<std::pair<std::string, std::string>>& headers = {},
                         std::string_view body = {}) {
    std::string req = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\n";
    // Connection: close is needed because SendRaw reads until the server closes.
    req += "Host: 127.0.0.1:" + std::to_string(port) + "\r\nConnection: close\r\n";
    for (const auto& [k, v] : headers) {
        req += k + ": " + v + "\r\n";
    }
    // An empty POST or PUT still says Content-Length: 0, so the server does not wait for a body.
    if (!body.empty() || method == "POST" || method == "PUT") {
        req += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    req += "\r\n";
    req += body;
    return SendRaw(port, req);
}

// The request body exactly as the client writes it.
inline std::string ClientRequestBody(std::string_view versionId, std::string_view guid) {
    // versionId and guid go in unescaped, so a value holding < or & changes the XML structure.
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?> ") +
           "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<GetAllDataXml xmlns=\"" +
           std::string(kNamespace) + "\"><versionID>" + std::string(versionId) +
           "</versionID><guid>" + std::string(guid) +
           "</guid></GetAllDataXml></soap:Body> </soap:Envelope>";
}

// The SOAPAction value is the namespace followed by the method name, in double quotes.
inline std::vector<std::pair<std::string, std::string>> ClientHeaders() {
    return {{"Content-Type", "text/xml"},
            {"SOAPAction", "\"" + std::string(kNamespace) + "GetAllDataXml\""}};
}

// A GetAllDataXml call as the client makes it.
inline HttpResponse AskCatalogue(int port, std::string_view versionId,
                                 std::string_view guid = "{8F2C1E0A-3B4D-4C5E-9F60-718293A4B5C6}") {
    return Http(port, "POST", "/tv/service.asmx", ClientHeaders(),
                ClientRequestBody(versionId, guid));
}

// ---------------------------------------------------------------------------------------
// Catalogues

// One record: its fields in order.
struct TestRecord {
    // Order matters: ToXml writes the fields in this order, so printed records reflect it.
    std::vector<std::pair<std::string, std::string>> fields;

    std::string Id() const { return Field("ID"); }
    // Returns the first field with that name; a missing field and an empty value both give "".
    std::string Field(const std::string& name) const {
        for (const auto& [k, v] : fields) {
            if (k == name) {
                return v;
            }
        }
        return "";
    }
    // An existing field keeps its position and only its value changes; otherwise the field is
    // appended. Returning *this lets calls chain.
    TestRecord& Set(const std::string& name, const std::string& value) {
        for (auto& [k, v] : fields) {
            if (k == name) {
                v = value;
                return *this;
            }
        }
        fields.emplace_back(name, value);
        return *this;
    }
};

inline TestRecord Channel(const std::string& id, const std::string& name,
                          const std::string& status = "True", const std::string& country = "1") {
    return TestRecord{{{"ID", id},
                       {"name", name},
                       {"link", "http://127.0.0.1/media/" + id + ".mp4"},
                       {"description", "About " + name},
                       {"typeChannel", "0"},
                       {"status", status},
                       {"countryID", country},
                       {"languageID", "1"}}};
}

inline TestRecord Named(const std::string& id, const std::string& name) {
    return TestRecord{{{"ID", id}, {"name", name}}};
}

inline TestRecord Link(const std::string& id, const std::string& channel,
                       const std::string& genre) {
    return TestRecord{{{"ID", id}, {"channelID", channel}, {"genreID", genre}}};
}

// A catalogue as record tables; written in the shape of the sample catalogue.
struct TestCatalogue {
    // Indexed in kSections order.
    std::array<std::vector<TestRecord>, 5> sections;
    // Passed through StoredForm like every record value; main and minor fill the single Versions
    // record.
    std::string helpName = "Help";
    std::string main = "4";
    std::string minor = "8";

    std::vector<TestRecord>& channels() { return sections[0]; }
    std::vector<TestRecord>& links() { return sections[1]; }
    std::vector<TestRecord>& countries() { return sections[2]; }

    // Versions, HelpLink, UpdateLink and Banner are fixed single records. ADD gets the five
    // sections from the tables. Values go through StoredForm, but field names are written as they
    // are.
    std::string ToXml() const {
        std::string x =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
            "<soap:Body>\n<GetAllDataXmlResponse xmlns=\"http://tempuri.org/tv/\">\n"
            "<GetAllDataXmlResult>\n<Data>\n";
        x += "<Versions>\n<Record><ID>1</ID><main>" + main + "</main><minor>" + minor +
             "</minor></Record>\n</Versions>\n";
        x += "<HelpLink>\n<Record><name>" + StoredForm(helpName) +
             "</name><link>http://127.0.0.1/help</link></Record>\n</HelpLink>\n";
        x += "<UpdateLink>\n<Record><link>http://127.0.0.1/update</link></Record>\n"
             "</UpdateLink>\n";
        x += "<Banner>\n<Record><image>/9j/4AAQ</image><link>http://127.0.0.1/</link>"
             "</Record>\n</Banner>\n<ADD>\n";
        for (std::size_t s = 0; s < kSections.size(); ++s) {
            x += "<" + std::string(kSections[s]) + ">\n";
            for (const TestRecord& r : sections[s]) {
                x += "<Record>";
                for (const auto& [k, v] : r.fields) {
                    x += "<" + k + ">" + StoredForm(v) + "</" + k + ">";
                }
                x += "</Record>\n";
            }
            x += "</" + std::string(kSections[s]) + ">\n";
        }
        // DELETE sections and ACTIVITY are always empty, so merging such a reply only adds or
        // replaces records.
        x += "</ADD>\n<DELETE>\n<TvChannels/>\n<ChannelToGenre/>\n<Countries/>\n"
             "<Languages/>\n<Genres/>\n</DELETE>\n<ACTIVITY/>\n</Data>\n"
             "</GetAllDataXmlResult>\n</GetAllDataXmlResponse>\n</soap:Body>\n</soap:Envelope>\n";
        return x;
    }
};

// A small catalogue: four channels, links, two countries, a language and two genres.
inline TestCatalogue SmallCatalogue() {
    TestCatalogue c;
    // Channel 3 is inactive, and channel 4's name holds & and <, which only StoredForm keeps from
    // breaking the XML. Channel 2 has two genres and channel 4 has none.
    c.sections[0] = {Channel("1", "One"), Channel("2", "Two"), Channel("3", "Three", "False"),
                     Channel("4", "Four & <More>")};
    c.sections[1] = {Link("1", "1", "1"), Link("2", "2", "1"), Link("3", "2", "2"),
                     Link("4", "3", "2")};
    c.sections[2] = {Named("1", "Alpha"), Named("2", "Beta")};
    c.sections[3] = {Named("1", "English")};
    c.sections[4] = {Named("1", "News"), Named("2", "Music")};
    return c;
}

// ---------------------------------------------------------------------------------------
// Reading replies and the client's merge

// The data root: envelope > soap:Body > reply > result > data root, by position.
inline XmlNode DataRoot(const XmlDocument& doc) {
    // Only a missing soap:Body throws.
    XmlNode body = doc.DocumentElement().FindChild("soap:Body");
    if (body.IsNull()) {
        throw std::runtime_error("no soap:Body");
    }
    // Takes the first child at each of three levels, so any other node placed first at a level
    // would be taken instead.
    return body.ChildAt(0).ChildAt(0).ChildAt(0);
}

// The raw XML of one node (pugixml's own printing, so that equal DOMs print alike).
inline std::string Print(XmlNode node) {
    struct Writer : pugi::xml_writer {
        std::string out;
        void write(const void* data, size_t size) override {
            out.append(static_cast<const char*>(data), size);
        }
    } w;
    // format_raw adds no indentation or newlines, so the text depends only on the DOM.
    node.raw().print(w, "", pugi::format_raw);
    return w.out;
}

// The records of section of group ("ADD" or "DELETE"), printed, in document order.
inline std::vector<std::string> Records(const XmlDocument& doc, std::string_view group,
                                        std::string_view section) {
    std::vector<std::string> out;
    XmlNode s = DataRoot(doc).FindChild(group).FindChild(section);
    // A missing section gives an empty list.
    for (XmlNode r = s.IsNull() ? XmlNode() : s.FirstChild(); !r.IsNull(); r = r.NextSibling()) {
        out.push_back(Print(r));
    }
    return out;
}

// The IDs of the records of section of group, in document order.
inline std::vector<std::string> Ids(const XmlDocument& doc, std::string_view group,
                                    std::string_view section) {
    std::vector<std::string> out;
    XmlNode s = DataRoot(doc).FindChild(group).FindChild(section);
    for (XmlNode r = s.IsNull() ? XmlNode() : s.FirstChild(); !r.IsNull(); r = r.NextSibling()) {
        out.push_back(r.FindChild("ID").Text());
    }
    return out;
}

// The ACTIVITY entries as (ID, status).
inline std::vector<std::pair<std::string, std::string>> Activity(const XmlDocument& doc) {
    std::vector<std::pair<std::string, std::string>> out;
    XmlNode a = DataRoot(doc).FindChild("ACTIVITY");
    for (XmlNode e = a.IsNull() ? XmlNode() : a.FirstChild(); !e.IsNull(); e = e.NextSibling()) {
        // Each ACTIVITY child's ID and status attributes, in document order.
        out.emplace_back(e.Attribute("ID"), e.Attribute("status"));
    }
    return out;
}

// The client's merge of a reply into its catalogue: every ADD section, then every DELETE
// section (each source record removes all target records with its ID; ADD then appends a
// copy), then the ACTIVITY statuses, then Versions and HelpLink replaced and moved last.
inline void MergeReply(XmlDocument& catalogue, XmlDocument& reply) {
    XmlNode target = DataRoot(catalogue);
    XmlNode source = DataRoot(reply);
    // ADD runs for all five sections before any DELETE, so a record both added and deleted in one
    // reply ends removed.
    for (std::string_view mode : {"ADD", "DELETE"}) {
        for (std::string_view name : kSections) {
            XmlNode from = source.Child(mode).Child(name);
            // The catalogue keeps its records under its own ADD group, whichever group of the
            // reply they came from.
            XmlNode to = target.Child("ADD").Child(name);
            for (XmlNode rec = from.FirstChild(); !rec.IsNull(); rec = rec.NextSibling()) {
                std::string id = rec.Child("ID").Text();
                // next is read before t may be removed so the walk can go on. Every record with
                // the ID is removed, duplicates included.
                for (XmlNode t = to.FirstChild(); !t.IsNull();) {
                    XmlNode next = t.NextSibling();
                    if (t.Child("ID").Text() == id) {
                        to.RemoveChild(t);
                    }
                    t = next;
                }
                // The copy is appended, so a replaced record moves to the end of its section;
                // RecordSets sorts to ignore this.
                if (mode == "ADD") {
                    to.AppendCopy(rec);
                }
            }
        }
    }
    // Runs after ADD and DELETE, so statuses also apply to newly added channels; an ID with no
    // channel changes nothing.
    XmlNode channels = target.Child("ADD").Child("TvChannels");
    XmlNode activity = source.Child("ACTIVITY");
    for (XmlNode e = activity.FirstChild(); !e.IsNull(); e = e.NextSibling()) {
        for (XmlNode c = channels.FirstChild(); !c.IsNull(); c = c.NextSibling()) {
            if (c.Child("ID").Text() == e.Attribute("ID")) {
                c.Child("status").SetText(e.Attribute("status"));
            }
        }
    }
    // The old element is removed and the reply's copy is appended, so both move to the end of the
    // data root.
    for (std::string_view group : {"Versions", "HelpLink"}) {
        XmlNode old = target.FindChild(group);
        if (!old.IsNull()) {
            target.RemoveChild(old);
        }
        target.AppendCopy(source.Child(group));
    }
}

// The records of every ADD section, sorted: the set a catalogue holds, order aside.
inline std::array<std::vector<std::string>, 5> RecordSets(const XmlDocument& doc) {
    // Sorting the printed records makes two catalogues with the same records equal whatever their
    // order; duplicates are kept, so counts still matter.
    std::array<std::vector<std::string>, 5> sets;
    for (std::size_t s = 0; s < kSections.size(); ++s) {
        sets[s] = Records(doc, "ADD", kSections[s]);
        std::sort(sets[s].begin(), sets[s].end());
    }
    return sets;
}

}  // namespace pelnatro::test
