/*
 * Runs one catalogue update. Run resets the results of the last run, then reads the stored
 * catalogue's version from an outline of the mapped file, or from the parsed document when the
 * outline cannot tell it. It then posts GetAllDataXml, or takes a given reply, checks and saves
 * that reply and saves the banner. On version "0" the saved reply becomes the catalogue. Otherwise
 * the reply is merged into the catalogue in memory, which is saved once, or left alone when the
 * reply changes nothing. On failure the in-memory catalogue is reloaded from DataTV.xml and the
 * reason is logged.
 */
#include "core/catalogue/Xmlupdate.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <system_error>

#include "core/catalogue/Base64decode.h"
#include "core/catalogue/DisplayText.h"
#include "core/catalogue/OutlineCache.h"
#include "core/catalogue/SoapTransport.h"
#include "core/catalogue/TextFile.h"

namespace pelnatro {

namespace {

// Allows one leading '+' in addition to what from_chars takes, since from_chars accepts '-' but
// not '+'. Examples: "+5" gives 5; "+-5", "", "+", "5x", " 5" and out-of-range text give nullopt.
std::optional<long long> DecimalInteger(std::string_view text) {
    long long value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-') {
            return std::nullopt;
        }
    }
    auto [end, ec] = std::from_chars(first, last, value);
    if (first == last || ec != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

// A byte-order mark is dropped only at the very start, before the blanks are trimmed. Text that is
// all blank gives "".
std::string Trimmed(std::string text) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.starts_with(kBom)) {
        text.erase(0, kBom.size());
    }
    constexpr const char* kBlank = " \t\r\n\v\f";
    std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string::npos) {
        return {};
    }
    std::size_t last = text.find_last_not_of(kBlank);
    return text.substr(first, last - first + 1);
}

// " at line L, column C" of the last byte of text and of its end, as parse errors name
// them: a parser stopping there means the document just ends there.
std::array<std::string, 2> EndPositions(std::string_view text) {
    std::size_t breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    std::array<std::string, 2> positions;
    for (std::size_t i = 0; i < 2; ++i) {
        std::size_t offset = text.size() - (i == 0 && !text.empty() ? 1 : 0);
        std::size_t line = 1 + breaks - (offset < text.size() && text.back() == '\n' ? 1 : 0);
        std::size_t lastBreak = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
        std::size_t column = offset - (lastBreak == std::string_view::npos ? 0 : lastBreak + 1) + 1;
        positions[i] = " at line " + std::to_string(line) + ", column " + std::to_string(column);
    }
    return positions;
}

// Every direct child of section counts as one record.
std::size_t CountRecords(XmlNode section) {
    std::size_t n = 0;
    for (XmlNode r = section.FirstChild(); !r.IsNull(); r = r.NextSibling()) {
        ++n;
    }
    return n;
}

}  // namespace

std::string GetAllDataXmlRequest(std::string_view versionId, std::string_view guid) {
    std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?> "
        "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
        "<soap:Body><GetAllDataXml xmlns=\"";
    // The same namespace forms the SOAP action in SendRequest.
    body += kServiceNamespace;
    body += "\"><versionID>";
    // The version and the GUID come from files and must not change the shape of the request.
    AppendStored(body, versionId);
    body += "</versionID><guid>";
    AppendStored(body, guid);
    body += "</guid></GetAllDataXml></soap:Body> </soap:Envelope>";
    return body;
}

// Example: offered 2.10 against running 2.9 is newer because minors compare as numbers. Offered
// 3.x against running 2.y is newer without either minor being parsed.
bool IsNewerVersion(std::string_view main, std::string_view minor, std::string_view runningMain,
                    std::string_view runningMinor) {
    std::optional<long long> offered = DecimalInteger(main);
    std::optional<long long> running = DecimalInteger(runningMain);
    if (!offered || !running) {
        return false;
    }
    if (*offered > *running) {
        return true;
    }
    // Main versions differ here, so the offered main is the lower one.
    if (*offered != *running) {
        return false;
    }
    std::optional<long long> offeredMinor = DecimalInteger(minor);
    std::optional<long long> runningMinorValue = DecimalInteger(runningMinor);
    return offeredMinor && runningMinorValue && *offeredMinor > *runningMinorValue;
}

