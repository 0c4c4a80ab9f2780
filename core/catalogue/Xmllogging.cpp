/*
 * Keeps an update log as an XML document in memory under a Log root and rewrites the whole Log.xml
 * after each record. The constructor starts an empty log. Continued adopts an existing file only
 * when its root element is named Log. AddRecord appends the message with the local time text, then
 * tells the observer, even when the save failed.
 */
#include "core/catalogue/Xmllogging.h"

namespace pelnatro {

std::string LongTimeText(std::time_t when) {
    std::tm local{};
    // When localtime_r fails, the time text is empty rather than an undefined value.
    if (::localtime_r(&when, &local) == nullptr) {
        return {};
    }
    char buffer[128];
    // strftime returns 0 when the text would not fit in 128 bytes, which gives an empty string.
    std::size_t n = std::strftime(buffer, sizeof buffer, "%X", &local);
    return std::string(buffer, n);
}

CXMLLog::CXMLLog(const std::filesystem::path& folder) : fileName_(folder / "Log.xml") {
    document_.CreateDocumentElement("Log");
}

CXMLLog CXMLLog::Continued(const std::filesystem::path& folder) {
    CXMLLog log(folder);
    try {
        XmlDocument kept = XmlDocument::LoadFile(log.fileName_);
        if (kept.DocumentElement().raw() &&
            std::string_view(kept.DocumentElement().raw().name()) == "Log") {
            log.document_ = std::move(kept);
        }
    } catch (const std::exception&) {
        // A log that cannot be read is started afresh.
    }
    return log;
}

void CXMLLog::AddRecord(std::string_view message) {
    std::string time = LongTimeText(std::time(nullptr));
    try {
        XmlNode record = document_.DocumentElement().AppendChild("Record");
        record.AppendChild("Value").SetText(message);
        record.AppendChild("Now").SetText(time);
        document_.SaveFile(fileName_);
    } catch (const std::exception&) {
        // The log must never stop the update it describes.
    }
    if (observer_) {
        observer_(std::string(message), time);
    }
}

}  // namespace pelnatro
