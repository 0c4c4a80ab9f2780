/*
 * Turns XMLTV text into GuideBuilder calls through expat's streaming callbacks, pulling pieces
 * from a GuideInput until it yields an empty one. XmltvEvents tracks element depth. Depth 1 must
 * be <tv>; depth 2 opens a channel or programme and stores its attributes; depth 3 chooses which
 * field character data goes to. The end of a depth-2 element hands the trimmed entry to the
 * builder. The first parse error is kept as the problem, and entries already handed over stay in
 * the builder. StartsAsXmltv uses a separate parser that halts at the first start tag.
 */
#include "core/guide/XmltvReader.h"

#include <expat.h>

#include <cstring>
#include <memory>
#include <vector>

namespace pelnatro {

namespace {

// Longest text kept of one field; the rest of a longer one is left out.
constexpr std::size_t kFieldLimit = 16 * 1024;

// Which stored string the character data of the current depth-3 element is appended to; None
// discards it.
enum class Field { None, DisplayName, Title, Category, Description };

// Lets a unique_ptr free an expat parser, so the parser is released however reading ends, thrown
// GuideError included.
struct ParserDeleter {
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

class XmltvEvents {
public:
    explicit XmltvEvents(GuideBuilder& builder) : builder_(builder) {}

    GuideBuilder& Builder() { return builder_; }
    const std::string& Problem() const { return problem_; }
    // Only the first problem is kept; later calls leave it unchanged.
    void SetProblem(std::string problem) {
        if (problem_.empty()) {
            problem_ = std::move(problem);
        }
    }

    static void OnStart(void* user, const XML_Char* name, const XML_Char** attributes) {
        static_cast<XmltvEvents*>(user)->Start(name, attributes);
    }
    static void OnEnd(void* user, const XML_Char* name) {
        static_cast<XmltvEvents*>(user)->End(name);
    }
    static void OnText(void* user, const XML_Char* text, int length) {
        static_cast<XmltvEvents*>(user)->Text(text, static_cast<std::size_t>(length));
    }

    bool NotXmltv() const { return notXmltv_; }

private:
    // Expat passes attributes as a null-terminated array of alternating names and values, so names
    // sit at even indexes and each value follows its name.
    static const char* Attribute(const XML_Char** attributes, const char* wanted) {
        for (std::size_t i = 0; attributes[i] != nullptr; i += 2) {
            if (std::strcmp(attributes[i], wanted) == 0) {
                return attributes[i + 1];
            }
        }
        return nullptr;
    }

    // Strips spaces, tabs, CR and LF from both ends; all-blank text gives an empty view.
    static std::string_view Trimmed(std::string_view text) {
        const std::size_t first = text.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos) {
            return {};
        }
        return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    }

    // Depth rises on every start tag and falls in End, so elements nested below depth 3 are
    // ignored here. A field opened at depth 3 stays open while nested, so their text is still
    // appended to it.
    void Start(const char* name, const XML_Char** attributes) {
        ++depth_;
        if (depth_ == 1) {
            if (std::strcmp(name, "tv") != 0) {
                // Once the root is not <tv>, every later event is ignored and ReadXmltvInto stops
                // feeding after the current piece.
                notXmltv_ = true;
            }
            return;
        }
        if (notXmltv_) {
            return;
        }
        if (depth_ == 2) {
            if (std::strcmp(name, "channel") == 0) {
                entry_ = Entry::Channel;
                const char* id = Attribute(attributes, "id");
                // A missing attribute is stored as an empty string rather than left as the
                // previous entry's value.
                id_ = id != nullptr ? id : "";
                names_.clear();
                icon_.clear();
            } else if (std::strcmp(name, "programme") == 0) {
                entry_ = Entry::Programme;
                const char* channel = Attribute(attributes, "channel");
                const char* start = Attribute(attributes, "start");
                const char* stop = Attribute(attributes, "stop");
                id_ = channel != nullptr ? channel : "";
                start_ = start != nullptr ? start : "";
                stop_ = stop != nullptr ? stop : "";
                title_.clear();
                category_.clear();
                description_.clear();
            } else {
                entry_ = Entry::None;
            }
            return;
        }
        if (depth_ != 3) {
            return;
        }
        field_ = Field::None;
        if (entry_ == Entry::Channel) {
            if (std::strcmp(name, "display-name") == 0) {
                field_ = Field::DisplayName;
                // Each display-name gets its own slot, and Text appends to the last one, so
                // several names of one channel stay separate.
                names_.emplace_back();
            } else if (std::strcmp(name, "icon") == 0 && icon_.empty()) {
                const char* src = Attribute(attributes, "src");
                icon_ = src != nullptr ? src : "";
            }
        } else if (entry_ == Entry::Programme) {
            // The first of each: a guide may give them in several languages.
            if (std::strcmp(name, "title") == 0 && title_.empty()) {
                field_ = Field::Title;
            } else if (std::strcmp(name, "category") == 0 && category_.empty()) {
                field_ = Field::Category;
            } else if (std::strcmp(name, "desc") == 0 && description_.empty()) {
                field_ = Field::Description;
            } else if (std::strcmp(name, "icon") == 0) {
                // A programme's picture is not kept.
            }
        }
    }

