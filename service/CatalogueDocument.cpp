/*
 * Parses a published catalogue with pugixml and checks its shape before anything else uses it.
 * Parse rejects invalid UTF-8, malformed XML and declarations of another encoding. It then finds
 * the data root and runs Check, which ties ADD's sections to kSectionNames slots and validates
 * every record, collecting warnings for unknown sections and repeated IDs or names. Canonical
 * writes the checked document in the service's canonical form, with the published version ID set
 * in Versions. Every error starts with the quoted source name, and byte errors add a line and
 * column.
 */
#include "service/CatalogueDocument.h"

#include <cstring>
#include <map>

#include "service/CatalogueFormat.h"

namespace pelnatro::service {

namespace {

// parse_default drops declarations; keeping them as nodes lets Parse read their encoding
// attribute.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration;

bool NameIs(pugi::xml_node node, std::string_view name) {
    return node.name() == name;
}

// Only direct text or CDATA children count. parse_default keeps no whitespace-only text, so
// indentation between fields passes.
bool HasText(pugi::xml_node node) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if ((c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) && *c.value() != 0) {
            return true;
        }
    }
    return false;
}

std::string LineAndColumn(std::string_view text, std::ptrdiff_t offset) {
    std::size_t end = offset < 0 ? 0 : std::min<std::size_t>(offset, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(end - lineStart + 1);
}

// Finds the data root: inside the envelope by position (as the client does), or the
// document element itself when it holds ADD.
pugi::xml_node FindDataRoot(const pugi::xml_document& doc, std::string& fault) {
    pugi::xml_node root = doc.document_element();
    // A root that is not an envelope is accepted only when ADD is its direct child.
    if (LocalName(root.name()) != "Envelope") {
        if (root.child("ADD")) {
            return root;
        }
        fault = "the document element <" + std::string(root.name()) +
                "> is neither a SOAP envelope nor a data root holding ADD";
        return {};
    }
    pugi::xml_node body;
    // The envelope's first element that LocalName calls Body is taken; other elements before it
    // are passed over.
    for (pugi::xml_node c = FirstElement(root); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && LocalName(c.name()) == "Body") {
            body = c;
            break;
        }
    }
    if (!body) {
        fault = "the SOAP envelope has no Body";
        return {};
    }
    // Below Body each level is the first element, whatever its name. Only the last step is
    // checked, so a missing level shows up as no data root.
    pugi::xml_node reply = FirstElement(body);
    pugi::xml_node result = FirstElement(reply);
    pugi::xml_node data = FirstElement(result);
    if (!data) {
        fault = "the Body does not hold reply element > result element > data root";
        return {};
    }
    return data;
}

// Adds a warning when values of one field are held by more than one record of a section,
// quoting up to three of them.
void WarnRepeated(const std::map<std::string, std::size_t>& counts, const std::string& sectionName,
                  std::string_view what, std::string_view consequence,
                  std::vector<std::string>& warnings) {
    // repeated counts every value held more than once. Only the first three, in the map's sorted
    // order, are quoted, and ", ..." marks any more.
    std::size_t repeated = 0;
    std::string examples;
    for (const auto& [value, count] : counts) {
        if (count > 1 && ++repeated <= 3) {
            examples += (examples.empty() ? "\"" : ", \"") + value + "\"";
        }
    }
    if (repeated > 0) {
        warnings.push_back(sectionName + ": " + std::to_string(repeated) + " " + std::string(what) +
                           " belong to more than one record (" + examples +
                           (repeated > 3 ? ", ..." : "") + "); " + std::string(consequence));
    }
}

// Countries, Languages and Genres are looked up by name, and the last record of a name
// wins: the channels of the earlier ones cannot be reached through the filter boxes.
void WarnDuplicateNames(pugi::xml_node section, const std::string& sectionName,
                        std::vector<std::string>& warnings) {
    std::map<std::string, std::size_t> names;
    // A record without a name field counts under the empty name, since child_value gives "" for
    // it.
    for (pugi::xml_node rec = section.child("Record"); rec; rec = rec.next_sibling("Record")) {
        ++names[rec.child_value("name")];
    }
    WarnRepeated(names, sectionName, "names",
                 "the client's filter box reaches only the channels of the last record of such "
                 "a name",
                 warnings);
}

}  // namespace

