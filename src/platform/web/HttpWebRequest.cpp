/*
 * Performs blocking HTTP transfers by driving a libcurl multi handle that holds one easy handle.
 * GetResponse sets up the transfer and steps it until body bytes arrive or it ends; Read then
 * hands out the buffered bytes and steps again when they run out. libcurl calls OnWrite and
 * OnHeader from inside Step, on the caller's own thread, so the response has no lock and must be
 * used by one thread at a time.
 */
#include "platform/web/HttpWebRequest.h"
#include "platform/web/ResponseHeaders.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string_view>

namespace Engine::Web {

namespace {
void GlobalInit() {
    static std::once_flag once;
    // libcurl's global set-up must come before its other calls; call_once makes concurrent first
    // callers wait until it is done.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}  // namespace

std::shared_ptr<HttpWebRequest> HttpWebRequest::Create(std::string url) {
    GlobalInit();
    return std::shared_ptr<HttpWebRequest>(new HttpWebRequest(std::move(url)));
}

void HttpWebRequest::AddRange(int64_t from) {
    if (from < 0) throw std::invalid_argument("HttpWebRequest.AddRange: negative position");
    // The field starts at -1 for no range, so 0 is a real request and sends "bytes=0-".
    _rangeFrom = from;
}

std::unique_ptr<HttpWebResponse> HttpWebRequest::GetResponse() {
    std::unique_ptr<HttpWebResponse> r(new HttpWebResponse);
    CURL* e = curl_easy_init();
    CURLM* m = curl_multi_init();
    if (!e || !m) {
        if (e) curl_easy_cleanup(e);
        if (m) curl_multi_cleanup(m);
        throw WebRequestError("HttpWebRequest: cannot create a transfer");
    }
    // From here the response owns both handles, and its destructor frees them when a later step
    // throws.
    r->_easy = e;
    r->_multi = m;
    curl_easy_setopt(e, CURLOPT_URL, _url.c_str());
    // Keeps libcurl from using signals for time-outs, which would be unsuitable with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->_errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpWebResponse::OnWrite);
    // libcurl keeps this raw pointer. The response stays at the same address when its unique_ptr
    // is returned, so the callbacks remain valid.
    curl_easy_setopt(e, CURLOPT_WRITEDATA, r.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpWebResponse::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, r.get());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirect targets are limited as well, so a server cannot redirect the transfer to a scheme
    // such as file.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 50L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // At least 1, because libcurl takes 0 as its own default time-out.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, timeoutMs)));
    // A body that stalls longer than the read time-out fails the transfer.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Whole seconds, at least 1, since 0 would switch the check off: 300000 ms gives 300, and 500
    // ms gives 1.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max(1, readWriteTimeoutMs / 1000)));
    if (_rangeFrom >= 0) {
        auto h = curl_slist_append(nullptr, ("Range: bytes=" + std::to_string(_rangeFrom) + "-").c_str());
        // libcurl does not copy the list, so it is kept until Close.
        r->_headers = h;
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, h);
    }
    curl_multi_add_handle(m, e);

    // The response has started once the first body bytes arrive or the transfer ends.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (r->_pending.empty() && !r->_ended) {
        // Checked between steps, each of which may poll for up to 100 ms, so the time-out can come
        // that much late.
        if (std::chrono::steady_clock::now() > deadline) throw WebRequestError("the request timed out");
        r->Step();
    }
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &r->_status);
    curl_off_t len = -1;
    curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len);
    r->_contentLength = len;
    // A failure after the first data is reported by Read, once those data are taken.
    if (r->_ended && r->_curlCode != CURLE_OK && r->_pending.empty())
        throw WebRequestError(r->_errorBuffer[0] ? r->_errorBuffer : curl_easy_strerror(static_cast<CURLcode>(r->_curlCode)));
    // Throwing destroys the response, so the body of an error answer is not available to the
    // caller.
    if (r->_status >= 400)
        throw WebRequestError("the server answered with HTTP status " + std::to_string(r->_status));
    return r;
}

HttpWebResponse::~HttpWebResponse() { Close(); }

void HttpWebResponse::Close() {
    // The easy handle must leave the multi handle before either is cleaned up, and the header list
    // goes after the easy handle that refers to it. Null pointers make a second Close, such as the
    // destructor's, harmless.
    if (_multi && _easy) curl_multi_remove_handle(static_cast<CURLM*>(_multi), static_cast<CURL*>(_easy));
    if (_easy) curl_easy_cleanup(static_cast<CURL*>(_easy));
    if (_multi) curl_multi_cleanup(static_cast<CURLM*>(_multi));
    if (_headers) curl_slist_free_all(static_cast<curl_slist*>(_headers));
    _easy = _multi = _headers = nullptr;
    _ended = true;
}

size_t HttpWebResponse::OnWrite(char* p, size_t size, size_t n, void* self) {
    auto* r = static_cast<HttpWebResponse*>(self);
    // Restarts the buffer once everything in it was read; otherwise unread bytes stay and the new
    // ones follow them.
    if (r->_pendingPos == r->_pending.size()) {
        r->_pending.clear();
        r->_pendingPos = 0;
    }
    r->_pending.insert(r->_pending.end(), p, p + size * n);
    // Any other count would make libcurl fail the transfer with a write error.
    return size * n;
}

// Header lines of every response (redirects too): a status line starts a new set.
size_t HttpWebResponse::OnHeader(char* p, size_t size, size_t n, void* self) {
    auto* r = static_cast<HttpWebResponse*>(self);
    AddHeaderLine(r->_responseHeaders, std::string_view(p, size * n));
    return size * n;
}

std::string HttpWebResponse::HeaderValue(const std::string& name) const {
    return Engine::Web::HeaderValue(_responseHeaders, name);
}

bool HttpWebResponse::Step() {
    if (_ended || !_multi) return false;
    auto* m = static_cast<CURLM*>(_multi);
    int running = 0;
    curl_multi_perform(m, &running);
    int left = 0;
    // The transfer's result comes through this message queue, not from curl_multi_perform.
    while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
        if (msg->msg == CURLMSG_DONE) {
            _ended = true;
            _curlCode = msg->data.result;
        }
    }
    // Waits for network activity, at most 100 ms, and skips the wait when bytes are ready or the
    // transfer has ended.
    if (!_ended && _pendingPos == _pending.size()) curl_multi_poll(m, nullptr, 0, 100, nullptr);
    return !_ended;
}

size_t HttpWebResponse::Read(uint8_t* buffer, size_t size) {
    // Buffered bytes go out before an error is raised, so data received ahead of a dropped
    // connection still reach the caller.
    while (_pendingPos == _pending.size()) {
        if (_ended) {
            if (_curlCode != CURLE_OK)
                throw WebRequestError(_errorBuffer[0] ? _errorBuffer : curl_easy_strerror(static_cast<CURLcode>(_curlCode)));
            return 0;
        }
        Step();
    }
    // With 10 bytes buffered and size 4, three calls return 4, 4 and 2. Size must be above 0 for a
    // result of 0 to mean the end.
    size_t n = std::min(size, _pending.size() - _pendingPos);
    std::memcpy(buffer, _pending.data() + _pendingPos, n);
    _pendingPos += n;
    return n;
}

}  // namespace Engine::Web
