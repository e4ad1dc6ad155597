#pragma once
// A file download for the scripts: saved under the persistent folder, written first to the
// save path + ".download" and resumed from its length, on a worker thread watched from the
// main thread.
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "assets/jorvane/JBehaviour.h"
#include "platform/engine/Routine.h"

namespace Jorvane {

class JHttpDownloader : public JBehaviour {
public:
    // A downloader on a new object "HttpDownloader+" + url (kept across scene loads), started
    // at once. savePath is relative to the persistent folder: an absolute path or one with a
    // ".." segment finishes in error without a request.
    static std::shared_ptr<JHttpDownloader> Load(const std::string& url, const std::string& savePath,
                                                 bool useCache = true, int expireDays = INT_MAX);

    std::string Url;
    std::string SavePath;  // the full path
    bool UseCache = true;
    int ExpireDays = INT_MAX;
    // Seconds without a byte from the worker after which the download fails (read when the
    // download starts).
    float TimeoutSeconds = 30;

    std::atomic<bool> IsFinished{false};
    std::atomic<bool> IsError{false};
    std::atomic<float> Progress{0};
    std::atomic<int64_t> TotalSize{0};

    // The saved file's bytes; throws "GetDatas: Error" unless finished without error.
    std::string GetDatas() const;

    void OnDestroy() override;
    ~JHttpDownloader() override;

private:
    static Engine::Routine Run(std::shared_ptr<JHttpDownloader> self);
    void Work(float timeoutSeconds);
    void Stop();

    std::thread _worker;
    std::atomic<bool> _stop{false};
    std::atomic<bool> _workerDone{false};
    std::atomic<double> _lastActivity{0};
    std::mutex _errorMutex;
    std::string _error;
};

}  // namespace Jorvane
