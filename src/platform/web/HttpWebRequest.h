#pragma once
// The platform's blocking HTTP client, for worker threads: GetResponse waits for the response
// to start and Read pulls the body in pieces.
//
//   auto req = HttpWebRequest::Create(url);
//   req->AddRange(1000);                     // "Range: bytes=1000-"
//   auto resp = req->GetResponse();          // throws WebRequestError on failure or status >= 400
//   while (size_t n = resp->Read(buf, sizeof buf)) ...;   // 0 at the end; throws on failure
//
// TLS peer and host checks are always on; schemes http and https only.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/web/ResponseHeaders.h"

namespace Engine::Web {

class WebRequestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HttpWebResponse {
public:
    ~HttpWebResponse();
    HttpWebResponse(const HttpWebResponse&) = delete;
    HttpWebResponse& operator=(const HttpWebResponse&) = delete;

    int statusCode() const { return _status; }
    int64_t contentLength() const { return _contentLength; }  // -1 when unknown
    // A header of the final response (name in any case); "" when it has none.
    std::string HeaderValue(const std::string& name) const;
    // Copies up to size bytes of the body; 0 once the body has ended. Throws WebRequestError when
    // the transfer fails (a dropped connection, a body shorter than announced, a time-out).
    size_t Read(uint8_t* buffer, size_t size);
    void Close();

private:
    friend class HttpWebRequest;
    HttpWebResponse() = default;
    bool Step();  // runs the transfer until data arrive or it ends; false once ended

    void* _multi = nullptr;
    void* _easy = nullptr;
    void* _headers = nullptr;
    std::vector<uint8_t> _pending;
    size_t _pendingPos = 0;
    bool _ended = false;
    int _curlCode = 0;
    int _status = 0;
    int64_t _contentLength = -1;
    char _errorBuffer[256] = {};
    ResponseHeaders _responseHeaders;
    static size_t OnWrite(char* p, size_t size, size_t n, void* self);
    static size_t OnHeader(char* p, size_t size, size_t n, void* self);
};

class HttpWebRequest {
public:
    static std::shared_ptr<HttpWebRequest> Create(std::string url);

    const std::string& url() const { return _url; }
    // Asks for the bytes from `from` to the end.
    void AddRange(int64_t from);
    int connectionLimit = 2;  // connections allowed to the host (this client opens one per request)
    int timeoutMs = 100000;   // waiting for the response to start
    int readWriteTimeoutMs = 300000;  // waiting for the next piece of the body

    std::unique_ptr<HttpWebResponse> GetResponse();

private:
    explicit HttpWebRequest(std::string url) : _url(std::move(url)) {}
    std::string _url;
    int64_t _rangeFrom = -1;
};

}  // namespace Engine::Web
