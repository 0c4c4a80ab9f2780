/*
 * Routes each request the EventServer hands over to a reply. Refused requests are handled first,
 * then the SOAP endpoint (POST to the catalogue service, GET for the WSDL), then the guide and
 * /media/ when ServeGuide or ServeMedia set them up, and a 404 for anything else. Each reply's
 * call field carries what the log line records, filled as far as the request was understood.
 */
#include "service/ServiceServer.h"

#include <algorithm>

#include "service/CatalogueFormat.h"
#include "service/CatalogueService.h"
#include "service/GzipEncoding.h"
#include "service/LiveMedia.h"
#include "service/PublishedGuide.h"
#include "service/RequestLog.h"
#include "service/SoapEndpoint.h"
#include "service/StaticFiles.h"

namespace pelnatro::service {

namespace {

constexpr const char* kXmlContentType = "text/xml; charset=utf-8";
constexpr const char* kTextContentType = "text/plain; charset=utf-8";
constexpr std::string_view kMedia = "/media/";

// An unknown kind gives "", which the request log leaves out.
const char* KindName(CatalogueAnswer::Kind kind) {
    switch (kind) {
        case CatalogueAnswer::Kind::Full:
            return "full";
        case CatalogueAnswer::Kind::Changes:
            return "changes";
        case CatalogueAnswer::Kind::Current:
            return "current";
    }
    return "";
}

// A fault reply; call holds what the request said so far.
HttpReply Fault(int status, const std::string& code, const std::string& message,
                RequestLogEntry call = {}) {
    // Marks the log entry with reply=fault and the message, and keeps any guid or versionID
    // already read into call.
    HttpReply reply = TextReply(status, FaultDocument(code, message), kXmlContentType);
    reply.call = std::move(call);
    reply.call.fault = message;
    reply.call.reply = "fault";
    return reply;
}

const char* ReasonPhrase(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 411:
            return "Length Required";
        case 413:
            return "Payload Too Large";
        case 431:
            return "Request Header Fields Too Large";
        default:
            return "Error";
    }
}

// For example, Plain(405, "the guide is read-only") gives "405 Method Not Allowed: the guide is
// read-only" followed by a line break.
HttpReply Plain(int status, const std::string& detail = "") {
    std::string text = std::to_string(status) + " " + ReasonPhrase(status);
    if (!detail.empty()) {
        text += ": " + detail;
    }
    return TextReply(status, text + "\n", kTextContentType);
}

// Only letters, digits, dots, hyphens, colons and brackets pass, up to 255 bytes. Any other Host
// header, an empty one included, makes EndpointUrl fall back to the bound address.
bool IsPlainHost(const std::string& host) {
    return !host.empty() && host.size() <= 255 && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
}

ServerLimits WithBodyLimit(ServerLimits limits) {
    // The caller's body limit is replaced, so the size named in the 411 and 413 messages is the
    // one the server enforces.
    limits.maxBodyBytes = kMaxRequestBytes;
    return limits;
}

}  // namespace

ServiceServer::ServiceServer(CatalogueService& service, RequestLog& log, ServerLimits limits)
    : service_(service),
      server_(
          WithBodyLimit(limits), [this](const HttpRequest& req) { return Answer(req); }, log) {}

ServiceServer::~ServiceServer() = default;

bool ServiceServer::ServeMedia(const std::filesystem::path& dir) {
    std::error_code ec;
    // The error_code form turns a missing or unreadable path into false instead of an exception.
    if (!std::filesystem::is_directory(dir, ec)) {
        return false;
    }
    // Both handlers are made together from the same folder; AnswerMedia uses live_ because files_
    // being set means live_ is set too.
    live_ = std::make_unique<LiveMedia>(dir);
    files_ = std::make_unique<StaticFiles>(dir);
    return true;
}

void ServiceServer::ServeGuide(const std::filesystem::path& file) {
    guide_ = std::make_unique<PublishedGuide>(file);
}

int ServiceServer::Bind(const std::string& host, int port) {
    host_ = host;
    port_ = server_.Bind(host, port);
    return port_;
}

bool ServiceServer::Listen() {
    return server_.Listen();
}

void ServiceServer::Stop() {
    if (live_) {
        live_->Stop();
    }
    server_.Stop();
}

std::string ServiceServer::EndpointUrl(const HttpRequest& req) const {
    std::string host = req.Header("Host");
    if (!IsPlainHost(host)) {
        host = host_ + ":" + std::to_string(port_);
    }
    return "http://" + host + std::string(kEndpointPath);
}

