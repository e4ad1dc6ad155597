#pragma once
// One download of a file: started by the scheduler of DownloadAsyncOperation, polled for its
// state and progress.
#include <memory>

#include "assets/download/DownloadInfo.h"

namespace Velmont::Download {

class IDownloadHandler {
public:
    virtual ~IDownloadHandler() = default;
    virtual std::shared_ptr<DownloadInfo> info() const = 0;
    virtual void set_info(std::shared_ptr<DownloadInfo> value) = 0;
    virtual DownloadState state() const = 0;
    virtual void set_state(DownloadState value) = 0;
    // currentSize / totalSize (1 when totalSize is 0).
    virtual float progress() const = 0;
    virtual void Start() = 0;
    virtual void Cancel() = 0;
};

}  // namespace Velmont::Download