// endpointFile_ is used only for its folder, which ServiceEndpoint hands to ServiceEndpointIn.
CXMLUpdate::CXMLUpdate(const std::filesystem::path& folder, std::string installationGuid)
    : catalogueFile_(folder / "DataTV.xml"),
      endpointFile_(folder / "mod64.dll"),
      replyFile_(folder / "temp.xml"),
      installationGuid_(std::move(installationGuid)),
      bannerImageFile_(folder / "img.jpg"),
      log_(folder) {}

CXMLUpdate::~CXMLUpdate() = default;

// Every per-run result is reset first, so that Succeeded, Summary and the failure fields describe
// only this run.
void CXMLUpdate::Run() {
    succeeded_ = false;
    newVersionAvailable_ = false;
    mergeStarted_ = false;
    catalogueUnchanged_ = false;
    failureReason_.clear();
    failureKind_ = UpdateFailure::None;
    summary_ = UpdateSummary{};
    try {
        log_.AddRecord("Setting of version");
        ReadCatalogueVersion();
        log_.AddRecord("Sending request");
        SendRequest();
        log_.AddRecord("After request sending");
        SaveBanner();
        // Version "0" means no usable stored catalogue. SendRequest has then saved the reply
        // itself as DataTV.xml, so nothing is merged and each child of each ADD section counts as
        // added.
        if (catalogueVersion_ != "0") {
            MergeChanges();
            log_.AddRecord("Before update");
            ReplaceVersionsAndHelpLink();
        } else {
            summary_.firstStart = true;
            XmlNode add = replyData_.FindChild("ADD");
            for (std::string_view section : kCatalogueSections) {
                SectionChanges& changes = summary_.sections.emplace_back();
                changes.section = std::string(section);
                changes.added = CountRecords(add.FindChild(section));
            }
        }
        // An unchanged catalogue may never have been parsed, so the version is read from the
        // reply. ReplyChangesNothing has checked that the reply's Versions group equals the stored
        // one byte for byte.
        summary_.versionAfter = ElementText((catalogueUnchanged_ ? replyData_ : CatalogueRoot())
                                                .FindChild("Versions")
                                                .FirstChild()
                                                .FindChild("ID"));
        CheckProgramVersion();
        succeeded_ = true;
    } catch (const std::exception& e) {
        // Only a run that began merging can have changed catalogueDoc_. Reloading it, or emptying
        // it when the file cannot be read, keeps HelpLinkValue in step with DataTV.xml.
        if (merge_ || mergeStarted_) {
            // The catalogue in memory must read as the file still does.
            merge_.reset();
            try {
                catalogueDoc_ = XmlDocument::LoadFile(catalogueFile_);
            } catch (const std::exception&) {
                catalogueDoc_ = XmlDocument();
            }
        }
        failureReason_ = e.what();
        // An UpdateError carries its own kind; any other exception type counts as Local.
        const auto* update = dynamic_cast<const UpdateError*>(&e);
        failureKind_ = update != nullptr ? update->Kind() : UpdateFailure::Local;
        // A damaged stored catalogue forced a full request, so the reason names both the damage
        // and the failure of its replacement.
        if (!damagedCatalogue_.empty()) {
            failureReason_ = "the stored catalogue is damaged (" + damagedCatalogue_ +
                             ") and could not be replaced from the catalogue service (" +
                             failureReason_ +
                             "); it is replaced at the next start that reaches the service";
        }
        log_.AddRecord("Update failed: " + failureReason_);
    }
    // The mapping and outline of DataTV.xml are released after every run, whether it succeeded or
    // failed.
    stored_.reset();
    outline_ = CatalogueOutline();
}

void CXMLUpdate::RunWithReply(std::string reply) {
    givenReply_ = std::move(reply);
    Run();
    // This clears the reply if the run ended before SendRequest took it.
    givenReply_.reset();
}

