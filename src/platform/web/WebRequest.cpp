/*
 * Runs web requests on one shared curl multi handle, driven by calls posted to the loop.
 * SendWebRequest sets up an easy handle, puts the request in the pump's active list and makes sure
 * a pump call is queued. A pump call advances the transfers, during which OnHeader and OnWrite
 * feed the response to the request and its handler, then hands ended transfers to Finish, which
 * sets the result, frees the handles and raises completion. curl holds raw pointers into the
 * request, so it must stay in the active list while its handle is in the multi handle.
 */
#include "platform/web/WebRequest.h"
#include "platform/web/ResponseHeaders.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <stdexcept>

#include "platform/engine/Loop.h"
#include "platform/engine/ResetRegistry.h"

namespace Engine::Web {

// Requests in flight and the multi handle, pumped once per frame while any request runs.
struct WebPump {
    CURLM* multi = nullptr;
    std::vector<std::shared_ptr<WebRequest>> active;
    std::weak_ptr<int> pumpToken;  // alive while a pump call is queued on the loop
    bool inPerform = false;

    static WebPump& Get() {
        // Runs once, on first use. SendWebRequest calls Get before curl_easy_init, so the global
        // initialization comes before the first easy handle.
        static auto* p = [] {
            curl_global_init(CURL_GLOBAL_DEFAULT);
            auto* w = new WebPump;  // never destroyed: requests may end during exit
            w->multi = curl_multi_init();
            return w;
        }();
        return *p;
    }

    // Queues a pump call unless one is queued already; a queue cleared by the loop drops the
    // token with the call, so the next request queues a new one.
    void Ensure() {
        if (pumpToken.lock()) return;
        auto token = std::make_shared<int>(0);
        pumpToken = token;
        Queue(std::move(token));
    }
    void Queue(std::shared_ptr<int> token) {
        // The lambda is mutable so that it can move its token into Pump. The token then dies when
        // Pump returns, unless Pump passes it on to the next queued call.
        Loop::Post([token]() mutable { Get().Pump(std::move(token)); });
    }

    void Pump(std::shared_ptr<int> token) {
        int running = 0;
        inPerform = true;
        curl_multi_perform(multi, &running);
        inPerform = false;
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            WebRequest* raw = nullptr;
            curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &raw);
            // curl hands back a raw pointer; the active list supplies the shared pointer that owns
            // the same request.
            auto it = std::find_if(active.begin(), active.end(), [&](auto& r) { return r.get() == raw; });
            if (it == active.end()) continue;
            auto req = *it;  // keeps it alive through its completion handlers
            // Erased before Finish, because a completion handler may send another request and so
            // change the list. The result code is read from m before Finish removes the handle,
            // which invalidates the message.
            active.erase(it);
            req->Finish(m->data.result);
        }
        // The token is still alive while handlers run, so Ensure does nothing for a request sent
        // from one of them. That request is in the active list by now, and this line queues its
        // pump call.
        if (!active.empty()) Queue(std::move(token));
    }
};

namespace {

int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // self is the address of the request's _abortRequested, set as CURLOPT_XFERINFODATA.
    return *static_cast<bool*>(self) ? 1 : 0;  // nonzero aborts the transfer
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }


}  // namespace

bool DownloadHandler::ReceiveData(const uint8_t* data, size_t length) {
    _data.insert(_data.end(), data, data + length);
    return true;
}

bool WebRequestAsyncOperation::isDone() const {
    auto r = _request.lock();
    // An operation whose request is gone counts as done, with progress 1, so that a waiter does
    // not wait on it forever.
    return !r || r->isDone();
}

float WebRequestAsyncOperation::progress() const {
    auto r = _request.lock();
    return r ? r->downloadProgress() : 1.0f;
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    // The constructor is private, so make_shared cannot reach it.
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url)));
}

