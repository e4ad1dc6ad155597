#pragma once
// The engine's web request: an HTTP(S) or file GET run by libcurl's multi interface, pumped from
// the frame loop's posted-call phase. Every callback (received data, content complete, the end
// of the request) runs on the main thread. A request in flight is kept alive by the pump until
// it ends, so its owner may drop it at any time.
//
//   auto req = WebRequest::Get(url);
//   req->SetRequestHeader("Range", "bytes=0-");
//   req->downloadHandler = std::make_shared<MyReceiver>();
//   auto op = req->SendWebRequest();   // a routine may co_await op
//   op->completed.Add([](WebRequestAsyncOperation& o) { ... o.webRequest()->result() ... });
//
// TLS peer and host checks are always on. Schemes: http, https and file; redirects only to
// http and https.
#include <cstddef>
#include <cstdint>
#include <map>
#include "platform/web/ResponseHeaders.h"
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Event.h"

namespace Engine::Web {

enum class WebRequestResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

// Receives the body of a request. The base keeps everything in memory (text, data); streaming
// receivers override ReceiveData and CompleteContent. bufferSize is the size of the receive
// buffer that the transfer fills before each ReceiveData call (0: the default).
class DownloadHandler {
public:
    explicit DownloadHandler(size_t bufferSize = 0) : _bufferSize(bufferSize) {}
    virtual ~DownloadHandler() = default;

    // Called once, before the first data of the final response, with its status code and
    // headers.
    virtual void ReceiveResponse(long code, const ResponseHeaders& headers) {}
    // A chunk of the body; false aborts the request (it then ends as DataProcessingError).
    virtual bool ReceiveData(const uint8_t* data, size_t length);
    // The whole body has arrived (only for requests that end as Success or ProtocolError).
    virtual void CompleteContent() {}

    size_t bufferSize() const { return _bufferSize; }
    const std::vector<uint8_t>& data() const { return _data; }
    std::string text() const { return std::string(_data.begin(), _data.end()); }

private:
    size_t _bufferSize;
    std::vector<uint8_t> _data;
};

class WebRequest;

class WebRequestAsyncOperation : public AsyncOperation {
public:
    explicit WebRequestAsyncOperation(std::weak_ptr<WebRequest> request) : _request(std::move(request)) {}
    bool isDone() const override;
    float progress() const override;
    std::shared_ptr<WebRequest> webRequest() const { return _request.lock(); }

    // Raised on the main thread when the request ends (success, failure or abort).
    Event<WebRequestAsyncOperation&> completed;

private:
    std::weak_ptr<WebRequest> _request;
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    static std::shared_ptr<WebRequest> Get(std::string url);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const { return _url; }
    // Replaces a header of the same name; throws invalid_argument for a name or value holding
    // a line break, and logic_error once sent.
    void SetRequestHeader(const std::string& name, const std::string& value);
    std::string GetRequestHeader(const std::string& name) const;

    int timeout = 0;          // seconds for the whole request; 0: none
    int redirectLimit = 32;   // 0: redirects are not followed
    std::shared_ptr<DownloadHandler> downloadHandler;  // default: an in-memory receiver

    // Starts the request (once; again: logic_error). Main thread.
    std::shared_ptr<WebRequestAsyncOperation> SendWebRequest();
    // Stops a request in flight; it ends as ConnectionError with error "Request aborted".
    void Abort();
    // Aborts when in flight and releases the transfer.
    void Dispose();

    bool isDone() const { return _done; }
    WebRequestResult result() const { return _result; }
    long responseCode() const { return _responseCode; }
    // A header of the final response (name in any case); "" when it has none.
    std::string ResponseHeaderValue(const std::string& name) const;
    const std::string& error() const { return _error; }
    uint64_t downloadedBytes() const { return _downloaded; }
    float downloadProgress() const;

    // Drops every request in flight without callbacks (tests).
    static void ResetForTests();
    // Requests in flight.
    static size_t activeCount();

private:
    explicit WebRequest(std::string url) : _url(std::move(url)) {}
    friend struct WebPump;

    static size_t OnWrite(char* p, size_t size, size_t n, void* self);
    static size_t OnHeader(char* p, size_t size, size_t n, void* self);
    void Finish(int curlCode);

    std::string _url;
    std::map<std::string, std::string> _headers;  // name -> value, in name order
    ResponseHeaders _responseHeaders;
    void* _easy = nullptr;
    void* _headerList = nullptr;
    std::shared_ptr<WebRequestAsyncOperation> _op;
    bool _sent = false;
    bool _done = false;
    bool _codeDelivered = false;
    bool _receiverRefused = false;
    bool _abortRequested = false;  // read by the transfer's progress callback
    WebRequestResult _result = WebRequestResult::InProgress;
    long _responseCode = 0;
    std::string _error;
    uint64_t _downloaded = 0;
    double _expected = -1;
    char _errorBuffer[256] = {};
};

}  // namespace Engine::Web