    void End(const char*) {
        if (depth_ == 3) {
            field_ = Field::None;
        } else if (depth_ == 2 && !notXmltv_) {
            if (entry_ == Entry::Channel) {
                for (std::string& n : names_) {
                    n = std::string(Trimmed(n));
                }
                // Names are trimmed in place because the builder takes the vector, while the other
                // fields are passed as trimmed views.
                builder_.AddChannel(Trimmed(id_), names_, Trimmed(icon_));
            } else if (entry_ == Entry::Programme) {
                builder_.AddProgramme(Trimmed(id_), Trimmed(start_), Trimmed(stop_),
                                      Trimmed(title_), Trimmed(category_), Trimmed(description_));
            }
            entry_ = Entry::None;
        }
        // Decremented last, so the branches above see the depth of the element that is ending.
        --depth_;
    }

    // Expat may deliver one element's text in several calls, so each call appends to the current
    // target.
    void Text(const char* text, std::size_t length) {
        std::string* target = nullptr;
        switch (field_) {
            case Field::None:
                return;
            case Field::DisplayName:
                target = &names_.back();
                break;
            case Field::Title:
                target = &title_;
                break;
            case Field::Category:
                target = &category_;
                break;
            case Field::Description:
                target = &description_;
                break;
        }
        // Appends only up to kFieldLimit bytes. For example, a field already holding 16000 bytes
        // that receives 1000 more gains only 384 and then stops growing.
        if (target->size() < kFieldLimit) {
            target->append(text, std::min(length, kFieldLimit - target->size()));
        }
    }

    enum class Entry { None, Channel, Programme };

    GuideBuilder& builder_;
    int depth_ = 0;
    bool notXmltv_ = false;
    Entry entry_ = Entry::None;
    Field field_ = Field::None;
    std::string id_, start_, stop_, title_, category_, description_, icon_;
    std::vector<std::string> names_;
    std::string problem_;
};

// Handler state for StartsAsXmltv: records the name of the first start tag, then halts the parser
// so nothing more of the input is read.
struct RootSeen {
    XML_Parser parser = nullptr;
    bool seen = false;
    bool isTv = false;

    static void OnStart(void* user, const XML_Char* name, const XML_Char**) {
        auto* root = static_cast<RootSeen*>(user);
        root->seen = true;
        root->isTv = std::strcmp(name, "tv") == 0;
        XML_StopParser(root->parser, XML_FALSE);
    }
};

}  // namespace

bool StartsAsXmltv(GuideInput& input) {
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
    if (!parser) {
        throw std::bad_alloc();
    }
    RootSeen root;
    root.parser = parser.get();
    XML_SetUserData(parser.get(), &root);
    XML_SetStartElementHandler(parser.get(), &RootSeen::OnStart);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    // The loop ends when the root has been seen, when expat reports an error (stopping the parser
    // also ends a parse call with an error), or when input gives its final empty piece. In the
    // last two cases isTv stays false.
    while (!root.seen) {
        std::string_view piece = input.Next();
        if (XML_Parse(parser.get(), piece.data(), static_cast<int>(piece.size()),
                      piece.empty() ? 1 : 0) == XML_STATUS_ERROR ||
            piece.empty()) {
            break;
        }
    }
    return root.isTv;
}

std::string ReadXmltvInto(GuideInput& input, GuideBuilder& builder) {
    XmltvEvents events(builder);
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
    if (!parser) {
        throw std::bad_alloc();
    }
    XML_Parser p = parser.get();
    XML_SetUserData(p, &events);
    XML_SetElementHandler(p, &XmltvEvents::OnStart, &XmltvEvents::OnEnd);
    XML_SetCharacterDataHandler(p, &XmltvEvents::OnText);
    // The DOCTYPE's external DTD (xmltv.dtd) is never fetched or read.
    XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);

    bool failed = false;
    // After a parse failure nothing more is fed. After a non-<tv> root, reading stops without
    // draining the rest of the input.
    while (!failed && !events.NotXmltv()) {
        std::string_view piece = input.Next();
        const bool last = piece.empty();
        if (XML_Parse(p, piece.data(), static_cast<int>(piece.size()), last ? 1 : 0) !=
            XML_STATUS_OK) {
            failed = true;
            // The line number comes from expat's position at the failure. SetProblem keeps only
            // the first message.
            events.SetProblem("the guide " + input.Name() + " breaks off at line " +
                              std::to_string(XML_GetCurrentLineNumber(p)) + ": " +
                              XML_ErrorString(XML_GetErrorCode(p)));
        }
        // An empty piece is passed to expat as the final one, so any unclosed element is reported
        // as an error before the loop ends.
        if (last) {
            break;
        }
    }
    // The non-XMLTV message replaces any parse problem, because nothing was added in that case
    // anyway.
    if (events.NotXmltv()) {
        return "the guide " + input.Name() + " is not an XMLTV guide (its root is not <tv>)";
    }
    return events.Problem();
}

// The builder is created with now so that it can drop programmes that ended long enough ago. Its
// entries and counts are taken after ReadXmltvInto, including after a failure part way.
GuideRead ReadXmltv(GuideInput& input, GuideSeconds now) {
    GuideBuilder builder(now);
    GuideRead read;
    read.problem = ReadXmltvInto(input, builder);
    read.guide = builder.Finish();
    read.counts = builder.Counts();
    return read;
}

}  // namespace pelnatro