void CXMLUpdate::ReadCatalogueVersion() {
    // The version starts as "0", which asks for the whole catalogue; only a version actually read
    // replaces it. A missing file returns with "0" and no damage noted, so a first start is not
    // reported as damaged.
    catalogueVersion_ = "0";
    readableCatalogue_ = FileIdentity();
    summary_.versionBefore = catalogueVersion_;
    damagedCatalogue_.clear();
    catalogueDoc_ = XmlDocument();
    stored_.reset();
    outline_ = CatalogueOutline();
    std::error_code ec;
    if (!std::filesystem::exists(catalogueFile_, ec)) {
        return;
    }
    std::string missing;
    try {
        stored_ = std::make_unique<MappedFile>(catalogueFile_);
        OutlineStored();
        // The file counts as readable only when its text is well-formed and has the data root.
        if (outline_.wellFormed && outline_.hasDataRoot) {
            readableCatalogue_ = stored_->identity();
        }
        if (outline_.wellFormed && outline_.versionId) {
            // The usual case: one pass over the text tells the version.
            catalogueVersion_ = *outline_.versionId;
            summary_.versionBefore = catalogueVersion_;
            return;
        }
        // When the outline cannot tell the version, the whole document is parsed and the ID of the
        // first Versions record is read.
        ReadCatalogueDocument();
        XmlNode root = FindDataRoot(catalogueDoc_, &missing);
        XmlNode versions = root.FindChild("Versions").FirstChild();
        // FindDataRoot fills missing when it finds no root; otherwise what is lacking is the
        // Versions record.
        if (root.IsNull() || versions.IsNull()) {
            missing = "\"" + catalogueFile_.string() + "\" lacks " +
                      (root.IsNull() ? missing : "the record of the group Versions");
        } else {
            catalogueVersion_ = ElementText(versions.FindChild("ID"));
            summary_.versionBefore = catalogueVersion_;
            return;
        }
    } catch (const std::exception& e) {
        // A failure to map, outline or parse lands here, and its message becomes the damage
        // reason.
        missing = e.what();
    }
    // A damaged catalogue would fail every later start: the whole catalogue is asked for
    // instead and replaces it.
    damagedCatalogue_ = missing;
    // Everything read from the damaged file is dropped, and catalogueVersion_ is still "0" here.
    catalogueDoc_ = XmlDocument();
    stored_.reset();
    outline_ = CatalogueOutline();
    log_.AddRecord("Stored catalogue damaged, asking for the whole catalogue: " + missing);
}

void CXMLUpdate::OutlineStored() {
    // A kept outline is tried only when a cache file is set and the catalogue is memory-mapped.
    // When LoadOutline yields nothing, the outline is made from the bytes.
    const bool keep = !outlineCache_.empty() && stored_->mapped();
    const FileIdentity identity = stored_->identity();
    if (keep) {
        if (std::optional<CatalogueOutline> kept =
                LoadOutline(outlineCache_, identity, stored_->bytes())) {
            outline_ = std::move(*kept);
            return;
        }
    }
    // Kept only for a file that was not written just before it was read (judged before the
    // read: a write during it could leave the times alone), nor while it was read.
    const bool settled = identity.Settled();
    outline_ = OutlineCatalogue(stored_->bytes());
    // The outline is kept only if the file still has the identity taken before the read, so a
    // write during the outlining keeps it out of the cache.
    if (keep && settled && IdentityOf(catalogueFile_) == identity) {
        try {
            SaveOutline(outlineCache_, identity, stored_->bytes(), outline_);
        } catch (const FileError&) {
            // Not kept: the next run outlines the file again, nothing else is lost.
        }
    }
}

void CXMLUpdate::ReadCatalogueDocument() {
    // The mapped bytes are parsed at most once per run; a parsed document or a missing mapping
    // leaves catalogueDoc_ as it is.
    if (catalogueDoc_.DocumentElement().IsNull() && stored_) {
        catalogueDoc_ = XmlDocument::Parse(stored_->bytes(), catalogueFile_.string());
    }
}

