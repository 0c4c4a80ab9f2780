#include "service/ServiceServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>

#include "service/CatalogueFormat.h"
#include "service/CatalogueService.h"
#include "service/GzipEncoding.h"
#include "service/LiveMedia.h"
#include "service/RequestLog.h"
#include "service/SoapEndpoint.h"

namespace pelnatro::service {

namespace {

constexpr const char* kXmlContentType = "text/xml; charset=utf-8";

// What the endpoint's handler learnt about a request, for its log line. Handler and
// logger run on the same thread, one request after the other.
struct CallRecord {
    std::string guid;
    std::string versionAsked;
    std::string versionSent;
    std::string reply;
    std::string fault;
    std::size_t bytes = 0;
    bool set = false;
};
thread_local CallRecord t_call;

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

void SendFault(httplib::Response& res, int status, const std::string& code,
               const std::string& message) {
    std::string body = FaultDocument(code, message);
    t_call.fault = message;
    t_call.bytes = body.size();
    t_call.reply = "fault";
    t_call.set = true;
    res.status = status;
    res.set_content(body, kXmlContentType);
}

// The reply body is shared with the caches; it is streamed from there, not copied.
void SendShared(httplib::Response& res, std::shared_ptr<const std::string> body) {
    const std::size_t size = body->size();
    res.status = 200;
    res.set_content_provider(
        size, kXmlContentType,
        [body = std::move(body)](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            constexpr std::size_t kChunk = 1 << 20;
            return sink.write(body->data() + offset, std::min(length, kChunk));
        });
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
        case 414:
            return "URI Too Long";
        case 416:
            return "Range Not Satisfiable";
        default:
            return "Error";
    }
}

bool IsEndpoint(const httplib::Request& req) {
    return req.path == kEndpointPath;
}

bool AsksForWsdl(const httplib::Request& req) {
    for (const auto& [key, value] : req.params) {
        if (key.size() == 4 && (key[0] | 0x20) == 'w' && (key[1] | 0x20) == 's' &&
            (key[2] | 0x20) == 'd' && (key[3] | 0x20) == 'l') {
            return true;
        }
    }
    return false;
}

bool IsPlainHost(const std::string& host) {
    return !host.empty() && host.size() <= 255 && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
}

// The size limit holds for bodies that state their length; a body in chunks, or one that
// runs to the end of the connection, would be read whole before any handler could refuse
// it, so such requests are refused before their body is read. True when refused.
bool RefuseUnsizedBody(const httplib::Request& req, httplib::Response& res) {
    const bool takesBody = req.method == "POST" || req.method == "PUT" || req.method == "PATCH";
    if (!req.has_header("Transfer-Encoding") && (!takesBody || req.has_header("Content-Length"))) {
        return false;
    }
    t_call = CallRecord{};
    const std::string message = "the request body must come with a Content-Length (at most " +
                                std::to_string(kMaxRequestBytes) + " bytes)";
    if (IsEndpoint(req)) {
        SendFault(res, 411, "soap:Client", message);
    } else {
        res.status = 411;
        res.set_content("411 Length Required: " + message + "\n", "text/plain; charset=utf-8");
    }
    return true;
}

}  // namespace

ServiceServer::ServiceServer(CatalogueService& service, RequestLog& log)
    : service_(service), log_(log), server_(std::make_unique<httplib::Server>()) {
    const std::string path(kEndpointPath);
    server_->set_payload_max_length(kMaxRequestBytes);
    server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (RefuseUnsizedBody(req, res) || AnswerLive(req, res)) {
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Every live stream holds a thread for as long as its client listens.
    server_->new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    server_->Post(path, [this](const httplib::Request& req, httplib::Response& res) {
        HandlePost(req, res);
    });
    server_->Get(
        path, [this](const httplib::Request& req, httplib::Response& res) { HandleGet(req, res); });
    auto other = [this](const httplib::Request& req, httplib::Response& res) {
        HandleOtherMethod(req, res);
    };
    server_->Put(path, other);
    server_->Patch(path, other);
    server_->Delete(path, other);
    server_->Options(path, other);
    server_->set_error_handler(
        [this](const httplib::Request& req, httplib::Response& res) { HandleError(req, res); });
    server_->set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            SendFault(res, 500, "soap:Server", "internal error");
        });
    server_->set_logger(
        [this](const httplib::Request& req, const httplib::Response& res) { WriteLog(req, res); });
}

ServiceServer::~ServiceServer() = default;

bool ServiceServer::ServeMedia(const std::filesystem::path& dir) {
    if (!server_->set_mount_point("/media", dir.string())) {
        return false;
    }
    live_ = std::make_unique<LiveMedia>(dir);
    return true;
}

bool ServiceServer::AnswerLive(const httplib::Request& req, httplib::Response& res) {
    constexpr std::string_view kMedia = "/media/";
    if (!live_ || (req.method != "GET" && req.method != "HEAD") || !req.path.starts_with(kMedia)) {
        return false;
    }
    return live_->Answer(req.path.substr(kMedia.size()), res);
}

