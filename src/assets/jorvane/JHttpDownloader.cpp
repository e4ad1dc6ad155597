/*
 * Downloads a file on a worker thread while a routine on the main thread watches it. Load checks
 * the save path and starts Run, which accepts a fresh cached file or launches Work and polls each
 * frame until the worker is done or silent for too long. Work fills the temporary file and renames
 * it once complete. The threads share atomics for state and progress, and a mutex guards the error
 * text.
 */
#include "assets/jorvane/JHttpDownloader.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "core/log/LogUtil.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/web/HttpWebRequest.h"

namespace fs = std::filesystem;

namespace Jorvane {

namespace {
// A monotonic clock, so changes to the system time do not upset the silence check.
double SteadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A path relative to the persistent folder that stays inside it.
bool Confined(const std::string& rel) {
    // Backslashes and colons are refused too, which rules out drive prefixes: a/b.bin passes,
    // a/../b.bin and C:/b.bin do not.
    if (rel.empty() || rel[0] == '/' || rel.find('\\') != std::string::npos || rel.find(':') != std::string::npos)
        return false;
    for (const auto& seg : fs::path(rel))
        if (seg == "..") return false;
    return true;
}
}  // namespace

std::shared_ptr<JHttpDownloader> JHttpDownloader::Load(const std::string& url, const std::string& savePath,
                                                       bool useCache, int expireDays) {
    auto go = Engine::SceneObject::New("HttpDownloader+" + url);
    Engine::SceneObject::SurviveSceneLoads(*go);
    auto d = go->AddComponent<JHttpDownloader>();
    d->Url = url;
    d->UseCache = useCache;
    d->ExpireDays = expireDays;
    if (!Confined(savePath)) {
        LogUtil::Error("[JHttpDownloader]Save path outside the persistent folder: {0}", {savePath});
        // Set before IsFinished, so whoever sees the download finished also sees how it ended.
        d->IsError = true;
        d->IsFinished = true;
        return d;
    }
    d->SavePath = Engine::Application::persistentFolder() + "/" + savePath;
    // Run and the worker read the fields set above, so they must be filled in before this.
    d->StartRoutine(Run(d));
    return d;
}

Engine::Routine JHttpDownloader::Run(std::shared_ptr<JHttpDownloader> self) {
    std::error_code ec;
    if (self->UseCache && fs::is_regular_file(self->SavePath, ec)) {
        const auto written = fs::last_write_time(self->SavePath, ec);
        // A file written 36 hours ago has an age of 1.5 days: accepted with ExpireDays 2, fetched
        // again with 1.
        const double ageDays =
            std::chrono::duration<double>(fs::file_time_type::clock::now() - written).count() / 86400.0;
        if (!ec && ageDays < static_cast<double>(self->ExpireDays)) {
            LogUtil::Info("缓存文件未过期 {0}", {self->SavePath});
            self->TotalSize = static_cast<int64_t>(fs::file_size(self->SavePath, ec));
            self->Progress = 1;
            self->IsFinished = true;
            co_return;
        }
    }
    // Needed before the thread starts: measured from the initial 0, the first check could take the
    // steady clock's whole reading for silence.
    self->_lastActivity = SteadyNow();
    // Copied once, so a later change to TimeoutSeconds affects neither the watch nor the worker.
    const float timeout = self->TimeoutSeconds;
    // The worker gets a raw pointer, which holds because Stop joins the thread before the object's
    // members are destroyed.
    self->_worker = std::thread([raw = self.get(), timeout] { raw->Work(timeout); });
    while (!self->_workerDone) {
        if (SteadyNow() - self->_lastActivity > timeout) {
            LogUtil::Error("[JHttpDownloader]下载线程超时！: {0}", {self->Url});
            self->_stop = true;  // the worker ends at its next read; it is joined on destroy
            self->IsError = true;
            self->IsFinished = true;
            co_return;
        }
        co_await Engine::NextFrame{};
    }
    if (self->_worker.joinable()) self->_worker.join();
    if (self->IsError) {
        std::lock_guard lock(self->_errorMutex);
        LogUtil::Error("[JHttpDownloader]Error: {0} {1}", {self->Url, self->_error});
    }
}

void JHttpDownloader::Work(float timeoutSeconds) {
    try {
        const fs::path save(SavePath);
        const std::string temp = SavePath + ".download";
        fs::create_directories(save.parent_path());
        std::error_code ec;
        // What an earlier attempt left in the temporary file is the resume point; without a
        // readable size the download starts from 0.
        int64_t have = fs::is_regular_file(temp, ec) ? static_cast<int64_t>(fs::file_size(temp, ec)) : 0;
        if (ec) have = 0;
        auto req = Engine::Web::HttpWebRequest::Create(Url);
        // Clamped between 1 ms and one hour before the conversion to int: 30 s gives 30000, zero
        // or a negative value gives 1.
        const double ms = std::clamp(static_cast<double>(timeoutSeconds) * 1000.0, 1.0, 3.6e6);
        req->timeoutMs = req->readWriteTimeoutMs = static_cast<int>(ms);
        if (have > 0) req->AddRange(have);
        auto resp = req->GetResponse();
        if (have > 0 && resp->statusCode() != 206) have = 0;  // the range was ignored: start over
        std::ofstream out(temp, std::ios::binary | (have > 0 ? std::ios::app : std::ios::trunc));
        if (!out) throw std::runtime_error("cannot write " + temp);
        const int64_t length = resp->contentLength();
        // A resumed reply's length covers only the remainder: 400 bytes held and a length of 600
        // give 1000. -1 marks an unknown total, for which Progress stays put until the end.
        const int64_t total = length >= 0 ? have + length : -1;
        TotalSize = total;
        std::vector<uint8_t> buf(10240);
        for (;;) {
            if (_stop) throw std::runtime_error("stopped");
            const size_t n = resp->Read(buf.data(), buf.size());
            if (n == 0) break;
            out.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(n));
            if (!out) throw std::runtime_error("cannot write " + temp);
            have += static_cast<int64_t>(n);
            if (total > 0) Progress = static_cast<float>(static_cast<double>(have) / static_cast<double>(total));
            _lastActivity = SteadyNow();
        }
        // Closing flushes the last buffered bytes, so a failed write shows in the stream before
        // the rename.
        out.close();
        if (!out) throw std::runtime_error("cannot write " + temp);
        // Throwing leaves the temporary file in place, and a later download can resume from it.
        if (total >= 0 && have != total) throw std::runtime_error("short body");
        // Comes after the checks, so an incomplete body does not take the place of a saved file.
        fs::rename(temp, save);
        if (total < 0) TotalSize = have;
        Progress = 1;
    } catch (const std::exception& e) {
        std::lock_guard lock(_errorMutex);
        _error = e.what();
        IsError = true;
    }
    // The error text and IsError are stored before these flags, because Run reads them as soon as
    // _workerDone is true.
    IsFinished = true;
    _workerDone = true;
}

std::string JHttpDownloader::GetDatas() const {
    if (!IsFinished || IsError) throw std::runtime_error("GetDatas: Error");
    // Each call reads the whole file into memory again.
    std::ifstream in(SavePath, std::ios::binary);
    if (!in) throw std::runtime_error("GetDatas: Error");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void JHttpDownloader::Stop() {
    // The worker looks at the flag between reads, so the join can last as long as one blocking
    // read or the wait for the response.
    _stop = true;
    if (_worker.joinable()) _worker.join();
}

void JHttpDownloader::OnDestroy() {
    // The worker is joined first, so it no longer runs when the destroy handlers do.
    Stop();
    JBehaviour::OnDestroy();
}

// Destroying a joinable std::thread ends the program, so the join is repeated here for an object
// that never got OnDestroy; after an earlier Stop it has nothing to wait for.
JHttpDownloader::~JHttpDownloader() { Stop(); }

}  // namespace Jorvane
