#pragma once
// A loopback HTTP server for the download tests (cpp-httplib on 127.0.0.1, a free port).
//   /file/<name>     the file, with Range support ("bytes=a-", "bytes=a-b"; b past the end is the end)
//   /norange/<name>  the whole file with status 200, whatever the Range
//   /drop/<name>     like /file, but the first request sends half of what it announces and drops
//   /gate/<name>     like /file, once Release() has been called
//   /long/<name>     like /file, with 1000 bytes more than the file after what it sends
//   /shifted/<name>  a range is answered with the part from 100 bytes before the asked start
//   /fromzero/<name> a range is answered 206 with the whole file ("bytes 0-(n-1)/n")
//   /endless         200 and a body that never ends
//   /status/<code>   that status with a body and no other header
//   /missing         404 with a body
//   /text            the reply set with SetText
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class DownloadTestServer {
public:
    DownloadTestServer() {
        _server.Get(R"(/(file|norange|drop|gate|long|shifted|fromzero)/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            Serve(req.matches[1], req.matches[2], req, res);
        });
        _server.Get("/endless", [this](const httplib::Request& req, httplib::Response& res) {
            Record("/endless", req);
            res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                static const std::string chunk(65536, 'e');
                return !_stopping.load() && sink.write(chunk.data(), chunk.size());
            });
        });
        _server.Get(R"(/status/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req.path, req);
            res.status = std::stoi(req.matches[1]);
            res.set_content("a body that is not the file", "text/plain");
        });
        _server.Get("/missing", [this](const httplib::Request& req, httplib::Response& res) {
            Record("/missing", req);
            res.status = 404;
            res.set_content("<html>not found</html>", "text/html");
        });
        _server.Get("/text", [this](const httplib::Request& req, httplib::Response& res) {
            Record("/text", req);
            std::lock_guard lock(_mutex);
            res.set_content(_text, "application/json");
        });
        _server.set_keep_alive_max_count(1);  // one request per connection: stop() need not wait
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        while (!_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~DownloadTestServer() {
        _stopping = true;
        Release();
        _server.stop();
        _thread.join();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }
    void AddFile(const std::string& name, std::string bytes) {
        std::lock_guard lock(_mutex);
        _files[name] = std::move(bytes);
    }
    void SetText(std::string t) {
        std::lock_guard lock(_mutex);
        _text = std::move(t);
    }
    void Release() {
        std::lock_guard lock(_mutex);
        _released = true;
        _gate.notify_all();
    }
    int Hits(const std::string& path) const {
        std::lock_guard lock(_mutex);
        auto it = _hits.find(path);
        return it == _hits.end() ? 0 : it->second;
    }
    // The Range headers received for a path, in order ("" when none was sent).
    std::vector<std::string> Ranges(const std::string& path) const {
        std::lock_guard lock(_mutex);
        auto it = _ranges.find(path);
        return it == _ranges.end() ? std::vector<std::string>{} : it->second;
    }

private:
    void Record(const std::string& path, const httplib::Request& req) {
        std::lock_guard lock(_mutex);
        ++_hits[path];
        _ranges[path].push_back(req.has_header("Range") ? req.get_header_value("Range") : "");
    }

    void Serve(const std::string& mode, const std::string& name, const httplib::Request& req, httplib::Response& res) {
        std::string path = "/" + mode + "/" + name;
        Record(path, req);
        // The server library would apply the Range itself (and re-slice what we send): this
        // server answers ranges on its own, so each mode decides how.
        const_cast<httplib::Request&>(req).ranges.clear();
        std::string body;
        bool first;
        {
            std::unique_lock lock(_mutex);
            if (mode == "gate") _gate.wait_for(lock, std::chrono::seconds(20), [&] { return _released; });
            auto it = _files.find(name);
            if (it == _files.end()) {
                res.status = 404;
                return;
            }
            body = it->second;
            first = _hits[path] == 1;
        }
        size_t from = 0, to = body.size();
        std::string range = req.has_header("Range") ? req.get_header_value("Range") : "";
        if (mode != "norange" && range.rfind("bytes=", 0) == 0) {
            auto dash = range.find('-');
            from = std::stoull(range.substr(6, dash - 6));
            std::string end = range.substr(dash + 1);
            if (!end.empty()) to = std::min<size_t>(body.size(), std::stoull(end) + 1);
            if (mode == "shifted") from = from >= 100 ? from - 100 : 0;
            if (mode == "fromzero") from = 0, to = body.size();
            if (from >= body.size() && !body.empty()) {
                res.status = 416;
                return;
            }
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(to - 1) + "/" +
                                                std::to_string(body.size()));
        }
        std::string part = body.substr(from, to - from);
        if (mode == "long") part += std::string(1000, 'L');
        if (mode == "drop" && first) {
            size_t half = part.size() / 2;
            res.set_content_provider(part.size(), "application/octet-stream",
                                     [part, half](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset >= half) return false;  // drops the connection
                                         sink.write(part.data() + offset, half - offset);
                                         return true;
                                     });
            return;
        }
        res.set_content(part, "application/octet-stream");
    }

    httplib::Server _server;
    int _port = 0;
    std::thread _thread;
    mutable std::mutex _mutex;
    std::condition_variable _gate;
    bool _released = false;
    std::atomic<bool> _stopping{false};
    std::map<std::string, std::string> _files;
    std::map<std::string, int> _hits;
    std::map<std::string, std::vector<std::string>> _ranges;
    std::string _text;
};