CatalogueDocument CatalogueDocument::Parse(std::string_view bytes, std::string_view source) {
    const std::string where = std::string("\"").append(source).append("\": ");
    // bad receives the offset of the first invalid byte, which the error reports as a line and
    // column.
    std::size_t bad = 0;
    if (!IsValidUtf8(bytes, bad)) {
        throw CatalogueError(where + "not UTF-8 (invalid byte at " + LineAndColumn(bytes, bad) +
                             "); catalogues are published in UTF-8");
    }
    CatalogueDocument d;
    d.doc_ = std::make_unique<pugi::xml_document>();
    // load_buffer copies the bytes, so the document does not depend on the caller's buffer after
    // Parse returns.
    pugi::xml_parse_result r =
        d.doc_->load_buffer(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_utf8);
    if (!r) {
        throw CatalogueError(where + "not well-formed XML: " + r.description() + " at " +
                             LineAndColumn(bytes, r.offset));
    }
    if (!d.doc_->document_element()) {
        throw CatalogueError(where + "no document element");
    }
    // Only top-level declarations are checked, and an absent encoding passes. The comparison
    // ignores case, so "UTF-8" and "utf8" pass but "ISO-8859-1" fails.
    for (pugi::xml_node c = d.doc_->first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_declaration) {
            std::string enc = AsciiLower(c.attribute("encoding").value());
            if (!enc.empty() && enc != "utf-8" && enc != "utf8") {
                throw CatalogueError(where + "declares the encoding \"" + enc +
                                     "\"; catalogues are published in UTF-8");
            }
        }
    }
    std::string fault;
    // FindDataRoot sets fault whenever it returns a null node.
    d.dataRoot_ = FindDataRoot(*d.doc_, fault);
    if (!d.dataRoot_) {
        throw CatalogueError(where + fault);
    }
    // doc_ lives on the heap, so the node handles stored in dataRoot_ and sections_ stay valid
    // when d is moved out.
    d.Check(where);
    return d;
}