HttpReply ServiceServer::Answer(const HttpRequest& req) {
    // Refusals come first, because a request that could not be read may have no method or path to
    // route on.
    if (req.refusal != 0) {
        return AnswerRefused(req);
    }
    if (req.path == kEndpointPath) {
        if (req.method == "POST") {
            return AnswerPost(req);
        }
        if (req.method == "GET" || req.method == "HEAD") {
            return AnswerGet(req);
        }
        // Other methods on the endpoint get a SOAP fault, with the method cut to 16 bytes before
        // it is shown.
        return Fault(500, "soap:Client",
                     "the method " + req.method.substr(0, 16) +
                         " is not supported: POST a GetAllDataXml request, or GET ?WSDL");
    }
    // The guide path is routed only when ServeGuide was called; otherwise it falls through to the
    // 404.
    if (guide_ && req.path == kGuidePath) {
        if (req.method != "GET" && req.method != "HEAD") {
            HttpReply reply = Plain(405, "the guide is read-only");
            reply.headers.emplace_back("Allow", "GET, HEAD");
            return reply;
        }
        return guide_->Answer(req.Header("If-None-Match"));
    }
    if (files_ && req.path.starts_with(kMedia)) {
        return AnswerMedia(req);
    }
    return Plain(404);
}

HttpReply ServiceServer::AnswerRefused(const HttpRequest& req) {
    std::string message;
    switch (req.refusal) {
        case 411:
            message = "the request body must come with a Content-Length (at most " +
                      std::to_string(kMaxRequestBytes) + " bytes)";
            break;
        case 413:
            message =
                "the request body is larger than " + std::to_string(kMaxRequestBytes) + " bytes";
            break;
        default:
            message = "the request could not be read (HTTP " + std::to_string(req.refusal) + ")";
    }
    // Clients of the endpoint expect SOAP, so there the refusal becomes a fault carrying the
    // refusal's own status.
    if (req.path == kEndpointPath) {
        return Fault(req.refusal, "soap:Client", message);
    }
    // Elsewhere only the size messages are spelled out; other refusals get just the status line.
    return Plain(req.refusal, req.refusal == 411 || req.refusal == 413 ? message : "");
}

HttpReply ServiceServer::AnswerPost(const HttpRequest& req) {
    CatalogueRequest call;
    RequestLogEntry said;
    try {
        ParseCatalogueRequest(req.body, req.Header("Content-Type"), req.Header("SOAPAction"), call);
        // Copied only after parsing succeeds. The SoapFault handler copies whatever the parser
        // filled before it refused, for example the versionID of a call that lacks a guid.
        said.guid = call.guid;
        said.versionAsked = call.versionId;
        const bool gzip = AcceptsGzip(req.Header("Accept-Encoding"));
        CatalogueAnswer answer = service_.Answer(call.versionId, gzip);
        HttpReply reply;
        reply.contentType = kXmlContentType;
        reply.call = std::move(said);
        reply.call.versionSent = std::to_string(answer.versionSent);
        reply.call.reply = KindName(answer.kind);
        // The body depends on Accept-Encoding, so caches must key on that header.
        reply.headers.emplace_back("Vary", "Accept-Encoding");
        // The service decides whether a gzip body exists; without one, the plain body goes out
        // even to a client that accepts gzip.
        if (answer.gzipBody) {
            reply.headers.emplace_back("Content-Encoding", "gzip");
            reply.body = std::move(answer.gzipBody);
        } else {
            reply.body = std::move(answer.body);
        }
        return reply;
    } catch (const SoapFault& f) {
        said.guid = call.guid;
        said.versionAsked = call.versionId;
        return Fault(500, f.code(), f.what(), std::move(said));
    } catch (const ServiceUnavailable& e) {
        return Fault(500, "soap:Server", std::string("catalogue unavailable: ") + e.what(),
                     std::move(said));
    } catch (const std::exception& e) {
        return Fault(500, "soap:Server", std::string("internal error: ") + e.what(),
                     std::move(said));
    }
}

HttpReply ServiceServer::AnswerGet(const HttpRequest& req) {
    // A GET without the wsdl parameter gets a fault that explains how to call the endpoint.
    if (!req.HasParameter("wsdl")) {
        return Fault(500, "soap:Client",
                     "GET is not a SOAP call: POST a GetAllDataXml request, or GET " +
                         std::string(kEndpointPath) + "?WSDL for the service description");
    }
    HttpReply reply = TextReply(200, WsdlDocument(EndpointUrl(req)), kXmlContentType);
    reply.call.reply = "wsdl";
    return reply;
}

HttpReply ServiceServer::AnswerMedia(const HttpRequest& req) {
    if (req.method != "GET" && req.method != "HEAD") {
        HttpReply reply = Plain(405, "the media folder is read-only");
        reply.headers.emplace_back("Allow", "GET, HEAD");
        return reply;
    }
    // rel is the path after "/media/", so "/media/news/index.m3u8" gives "news/index.m3u8".
    const std::string rel = req.path.substr(kMedia.size());
    // Live streams take precedence; a path that neither handler claims gets a 404.
    if (std::optional<HttpReply> live = live_->Answer(rel)) {
        return std::move(*live);
    }
    if (std::optional<HttpReply> file = files_->Answer(rel, req.Header("Range"))) {
        return std::move(*file);
    }
    return Plain(404);
}

}  // namespace pelnatro::service