WebRequest::~WebRequest() {
    // Finish normally leaves both pointers null. They are still set for a request dropped by
    // ResetForTests, which takes the handle out of the multi handle without freeing it.
    if (_easy) curl_easy_cleanup(static_cast<CURL*>(_easy));
    if (_headerList) curl_slist_free_all(static_cast<curl_slist*>(_headerList));
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    if (_sent) throw std::logic_error("WebRequest: headers cannot be set once the request is sent");
    // A line break would end the header early and turn the rest into another line; a colon in the
    // name would move the split between name and value.
    if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos)
        throw std::invalid_argument("WebRequest: invalid header");
    // Names compare with case here, unlike response headers: "Range" and "range" are two entries.
    _headers[name] = value;
}

std::string WebRequest::GetRequestHeader(const std::string& name) const {
    auto it = _headers.find(name);
    return it == _headers.end() ? std::string() : it->second;
}

float WebRequest::downloadProgress() const {
    if (_done) return 1.0f;
    // The length is -1 until known, and stays so when the server gives none; progress is then 0
    // until the request is done. With 512 of 2048 bytes received it is 0.25.
    if (_expected <= 0) return 0.0f;
    return static_cast<float>(std::min(1.0, static_cast<double>(_downloaded) / _expected));
}

std::shared_ptr<WebRequestAsyncOperation> WebRequest::SendWebRequest() {
    if (_sent) throw std::logic_error("WebRequest: the request was already sent");
    _sent = true;
    auto& pump = WebPump::Get();
    if (!downloadHandler) downloadHandler = std::make_shared<DownloadHandler>();
    // The request owns the operation and the operation refers back weakly, so the two do not keep
    // each other alive.
    _op = std::make_shared<WebRequestAsyncOperation>(weak_from_this());

    CURL* e = curl_easy_init();
    if (!e) throw std::runtime_error("WebRequest: cannot create a transfer");
    _easy = e;
    curl_easy_setopt(e, CURLOPT_URL, _url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, this);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // curl keeps the pointer and writes here during the transfer; Finish reads the text
    // afterwards.
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, _errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WebRequest::OnWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    // Progress callbacks are off by default in curl; without this OnProgress would not run, and an
    // abort would go unnoticed while no data arrives.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &_abortRequested);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Narrower than the list above: a file URL may be requested directly, but a response cannot
    // redirect to one.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (timeout > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(timeout));
    // With 0 curl keeps its default of not following, so a 302 is itself the final response and
    // ends as Success, being below 400.
    if (redirectLimit > 0) {
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(redirectLimit));
    }
    if (size_t b = downloadHandler->bufferSize())
        curl_easy_setopt(e, CURLOPT_BUFFERSIZE, static_cast<long>(std::min<size_t>(b, CURL_MAX_READ_SIZE)));
    curl_slist* list = nullptr;
    for (auto& [name, value] : _headers) list = curl_slist_append(list, (name + ": " + value).c_str());
    // curl uses the list without copying it, so it has to live as long as the transfer.
    _headerList = list;
    if (list) curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);

    // This reference keeps the request alive for the raw pointers given to curl, even if the
    // caller drops its own.
    pump.active.push_back(shared_from_this());
    curl_multi_add_handle(pump.multi, e);
    pump.Ensure();
    return _op;
}

void WebRequest::Abort() {
    // Aborting before the send has no effect on a later send. In flight, the request still ends
    // through Finish, so completed is raised.
    if (!_sent || _done) return;
    _abortRequested = true;  // the transfer stops at its next progress callback
}

void WebRequest::Dispose() {
    downloadHandler.reset();
    // A handle in the multi handle must not be freed here; Finish does that once the abort takes
    // effect.
    if (_sent && !_done) {
        Abort();
        return;
    }
    if (_easy) {
        curl_easy_cleanup(static_cast<CURL*>(_easy));
        _easy = nullptr;
    }
    if (_headerList) {
        curl_slist_free_all(static_cast<curl_slist*>(_headerList));
        _headerList = nullptr;
    }
}

