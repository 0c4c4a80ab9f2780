#pragma once
// The catalogue update run of every start: one SOAP call GetAllDataXml to the catalogue
// service, then the reply stored as the catalogue (first start) or merged into it,
// the banner picture saved and the program version checked.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/catalogue/CatalogueMerge.h"
#include "core/catalogue/CatalogueOutline.h"
#include "core/catalogue/FileIdentity.h"
#include "core/catalogue/MappedFile.h"
#include "core/catalogue/SoapTransport.h"
#include "core/catalogue/UpdateSummary.h"
#include "core/catalogue/XmlDom.h"
#include "core/catalogue/Xmllogging.h"

namespace pelnatro {

// Where the catalogue service listens on this machine unless mod64.dll names another
// address.
inline constexpr std::string_view kDefaultServiceEndpoint = "http://127.0.0.1:8080/tv/service.asmx";
// The namespace of the GetAllDataXml call; the SOAP action is this + "GetAllDataXml".
inline constexpr std::string_view kServiceNamespace = "http://pelnatro.example/tv/";

// The catalogue service endpoint of the program kept in folder: the address folder/mod64.dll
// names, else kDefaultServiceEndpoint. Throws FileError when mod64.dll cannot be read.
std::string ServiceEndpointIn(const std::filesystem::path& folder);

// The request body of GetAllDataXml, byte for byte as the service expects it.
std::string GetAllDataXmlRequest(std::string_view versionId, std::string_view guid);

// True when the offered version main.minor is newer than running main.minor: main is
// greater, or equal with minor greater. Any text compared that is not a decimal integer
// ends the test with false.
bool IsNewerVersion(std::string_view main, std::string_view minor, std::string_view runningMain,
                    std::string_view runningMinor);

class CXMLUpdate {
public:
    // The update of the catalogue kept in folder, sending installationGuid (the settings'
    // GUID) with its call: starts an empty update log.
    CXMLUpdate(const std::filesystem::path& folder, std::string installationGuid);
    ~CXMLUpdate();
    CXMLUpdate(const CXMLUpdate&) = delete;
    CXMLUpdate& operator=(const CXMLUpdate&) = delete;

    // The running program's version, compared with the one the service offers.
    void SetMainVersion(std::string_view version) { mainVersion_ = version; }
    void SetMinorVersion(std::string_view version) { minorVersion_ = version; }
    // Limits of the call: time to connect (10 s), time the transfer may stall (30 s) and
    // time the whole call may take (0, the default: no limit).
    void SetConnectTimeout(std::chrono::milliseconds timeout) { connectTimeout_ = timeout; }
    void SetStallTimeout(std::chrono::seconds timeout) { stallTimeout_ = timeout; }
    void SetTotalTimeout(std::chrono::seconds timeout) { totalTimeout_ = timeout; }
    // Where the stored catalogue's outline is kept between runs (empty, the default: not
    // kept). A run on the very file the last one outlined then reads only its head.
    void SetOutlineCache(std::filesystem::path file) { outlineCache_ = std::move(file); }

    // Called with the merged catalogue's data root just before its one save (a later start
    // whose reply changes something), so that other changes join that save; what it throws
    // fails the run, which then saves nothing.
    void SetBeforeSave(std::function<void(XmlNode catalogueRoot)> hook) {
        beforeSave_ = std::move(hook);
    }

    // The whole update. Never throws: when a step fails, DataTV.xml, img.jpg and the
    // settings are left as they were, the log gets one record naming the failure and
    // FailureReason() tells it.
    void Run();
    // Run with reply taken as the service's answer instead of asking the service: the same
    // checks, merge, files and log. For tests and fuzzing of the reply handling.
    void RunWithReply(std::string reply);

    // After Run: whether it went through, and if not, why (service address and cause).
    bool Succeeded() const { return succeeded_; }
    const std::string& FailureReason() const { return failureReason_; }
    // After Run: how it failed (None when it went through). Anything but an UpdateError
    // (a file of this computer, a stored catalogue that cannot be read) counts as Local.
    UpdateFailure FailureKind() const { return failureKind_; }
    // After Run: the reason the stored catalogue could not be read, "" when it could (or
    // there was none). A damaged catalogue is replaced by the whole catalogue.
    const std::string& DamagedCatalogue() const { return damagedCatalogue_; }
    // After Run: the identity of the stored catalogue the run found readable as a document
    // with its data root (exists false when it found none such).
    const FileIdentity& ReadableCatalogue() const { return readableCatalogue_; }
    // After Run: what it changed.
    const UpdateSummary& Summary() const { return summary_; }

    // Field name ("name" or "link") of the catalogue's HelpLink record; "" when missing.
    std::string HelpLinkValue(std::string_view name) const;
    // The link of the reply's Banner record; "" when there is none.
    std::string BannerLink() const;

    bool newVersionAvailable() const { return newVersionAvailable_; }
    const std::string& updateLink() const { return updateLink_; }
    const std::filesystem::path& bannerImageFile() const { return bannerImageFile_; }
    const std::filesystem::path& catalogueFile() const { return catalogueFile_; }
    CXMLLog& log() { return log_; }

private:
    void ReadCatalogueVersion();
    // outline_ of stored_: the kept one when it is of this very file, else made (and kept).
    void OutlineStored();
    void ReadCatalogueDocument();
    bool ReplyChangesNothing() const;
    void SendRequest();
    void SaveBanner();
    void CheckProgramVersion();
    void MergeChanges();
    SectionChanges MergeSection(std::string_view section, MergeMode mode);
    void ApplyActivity();
    void ReplaceVersionsAndHelpLink();
    void SaveCatalogue();

    std::string ServiceEndpoint() const;
    void ParseReply(std::string reply, const std::string& endpoint);
    const XmlDocument& Catalogue() const;
    XmlNode CatalogueRoot() const;

    // The stored catalogue's bytes and their outline, for the run; its document is read
    // only when the reply changes something or the outline cannot tell the version.
    std::unique_ptr<MappedFile> stored_;
    CatalogueOutline outline_;
    std::filesystem::path outlineCache_;
    FileIdentity readableCatalogue_;
    XmlDocument catalogueDoc_;
    // The reply changed nothing: the stored catalogue was left untouched.
    bool catalogueUnchanged_ = false;
    XmlDocument replyDoc_;
    XmlNode replyData_;
    // On a first start the reply itself is the catalogue.
    bool replyIsCatalogue_ = false;
    std::string updateLink_;
    std::filesystem::path catalogueFile_;
    std::filesystem::path endpointFile_;
    std::filesystem::path replyFile_;
    std::string catalogueVersion_;
    std::string installationGuid_;
    std::filesystem::path bannerImageFile_;
    std::string mainVersion_;
    std::string minorVersion_;
    CXMLLog log_;
    bool newVersionAvailable_ = false;

    std::chrono::milliseconds connectTimeout_{10000};
    std::chrono::seconds stallTimeout_{30};
    std::chrono::seconds totalTimeout_{0};
    // The answer RunWithReply hands to the next request in place of the service's.
    std::optional<std::string> givenReply_;
    std::unique_ptr<CatalogueMerge> merge_;
    std::function<void(XmlNode)> beforeSave_;
    bool mergeStarted_ = false;
    bool succeeded_ = false;
    std::string failureReason_;
    UpdateFailure failureKind_ = UpdateFailure::None;
    std::string damagedCatalogue_;
    UpdateSummary summary_;
};

}  // namespace pelnatro
