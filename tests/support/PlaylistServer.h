#pragma once
// A small HTTP server on 127.0.0.1 holding playlist editions by path, for the source tests:
// ETag and Last-Modified with 304 answers to conditional requests, gzip for clients that
// accept it, any status, and answers that come late. Each connection gets a thread of its
// own, so a slow path does not hold the others.

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pelnatro::test {

// What a path answers.
struct PlaylistAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "audio/x-mpegurl";
    std::string etag;          // sent, and compared with If-None-Match ("" for none)
    std::string lastModified;  // sent, and compared with If-Modified-Since ("" for none)
    bool gzip = false;         // compress when the request accepts gzip
    int delayMs = 0;           // wait this long before answering
    // How the body goes out: its length declared (the default), or the end told by closing
    // the connection, or in chunks; sentBytes cuts it after that many bytes as coded (a
    // chunked body then lacks its last chunk).
    enum class Framing { Length, Close, Chunked } framing = Framing::Length;
    std::size_t sentBytes = static_cast<std::size_t>(-1);
};

class PlaylistServer {
public:
    PlaylistServer();
    ~PlaylistServer();
    PlaylistServer(const PlaylistServer&) = delete;
    PlaylistServer& operator=(const PlaylistServer&) = delete;

    // Sets what path answers from now on.
    void Set(const std::string& path, PlaylistAnswer answer);
    // http://127.0.0.1:PORT + path
    std::string Url(const std::string& path) const;
    // The requests received so far, head only, in order.
    std::vector<std::string> Requests() const;
    // How many answers were 304 and how many carried a gzip body.
    std::size_t NotModifiedCount() const;
    std::size_t GzipCount() const;
    // The most answers held back by their delay at once so far.
    std::size_t MostAtOnce() const;

private:
    void Serve();
    void Answer(int fd);

    int listen_ = -1;
    int port_ = 0;
    bool stop_ = false;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const PlaylistAnswer>> answers_;
    std::vector<std::string> requests_;
    std::size_t notModified_ = 0;
    std::size_t gzipped_ = 0;
    std::size_t atOnce_ = 0;
    std::size_t mostAtOnce_ = 0;
    std::vector<std::thread> workers_;
    std::thread thread_;
};

// bytes compressed in the gzip format.
std::string Gzip(const std::string& bytes);

}  // namespace pelnatro::test