size_t WebRequest::OnWrite(char* p, size_t size, size_t n, void* self) {
    auto* r = static_cast<WebRequest*>(self);
    size_t total = size * n;
    CURL* e = static_cast<CURL*>(r->_easy);
    // The first call for the body comes after the headers, so the code, length and header set can
    // be passed on before any data.
    if (!r->_codeDelivered) {
        r->_codeDelivered = true;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &r->_responseCode);
        curl_off_t len = -1;
        curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len);
        r->_expected = static_cast<double>(len);
        if (r->downloadHandler) r->downloadHandler->ReceiveResponse(r->_responseCode, r->_responseHeaders);
    }
    // Taking fewer bytes than offered makes curl end the transfer with a write error.
    if (r->_abortRequested) return 0;
    // For an empty chunk 0 is the full size, so this is no error.
    if (total == 0) return 0;
    if (!r->downloadHandler || !r->downloadHandler->ReceiveData(reinterpret_cast<const uint8_t*>(p), total)) {
        r->_receiverRefused = true;
        return 0;
    }
    r->_downloaded += total;
    return total;
}

// Header lines of every response (redirects too): a status line starts a new set.
size_t WebRequest::OnHeader(char* p, size_t size, size_t n, void* self) {
    auto* r = static_cast<WebRequest*>(self);
    AddHeaderLine(r->_responseHeaders, std::string_view(p, size * n));
    // Ignored lines also count as consumed; a smaller number would fail the transfer.
    return size * n;
}

std::string WebRequest::ResponseHeaderValue(const std::string& name) const {
    return Engine::Web::HeaderValue(_responseHeaders, name);
}

void WebRequest::Finish(int code) {
    auto& pump = WebPump::Get();
    CURL* e = static_cast<CURL*>(_easy);
    // Read again because OnWrite gets the code only when curl delivers body data.
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &_responseCode);
    bool aborted = _abortRequested;
    // Success is tested first, so an abort that came too late changes nothing. A 404 is also
    // CURLE_OK and becomes ProtocolError with "HTTP/1.1 404". An abort is tested before a refusal
    // because both flags can be set.
    if (code == CURLE_OK) {
        _result = _responseCode >= 400 ? WebRequestResult::ProtocolError : WebRequestResult::Success;
        if (_result == WebRequestResult::ProtocolError) _error = "HTTP/1.1 " + std::to_string(_responseCode);
    } else if (aborted) {
        _result = WebRequestResult::ConnectionError;
        _error = "Request aborted";
    } else if (_receiverRefused) {
        _result = WebRequestResult::DataProcessingError;
        _error = "Received data aborted";
    } else {
        _result = WebRequestResult::ConnectionError;
        _error = _errorBuffer[0] ? std::string(_errorBuffer) : curl_easy_strerror(static_cast<CURLcode>(code));
    }
    // The order matters: out of the multi handle, then cleanup, then the header list that the easy
    // handle was using.
    curl_multi_remove_handle(pump.multi, e);
    curl_easy_cleanup(e);
    _easy = nullptr;
    if (_headerList) {
        curl_slist_free_all(static_cast<curl_slist*>(_headerList));
        _headerList = nullptr;
    }
    // Set before the callbacks so that they see a finished request. The local handler reference
    // keeps the receiver alive if CompleteContent disposes of the request.
    _done = true;
    auto handler = downloadHandler;
    if (handler && code == CURLE_OK) handler->CompleteContent();
    // Comes after CompleteContent, so listeners find the content already processed.
    if (_op) _op->completed.Invoke(*_op);
}

void WebRequest::ResetForTests() {
    auto& pump = WebPump::Get();
    for (auto& r : pump.active) {
        // The easy handle is left for the request's destructor or Dispose to free. A pump call
        // still queued finds the active list empty and does not queue another.
        curl_multi_remove_handle(pump.multi, static_cast<CURL*>(r->_easy));
        r->_done = true;
        r->_result = WebRequestResult::ConnectionError;
        r->_error = "Request aborted";
    }
    pump.active.clear();
}

namespace {
const Engine::ResetRegistry::Join kResetJoin("Engine::Web::WebRequest", Engine::ResetRegistry::Stage::Platform,
                                             &WebRequest::ResetForTests);
}  // namespace

size_t WebRequest::activeCount() { return WebPump::Get().active.size(); }

}  // namespace Engine::Web
