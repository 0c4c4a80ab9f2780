#pragma once
// A catalogue document handed to the publish command: parsed, checked against the rules the
// client's readers rely on, and written in the service's canonical form.

#include <pugixml.hpp>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro::service {

// A document that cannot be published; what() names the source and the fault.
class CatalogueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A checked catalogue document. Accepts the full reply shape (envelope, body, reply
// element, result element, data root) or a bare data root holding ADD.
class CatalogueDocument {
public:
    // Parses and checks UTF-8 bytes; source names them in messages. Throws CatalogueError.
    static CatalogueDocument Parse(std::string_view bytes, std::string_view source);

    // The canonical full reply (empty DELETE sections and ACTIVITY) whose Versions record
    // carries versionId as its ID.
    std::string Canonical(std::string_view versionId) const;

    // Records of ADD section i (order of kSectionNames).
    std::size_t RecordCount(std::size_t section) const { return counts_[section]; }
    // Things accepted but worth the publisher's attention (duplicate IDs, ignored elements).
    const std::vector<std::string>& warnings() const { return warnings_; }

private:
    CatalogueDocument() = default;
    void Check(std::string_view source);

    std::unique_ptr<pugi::xml_document> doc_;
    pugi::xml_node dataRoot_;
    std::array<pugi::xml_node, 5> sections_{};
    std::array<std::size_t, 5> counts_{};
    std::vector<std::string> warnings_;
};

}  // namespace pelnatro::service
