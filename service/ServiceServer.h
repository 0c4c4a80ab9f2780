#pragma once
// The HTTP side of the service: POST and GET ?WSDL on the endpoint path, live streams and static
// files under /media/, a SOAP fault for every refused call, a log line for every request. Served by
// an event-driven server (EventServer), which holds slow clients to its limits.

#include <filesystem>
#include <memory>
#include <string>

#include "service/EventServer.h"

namespace pelnatro::service {

class CatalogueService;
class LiveMedia;
class PublishedGuide;
class RequestLog;
class StaticFiles;

// Largest request body accepted; a GetAllDataXml call is a few hundred bytes.
inline constexpr std::size_t kMaxRequestBytes = 64 * 1024;

// One HTTP server over a catalogue service. The service and the log outlive it.
class ServiceServer {
public:
    // limits.maxBodyBytes is kMaxRequestBytes whatever it says.
    ServiceServer(CatalogueService& service, RequestLog& log, ServerLimits limits = {});
    ~ServiceServer();
    ServiceServer(const ServiceServer&) = delete;
    ServiceServer& operator=(const ServiceServer&) = delete;

    // Serves the files under dir, read-only, at /media/: media files and HLS folders as live
    // streams (LiveMedia), the others as they are. False when dir is not a folder. Called before
    // Listen().
    bool ServeMedia(const std::filesystem::path& dir);
    // Serves the guide kept in file (PublishedGuide) beside the endpoint. Called before
    // Listen().
    void ServeGuide(const std::filesystem::path& file);
    // Binds host:port (port 0 picks a free one); returns the bound port, -1 on failure.
    int Bind(const std::string& host, int port);
    // Serves until Stop(); false when the server could not run.
    bool Listen();
    // Ends the live streams and Listen(); safe from another thread.
    void Stop();

private:
    HttpReply Answer(const HttpRequest& req);
    HttpReply AnswerPost(const HttpRequest& req);
    HttpReply AnswerGet(const HttpRequest& req);
    HttpReply AnswerMedia(const HttpRequest& req);
    HttpReply AnswerRefused(const HttpRequest& req);
    std::string EndpointUrl(const HttpRequest& req) const;

    CatalogueService& service_;
    std::unique_ptr<LiveMedia> live_;
    std::unique_ptr<StaticFiles> files_;
    std::unique_ptr<PublishedGuide> guide_;
    std::string host_;
    int port_ = 0;
    // Last: its connections end before the media they stream.
    EventServer server_;
};

}  // namespace pelnatro::service