// Whether merging the reply and saving would write the stored catalogue back byte for
// byte: nothing to add, delete or set active, the same Versions and HelpLink groups already
// last, every section there, and a text exactly as saving writes it.
bool CXMLUpdate::ReplyChangesNothing() const {
    const CatalogueOutline& stored = outline_;
    // Any doubt about the stored text rules out the shortcut: not well-formed, not in the form
    // saving writes, or no ADD group.
    if (!stored.wellFormed || !stored.canonical || !stored.hasAdd) {
        return false;
    }
    for (std::string_view section : kCatalogueSections) {
        if (std::find(stored.addSections.begin(), stored.addSections.end(), section) ==
            stored.addSections.end()) {
            return false;
        }
        // Any record the reply adds or deletes in any section changes the file.
        for (std::string_view group : {"ADD", "DELETE"}) {
            if (!replyData_.FindChild(group).FindChild(section).FirstChild().IsNull()) {
                return false;
            }
        }
    }
    for (XmlNode entry = replyData_.FindChild("ACTIVITY").FirstChild(); !entry.IsNull();
         entry = entry.NextSibling()) {
        // An ACTIVITY entry with both an ID and a status attribute rules out the shortcut; entries
        // lacking either are ignored here.
        if (entry.HasAttribute("ID") && entry.HasAttribute("status")) {
            return false;
        }
    }
    // same tests for the very same bytes of the stored text (same pointer and length), not for
    // equal text. Versions must be the child before last and HelpLink the last child, and both
    // must be non-empty.
    auto same = [](std::string_view a, std::string_view b) {
        return !a.empty() && a.data() == b.data() && a.size() == b.size();
    };
    if (!same(stored.versions, stored.childBeforeLast) ||
        !same(stored.helpLink, stored.lastChild)) {
        return false;
    }
    // A reply without HelpLink leaves an empty one.
    const XmlNode helpLink = replyData_.FindChild("HelpLink");
    // Finally the reply's groups, serialized, must equal the stored bytes exactly.
    return replyData_.FindChild("Versions").Serialize() == stored.versions &&
           (helpLink.IsNull() ? std::string("<HelpLink/>") : helpLink.Serialize()) ==
               stored.helpLink;
}

std::string ServiceEndpointIn(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "mod64.dll";
    std::error_code ec;
    // The error_code form of exists returns false on an error instead of throwing, so such a file
    // counts as absent.
    if (!std::filesystem::exists(file, ec)) {
        return std::string(kDefaultServiceEndpoint);
    }
    // The override is usually written with a line break after it.
    std::string endpoint = Trimmed(ReadFileBytes(file));
    // A mod64.dll that is empty or only blank also gives the default endpoint.
    return endpoint.empty() ? std::string(kDefaultServiceEndpoint) : endpoint;
}

std::string CXMLUpdate::ServiceEndpoint() const {
    return ServiceEndpointIn(endpointFile_.parent_path());
}

void CXMLUpdate::SendRequest() {
    // Both paths end in ParseReply, which throws before replyDoc_ is set, so a rejected reply is
    // never saved.
    if (givenReply_) {
        std::string reply = std::move(*givenReply_);
        givenReply_.reset();
        ParseReply(std::move(reply), ServiceEndpoint());
    } else {
        SoapTransport transport(ServiceEndpoint(),
                                std::string(kServiceNamespace) + "GetAllDataXml");
        transport.SetConnectTimeout(connectTimeout_);
        transport.SetStallTimeout(stallTimeout_);
        transport.SetTotalTimeout(totalTimeout_);
        // Example: main "3" and minor "2" give the user agent "Pelnatro/3.2".
        transport.SetUserAgent("Pelnatro/" + mainVersion_ + "." + minorVersion_);
        ParseReply(transport.Post(GetAllDataXmlRequest(catalogueVersion_, installationGuid_)),
                   transport.Endpoint());
    }

    // On a first start the reply is written straight as DataTV.xml and serves as the catalogue.
    // Otherwise it goes to temp.xml, and the catalogue is written after the merge.
    const std::filesystem::path& file = catalogueVersion_ == "0" ? catalogueFile_ : replyFile_;
    try {
        replyDoc_.SaveFile(file);
    } catch (const FileError& e) {
        throw UpdateError(std::string("cannot save the reply: ") + e.what(), UpdateFailure::Local);
    }
    // Set only after the save succeeded; Catalogue() reads it to choose between the reply and
    // catalogueDoc_.
    replyIsCatalogue_ = catalogueVersion_ == "0";
}

