#pragma once
// Log.xml: the steps of one catalogue update run, each with its local time of day.

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/catalogue/XmlDom.h"

namespace pelnatro {

// The time of day of when in the user's long time format (strftime "%X" under the
// process's LC_TIME; the program sets it from the environment at start).
std::string LongTimeText(std::time_t when);

class CXMLLog {
public:
    // Called with the message and its time text each time a record is added.
    using Observer = std::function<void(const std::string& message, const std::string& time)>;

    // A new, empty log for folder/Log.xml. An existing file is neither read nor touched
    // until the first record replaces it.
    explicit CXMLLog(const std::filesystem::path& folder);
    // The log of folder/Log.xml continued: the records it holds are kept and new ones follow
    // them (for the work that runs after the update, such as the programme guide's). A
    // missing or unreadable file starts an empty log, as the constructor does.
    static CXMLLog Continued(const std::filesystem::path& folder);

    // Appends a record (message and the current time) and saves the whole log
    // atomically. A failure to save is ignored: the record stays in memory and reaches
    // the file with the next successful save.
    void AddRecord(std::string_view message);

    // Sets the observer told of every record added from now on (none by default).
    void SetObserver(Observer observer) { observer_ = std::move(observer); }

    const std::filesystem::path& FileName() const { return fileName_; }

private:
    XmlDocument document_;
    std::filesystem::path fileName_;
    Observer observer_;
};

}  // namespace pelnatro
