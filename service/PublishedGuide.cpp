/*
 * Publishes an XMLTV guide into the store as a gzip file and serves it over HTTP with cache
 * validation. PublishGuide reads the source once to check it and count its contents, then reads it
 * again and streams it through gzip into an atomic writer that replaces the stored file on Commit.
 * PublishedGuide::Current caches the stored bytes with their entity tag and date, keyed on the
 * file's write time and size. Answer builds each reply from that cache and returns 304 when the
 * client already holds the tag.
 */
#include "service/PublishedGuide.h"

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "core/catalogue/TextFile.h"
#include "core/guide/GuideInput.h"
#include "core/guide/XmltvReader.h"

namespace pelnatro::service {

namespace {

// The uncompressed guide copied into writer, gzip-compressed as it goes.
void WriteCompressed(GuideInput& input, AtomicFileWriter& writer) {
    z_stream zs{};
    // 16 + MAX_WBITS asks zlib for a gzip wrapper, and level 9 with memLevel 9 favours a smaller
    // file.
    if (deflateInit2(&zs, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("cannot start gzip compression");
    }
    std::string out(256 * 1024, '\0');
    int flush = Z_NO_FLUSH;
    int rc = Z_OK;
    do {
        std::string_view piece = input.Next();
        // An empty piece ends the input and switches deflate to Z_FINISH.
        flush = piece.empty() ? Z_FINISH : Z_NO_FLUSH;
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        zs.avail_in = static_cast<uInt>(piece.size());
        // Drains deflate until it leaves room in out, since a full buffer means more output may be
        // pending.
        do {
            zs.next_out = reinterpret_cast<Bytef*>(out.data());
            zs.avail_out = static_cast<uInt>(out.size());
            rc = deflate(&zs, flush);
            writer.Write(std::string_view(out.data(), out.size() - zs.avail_out));
        } while (zs.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&zs);
    // Only a finished stream ends with Z_STREAM_END; deflateEnd has already run, so the state is
    // freed before the throw.
    if (rc != Z_STREAM_END) {
        throw std::runtime_error("gzip compression failed");
    }
}

std::string HttpDate(std::time_t when) {
    std::tm parts{};
    // gmtime_r gives UTC, matching the GMT suffix of the format.
    gmtime_r(&when, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

// True when an If-None-Match value ("*" or a list of entity tags) names etag.
bool NamesTag(std::string_view header, std::string_view etag) {
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find(',', at);
        if (end == std::string_view::npos) {
            end = header.size();
        }
        std::string_view tag = header.substr(at, end - at);
        // Trims spaces around each comma-separated tag and drops a W/ prefix, so weak tags match
        // too; the comparison includes the quotes.
        while (!tag.empty() && tag.front() == ' ') {
            tag.remove_prefix(1);
        }
        while (!tag.empty() && tag.back() == ' ') {
            tag.remove_suffix(1);
        }
        if (tag.starts_with("W/")) {
            tag.remove_prefix(2);
        }
        if (tag == "*" || tag == etag) {
            return true;
        }
        at = end + 1;
    }
    return false;
}

}  // namespace

std::filesystem::path StoreGuideFile(const std::filesystem::path& store) {
    return store / "guide.xml.gz";
}

GuideCounts PublishGuide(const std::filesystem::path& store, const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_directory(store, ec)) {
        throw std::runtime_error("the store folder \"" + store.string() + "\" does not exist");
    }
    GuideRead read;
    {
        // The block closes this reader before the second one opens.
        GuideInput input = GuideInput::FromFile(file);
        // The guide's times are checked against no moment: nothing is dropped as past.
        read = ReadXmltv(input, INT64_MIN / 2);
    }
    if (!read.problem.empty()) {
        throw std::runtime_error(read.problem);
    }
    if (read.guide.Empty()) {
        throw std::runtime_error("the guide " + file.string() + " holds no programme");
    }
    AtomicFileWriter writer(StoreGuideFile(store));
    // A fresh reader streams the same file again, this time for compression.
    GuideInput again = GuideInput::FromFile(file);
    WriteCompressed(again, writer);
    // The stored guide is replaced only here, after the whole compressed stream has been written.
    writer.Commit();
    return read.counts;
}

std::shared_ptr<const PublishedGuide::Prepared> PublishedGuide::Current() {
    std::error_code ec;
    // The file is checked outside the lock; if it is missing or cannot be stat'ed, the cache is
    // dropped and the result is null.
    const auto written = std::filesystem::last_write_time(file_, ec);
    const std::uintmax_t size = ec ? 0 : std::filesystem::file_size(file_, ec);
    std::lock_guard<std::mutex> lock(mutex_);
    if (ec) {
        prepared_.reset();
        return nullptr;
    }
    // An unchanged write time and size reuse the prepared reply, so the file is read and hashed
    // only when it changes.
    if (prepared_ && prepared_->written == written && prepared_->size == size) {
        return prepared_;
    }
    auto prepared = std::make_shared<Prepared>();
    try {
        prepared->bytes = std::make_shared<const std::string>(ReadFileBytes(file_));
    } catch (const FileError&) {
        prepared_.reset();
        return nullptr;
    }
    // The tag follows the bytes: the same guide published again keeps its tag.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(prepared->bytes->data()),
                            static_cast<uInt>(prepared->bytes->size()));
    char tag[40];
    // For example, CRC 1a2b3c4d over 4096 bytes gives the tag "1a2b3c4d-1000", with the quotes
    // that HTTP entity tags need.
    std::snprintf(tag, sizeof tag, "\"%08lx-%zx\"", crc, prepared->bytes->size());
    prepared->etag = tag;
    // Converts the file_clock time to system time for the Last-Modified date.
    const auto since = std::chrono::file_clock::to_sys(written);
    prepared->lastModified = HttpDate(std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(since)));
    prepared->written = written;
    prepared->size = size;
    // Callers that hold the previous Prepared keep it alive through their shared_ptr.
    prepared_ = prepared;
    return prepared_;
}

HttpReply PublishedGuide::Answer(const std::string& ifNoneMatch) {
    std::shared_ptr<const Prepared> guide = Current();
    if (!guide) {
        return TextReply(404, "404 Not Found: no programme guide is published\n",
                         "text/plain; charset=utf-8");
    }
    HttpReply reply;
    reply.contentType = "application/gzip";
    reply.headers.emplace_back("ETag", guide->etag);
    reply.headers.emplace_back("Last-Modified", guide->lastModified);
    // no-cache makes clients revalidate on each request, which the ETag check keeps cheap.
    reply.headers.emplace_back("Cache-Control", "no-cache");
    reply.call.reply = "guide";
    // A matching tag gives a 304 with the same headers and an empty body.
    if (!ifNoneMatch.empty() && NamesTag(ifNoneMatch, guide->etag)) {
        reply.status = 304;
        reply.body = std::make_shared<const std::string>();
        return reply;
    }
    // A HEAD answer states the length; the server leaves the body out.
    reply.body = guide->bytes;
    return reply;
}

}  // namespace pelnatro::service