// Everything the run reads from the reply is checked here, before any file is written.
void CXMLUpdate::ParseReply(std::string reply, const std::string& endpoint) {
    const std::string what = "the reply of the catalogue service at " + endpoint;
    // The end positions are taken before the text is moved into the parser.
    const std::array<std::string, 2> ends = EndPositions(reply);
    XmlDocument parsed;
    try {
        parsed = XmlDocument::ParseOwned(std::move(reply), "reply");
    } catch (const XmlError& e) {
        std::string_view message = e.what();
        // The parser's message names the source "reply", and that prefix is dropped from the
        // reason.
        constexpr std::string_view kPrefix = "\"reply\": ";
        if (message.starts_with(kPrefix)) {
            message.remove_prefix(kPrefix.size());
        }
        std::string reason = what + " is not XML: " + std::string(message);
        UpdateFailure kind = UpdateFailure::Unusable;
        if (message.ends_with(ends[0]) || message.ends_with(ends[1])) {
            reason += " (the reply ends there: it was cut off)";
            kind = UpdateFailure::Incomplete;
        }
        throw UpdateError(reason, kind);
    }
    if (std::optional<std::string> fault = SoapFaultString(parsed)) {
        throw UpdateError(
            "the catalogue service at " + endpoint + " answered with a SOAP fault: " + *fault,
            UpdateFailure::Unusable);
    }
    std::string missing;
    XmlNode root = FindDataRoot(parsed, &missing);
    if (root.IsNull()) {
        throw UpdateError(what + " lacks " + missing, UpdateFailure::Unusable);
    }
    XmlNode versions = root.FindChild("Versions");
    if (versions.IsNull()) {
        throw UpdateError(what + " lacks the group Versions", UpdateFailure::Unusable);
    }
    if (ElementText(versions.FirstChild().FindChild("ID")).empty()) {
        throw UpdateError(what + " lacks the catalogue version (the ID of the Versions record)",
                          UpdateFailure::Unusable);
    }
    // Only a first start needs ADD, because that reply becomes the whole catalogue.
    if (catalogueVersion_ == "0" && root.FindChild("ADD").IsNull()) {
        throw UpdateError(what + " lacks the group ADD", UpdateFailure::Unusable);
    }
    // replyDoc_ changes only after every check has passed.
    replyDoc_ = std::move(parsed);
}

void CXMLUpdate::SaveBanner() {
    // replyData_ is set here, and every later step reads the reply through it.
    replyData_ = FindDataRoot(replyDoc_);
    std::string image =
        ElementText(replyData_.FindChild("Banner").FindChild("Record").FindChild("image"));
    // No picture in the reply (or nothing decodable) keeps the picture of an earlier run.
    std::string picture = Base64Decode(image);
    if (picture.empty()) {
        return;
    }
    try {
        WriteFileAtomic(bannerImageFile_, picture);
    } catch (const FileError& e) {
        throw UpdateError(std::string("cannot save the banner picture: ") + e.what(),
                          UpdateFailure::Local);
    }
}

// The summary gets the offered version as "main.minor", for example "3.2", even when it is not
// newer. updateLink_ comes from the first UpdateLink record whether or not a newer version is
// offered.
void CXMLUpdate::CheckProgramVersion() {
    XmlNode versions = replyData_.FindChild("Versions").FirstChild();
    std::string main = ElementText(versions.FindChild("main"));
    std::string minor = ElementText(versions.FindChild("minor"));
    updateLink_ = ElementText(replyData_.FindChild("UpdateLink").FirstChild().FindChild("link"));
    if (IsNewerVersion(main, minor, mainVersion_, minorVersion_)) {
        newVersionAvailable_ = true;
    }
    summary_.offeredVersion = main + "." + minor;
    summary_.newVersionAvailable = newVersionAvailable_;
    summary_.updateLink = updateLink_;
}

