#pragma once
// The HTTP side of the service: POST and GET ?WSDL on the endpoint path, live streams and
// static files under /media/, a SOAP fault for every refused call, a log line for every
// request.

#include <filesystem>
#include <memory>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace pelnatro::service {

class CatalogueService;
class LiveMedia;
class RequestLog;

// Largest request body accepted; a GetAllDataXml call is a few hundred bytes.
inline constexpr std::size_t kMaxRequestBytes = 64 * 1024;
// Requests served at once; a live stream keeps one for as long as its client listens.
inline constexpr std::size_t kServerThreads = 64;

// One HTTP server over a catalogue service. The service and the log outlive it.
class ServiceServer {
public:
    ServiceServer(CatalogueService& service, RequestLog& log);
    ~ServiceServer();
    ServiceServer(const ServiceServer&) = delete;
    ServiceServer& operator=(const ServiceServer&) = delete;

    // Serves the files under dir, read-only, at /media/: media files and HLS folders as live
    // streams (LiveMedia), the others as they are. False when dir is not a folder.
    bool ServeMedia(const std::filesystem::path& dir);
    // Binds host:port (port 0 picks a free one); returns the bound port, -1 on failure.
    int Bind(const std::string& host, int port);
    // Serves until Stop(); false when the server could not run.
    bool Listen();
    // Ends the live streams and Listen(); safe from another thread.
    void Stop();

private:
    bool AnswerLive(const httplib::Request& req, httplib::Response& res);
    void HandlePost(const httplib::Request& req, httplib::Response& res);
    void HandleGet(const httplib::Request& req, httplib::Response& res);
    void HandleOtherMethod(const httplib::Request& req, httplib::Response& res);
    void HandleError(const httplib::Request& req, httplib::Response& res);
    void WriteLog(const httplib::Request& req, const httplib::Response& res);
    std::string EndpointUrl(const httplib::Request& req) const;

    CatalogueService& service_;
    RequestLog& log_;
    std::unique_ptr<LiveMedia> live_;
    std::unique_ptr<httplib::Server> server_;
    std::string host_;
    int port_ = 0;
};

}  // namespace pelnatro::service