int ServiceServer::Bind(const std::string& host, int port) {
    host_ = host;
    // SO_REUSEADDR only: with SO_REUSEPORT (the library's default) a second service would
    // bind a port already served and the two would share its requests.
    server_->set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    if (port == 0) {
        port_ = server_->bind_to_any_port(host);
    } else {
        port_ = server_->bind_to_port(host, port) ? port : -1;
    }
    return port_;
}

bool ServiceServer::Listen() {
    return server_->listen_after_bind();
}

void ServiceServer::Stop() {
    if (live_) {
        live_->Stop();
    }
    server_->stop();
}

std::string ServiceServer::EndpointUrl(const httplib::Request& req) const {
    std::string host = req.get_header_value("Host");
    if (!IsPlainHost(host)) {
        host = host_ + ":" + std::to_string(port_);
    }
    return "http://" + host + std::string(kEndpointPath);
}

void ServiceServer::HandlePost(const httplib::Request& req, httplib::Response& res) {
    t_call = CallRecord{};
    t_call.set = true;
    CatalogueRequest call;
    try {
        ParseCatalogueRequest(req.body, req.get_header_value("Content-Type"),
                              req.get_header_value("SOAPAction"), call);
        t_call.guid = call.guid;
        t_call.versionAsked = call.versionId;
        const bool gzip = AcceptsGzip(req.get_header_value("Accept-Encoding"));
        CatalogueAnswer answer = service_.Answer(call.versionId, gzip);
        t_call.versionSent = std::to_string(answer.versionSent);
        t_call.reply = KindName(answer.kind);
        res.set_header("Vary", "Accept-Encoding");
        if (answer.gzipBody) {
            res.set_header("Content-Encoding", "gzip");
            t_call.bytes = answer.gzipBody->size();
            SendShared(res, std::move(answer.gzipBody));
        } else {
            t_call.bytes = answer.body->size();
            SendShared(res, std::move(answer.body));
        }
    } catch (const SoapFault& f) {
        t_call.guid = call.guid;
        t_call.versionAsked = call.versionId;
        SendFault(res, 500, f.code(), f.what());
    } catch (const ServiceUnavailable& e) {
        SendFault(res, 500, "soap:Server", std::string("catalogue unavailable: ") + e.what());
    } catch (const std::exception& e) {
        SendFault(res, 500, "soap:Server", std::string("internal error: ") + e.what());
    }
}

void ServiceServer::HandleGet(const httplib::Request& req, httplib::Response& res) {
    t_call = CallRecord{};
    t_call.set = true;
    if (!AsksForWsdl(req)) {
        SendFault(res, 500, "soap:Client",
                  "GET is not a SOAP call: POST a GetAllDataXml request, or GET " +
                      std::string(kEndpointPath) + "?WSDL for the service description");
        return;
    }
    std::string wsdl = WsdlDocument(EndpointUrl(req));
    t_call.reply = "wsdl";
    t_call.bytes = wsdl.size();
    res.status = 200;
    res.set_content(wsdl, kXmlContentType);
}

void ServiceServer::HandleOtherMethod(const httplib::Request& req, httplib::Response& res) {
    t_call = CallRecord{};
    SendFault(res, 500, "soap:Client",
              "the method " + req.method.substr(0, 16) +
                  " is not supported: POST a GetAllDataXml request, or GET ?WSDL");
}

void ServiceServer::HandleError(const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty() || res.content_length_ != 0) {
        return;  // a fault already written by a handler
    }
    if (IsEndpoint(req)) {
        t_call = CallRecord{};
        std::string message =
            res.status == 413
                ? "the request body is larger than " + std::to_string(kMaxRequestBytes) + " bytes"
                : "the request could not be read (HTTP " + std::to_string(res.status) + ")";
        SendFault(res, res.status, "soap:Client", message);
        return;
    }
    res.set_content(std::to_string(res.status) + " " + ReasonPhrase(res.status) + "\n",
                    "text/plain; charset=utf-8");
}

void ServiceServer::WriteLog(const httplib::Request& req, const httplib::Response& res) {
    RequestLogEntry e;
    e.time = std::chrono::system_clock::now();
    if (!req.remote_addr.empty()) {
        e.remote = req.remote_addr + ":" + std::to_string(req.remote_port);
    }
    e.method = req.method;
    e.path = req.path;
    e.status = res.status;
    if (t_call.set) {
        e.guid = t_call.guid;
        e.versionAsked = t_call.versionAsked;
        e.versionSent = t_call.versionSent;
        e.reply = t_call.reply;
        e.fault = t_call.fault;
        e.bytes = t_call.bytes;
    } else {
        e.bytes = res.body.empty() ? res.content_length_ : res.body.size();
    }
    t_call = CallRecord{};
    log_.Write(e);
}

}  // namespace pelnatro::service