// The merge works on the catalogue in memory; the file is written once, at the end, so
// it never holds a partly merged catalogue.
void CXMLUpdate::MergeChanges() {
    log_.AddRecord("Before update");
    // When nothing would change, no merge object is made and the stored document is not parsed.
    // MergeSection then reports only the section names.
    catalogueUnchanged_ = ReplyChangesNothing();
    if (!catalogueUnchanged_) {
        ReadCatalogueDocument();
        // This is set before the merge is constructed, so a constructor that throws still gets the
        // catalogue reloaded in Run.
        mergeStarted_ = true;
        merge_ = std::make_unique<CatalogueMerge>(CatalogueRoot(), replyData_);
    }
    // The add pass pushes one summary entry per section in kCatalogueSections order. The delete
    // pass relies on that order to fill entry i.
    for (std::string_view section : kCatalogueSections) {
        summary_.sections.push_back(MergeSection(section, MergeMode::Add));
        log_.AddRecord(std::string(section) + " add");
    }
    for (std::size_t i = 0; i < kCatalogueSections.size(); ++i) {
        summary_.sections[i].deleted =
            MergeSection(kCatalogueSections[i], MergeMode::Delete).deleted;
        log_.AddRecord(std::string(kCatalogueSections[i]) + " delete");
    }
    ApplyActivity();
}

SectionChanges CXMLUpdate::MergeSection(std::string_view section, MergeMode mode) {
    // Without a merge object (an unchanged catalogue), a section reports no changes.
    if (!merge_) {
        SectionChanges none;
        none.section = std::string(section);
        return none;
    }
    return merge_->MergeSection(section, mode);
}

void CXMLUpdate::ApplyActivity() {
    summary_.statusChanges = merge_ ? merge_->ApplyActivity() : 0;
}

void CXMLUpdate::ReplaceVersionsAndHelpLink() {
    if (catalogueUnchanged_) {
        return;  // the stored file already reads as the merge would write it
    }
    // merge_ exists here, because MergeChanges made it whenever the catalogue is not unchanged.
    merge_->ReplaceVersionsAndHelpLink();
    // Once the merge is released, Run's failure path depends on mergeStarted_ to reload the
    // catalogue if the hook or the save throws.
    merge_.reset();
    if (beforeSave_) {
        beforeSave_(CatalogueRoot());
    }
    SaveCatalogue();
}

void CXMLUpdate::SaveCatalogue() {
    try {
        // A FileError becomes a Local UpdateError; other exceptions reach Run unchanged.
        Catalogue().SaveFile(catalogueFile_);
    } catch (const FileError& e) {
        throw UpdateError(std::string("cannot save the catalogue: ") + e.what(),
                          UpdateFailure::Local);
    }
}

const XmlDocument& CXMLUpdate::Catalogue() const {
    // The reply is used after a first start's save; otherwise catalogueDoc_ is used, which stays
    // empty when it was never parsed.
    return replyIsCatalogue_ ? replyDoc_ : catalogueDoc_;
}

XmlNode CXMLUpdate::CatalogueRoot() const {
    return FindDataRoot(Catalogue());
}

std::string CXMLUpdate::HelpLinkValue(std::string_view name) const {
    // field reads the named child of the first HelpLink record under root.
    auto field = [name](XmlNode root) {
        return ElementText(root.FindChild("HelpLink").FirstChild().FindChild(name));
    };
    // An unchanged catalogue holds the reply's HelpLink group.
    if (catalogueUnchanged_) {
        return field(replyData_);
    }
    if (Catalogue().DocumentElement().IsNull()) {
        // The run did not need the stored catalogue as a document.
        try {
            // Read on demand after Run; a file that cannot be read yields "" instead of throwing.
            const XmlDocument stored = XmlDocument::LoadFile(catalogueFile_);
            return field(FindDataRoot(stored));
        } catch (const std::exception&) {
            return {};
        }
    }
    return field(CatalogueRoot());
}

std::string CXMLUpdate::BannerLink() const {
    // The link comes from the first Banner child whatever its name, whereas SaveBanner looks for a
    // child named Record.
    return ElementText(FindDataRoot(replyDoc_).FindChild("Banner").FirstChild().FindChild("link"));
}

}  // namespace pelnatro