void CatalogueDocument::Check(std::string_view where) {
    pugi::xml_node add = dataRoot_.child("ADD");
    if (!add) {
        throw CatalogueError(std::string(where) + "the data root <" + dataRoot_.name() +
                             "> has no ADD group");
    }
    // Comments and other non-element, non-text children of ADD are skipped, while stray text is an
    // error.
    for (pugi::xml_node s = add.first_child(); s; s = s.next_sibling()) {
        if (s.type() != pugi::node_element) {
            if (s.type() == pugi::node_pcdata || s.type() == pugi::node_cdata) {
                throw CatalogueError(std::string(where) + "ADD holds text outside its sections");
            }
            continue;
        }
        std::size_t i = 0;
        // The index found is the section's slot in sections_ and counts_, matching the order that
        // Canonical and the snapshots use.
        while (i < kSectionNames.size() && !NameIs(s, kSectionNames[i])) {
            ++i;
        }
        if (i == kSectionNames.size()) {
            warnings_.push_back("ADD/" + std::string(s.name()) +
                                " is not a catalogue section and is left out");
            continue;
        }
        // A second section of the same name is rejected rather than merged with the first.
        if (sections_[i]) {
            throw CatalogueError(std::string(where) + "ADD holds the section " + s.name() +
                                 " twice");
        }
        sections_[i] = s;
    }

    for (std::size_t i = 0; i < kSectionNames.size(); ++i) {
        pugi::xml_node section = sections_[i];
        if (!section) {
            continue;
        }
        const std::string sectionName = "ADD/" + std::string(kSectionNames[i]);
        std::map<std::string, std::size_t> seen;
        std::size_t n = 0;
        // Records are numbered from 1 among element children only, so error messages name the nth
        // record as a reader counts them.
        for (pugi::xml_node rec = section.first_child(); rec; rec = rec.next_sibling()) {
            if (rec.type() == pugi::node_pcdata || rec.type() == pugi::node_cdata) {
                throw CatalogueError(std::string(where) + sectionName +
                                     " holds text outside its records");
            }
            if (rec.type() != pugi::node_element) {
                continue;
            }
            ++n;
            std::string at = std::string(where) + sectionName + " record " + std::to_string(n);
            if (!NameIs(rec, "Record")) {
                throw CatalogueError(at + " is <" + rec.name() + ">, not <Record>");
            }
            if (rec.first_attribute()) {
                throw CatalogueError(at + " carries attributes");
            }
            if (HasText(rec)) {
                throw CatalogueError(at + " holds text outside its fields");
            }
            pugi::xml_node id;
            std::size_t statusFields = 0;
            // Fields are walked from the first element, skipping any non-element siblings.
            for (pugi::xml_node f = FirstElement(rec); f; f = f.next_sibling()) {
                if (f.type() != pugi::node_element) {
                    continue;
                }
                if (f.first_attribute()) {
                    throw CatalogueError(at + ": field <" + f.name() + "> carries attributes");
                }
                // Each field must be plain text, with no attributes and no child elements.
                if (FirstElement(f)) {
                    throw CatalogueError(at + ": field <" + f.name() + "> holds elements");
                }
                if (NameIs(f, "ID")) {
                    if (id) {
                        throw CatalogueError(at + " has two ID fields");
                    }
                    id = f;
                }
                statusFields += NameIs(f, "status") ? 1 : 0;
            }
            // An ID field that is present but empty counts as missing.
            if (!id || std::strlen(id.child_value()) == 0) {
                throw CatalogueError(at + " has no ID");
            }
            if (statusFields > 1) {
                throw CatalogueError(at + " has " + std::to_string(statusFields) +
                                     " status fields");
            }
            // Tallied by ID text, so that IDs held by several records in one section can be warned
            // about below.
            ++seen[id.child_value()];
        }
        counts_[i] = n;
        // Duplicate names are checked only for the sections from index 2 of kSectionNames onward.
        if (i >= 2) {
            WarnDuplicateNames(section, sectionName, warnings_);
        }
        WarnRepeated(seen, sectionName, "IDs",
                     "an updating client keeps only the last record of such an ID when it "
                     "changes",
                     warnings_);
    }
}

// The head groups are written in kHeadGroupNames order, with an absent group as an empty element.
// Then come the ADD sections with their Record children in document order, empty DELETE sections
// and an empty ACTIVITY. Sections Check did not find are written empty, and unknown sections are
// left out.
std::string CatalogueDocument::Canonical(std::string_view versionId) const {
    std::string out;
    out.reserve(1024);
    out += ReplyPrefix();
    for (std::string_view group : kHeadGroupNames) {
        pugi::xml_node g = dataRoot_.child(std::string(group).c_str());
        if (group == "Versions") {
            // The stored catalogue's version is the one it is published as.
            pugi::xml_document scratch;
            pugi::xml_node v = g ? scratch.append_copy(g) : scratch.append_child("Versions");
            pugi::xml_node rec = FirstElement(v);
            if (!rec) {
                rec = v.append_child("Record");
            }
            pugi::xml_node id = rec.child("ID");
            if (!id) {
                // A new ID goes ahead of the record's other fields.
                id = rec.prepend_child("ID");
            }
            id.text().set(std::string(versionId).c_str());
            AppendCanonical(out, v);
        } else if (g) {
            AppendCanonical(out, g);
        } else {
            AppendElement(out, group, "");
        }
    }
    out += "<ADD>";
    for (std::size_t i = 0; i < kSectionNames.size(); ++i) {
        std::string records;
        if (sections_[i]) {
            // Only Record children are written; Check has already rejected any other element in a
            // section.
            for (pugi::xml_node rec = sections_[i].child("Record"); rec;
                 rec = rec.next_sibling("Record")) {
                AppendCanonical(records, rec);
            }
        }
        AppendElement(out, kSectionNames[i], records);
    }
    out += "</ADD><DELETE>";
    for (std::string_view name : kSectionNames) {
        AppendElement(out, name, "");
    }
    out += "</DELETE><ACTIVITY/>";
    out += ReplySuffix();
    return out;
}

}  // namespace pelnatro::service
