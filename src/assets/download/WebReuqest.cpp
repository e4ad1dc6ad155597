/*
 * Fetches a short text in a routine and reduces it to a list in urlText. The routine waits for the
 * request while BoundedText collects the body, then logs one of three outcomes. Only the last of
 * them writes urlText, so after an over-long reply or a connection error it keeps the value it
 * had.
 */
#include "assets/download/WebReuqest.h"

#include <memory>

#include "platform/engine/PlatformLog.h"
#include "platform/web/WebRequest.h"

void WebReuqest::StartRequestUrl(const std::string& url) {
    urlText = "";
    StartRoutine(requestUrl(url));
}

namespace {
// Keeps the reply in memory up to a bound; a longer one ends the request.
class BoundedText : public Engine::Web::DownloadHandler {
public:
    bool ReceiveData(const uint8_t* data, size_t length) override {
        // Subtracting from the bound avoids the overflow that adding length to the held size could
        // cause.
        if (length > WebReuqest::kMaxReplyBytes - this->data().size()) {
            tooLong = true;
            return false;
        }
        return DownloadHandler::ReceiveData(data, length);
    }
    bool tooLong = false;
};
}  // namespace

Engine::Routine WebReuqest::requestUrl(std::string url) {
    auto request = Engine::Web::WebRequest::Get(url);
    auto receiver = std::make_shared<BoundedText>();
    request->downloadHandler = receiver;
    request->timeout = kTimeoutSeconds;
    std::shared_ptr<Engine::AsyncOperation> op = request->SendWebRequest();
    co_await op;
    auto slash = url.rfind('/');
    std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    // Tested before the result, because a refused chunk ends the request too and the log should
    // give the real reason.
    if (receiver->tooLong) {
        Engine::PlatformLog::Info(name + ": Error: the reply is longer than " + std::to_string(kMaxReplyBytes) +
                                  " bytes");
    } else if (request->result() == Engine::Web::WebRequestResult::ConnectionError) {
        Engine::PlatformLog::Info(name + ": Error: " + request->error());
    } else {
        std::string text = receiver->text();
        Engine::PlatformLog::Info(name + ":\nReceived: " + text);
        urlText = UrlDataListText(text);
    }
    request->Dispose();
}

std::string WebReuqest::UrlDataListText(std::string_view reply) {
    if (reply.find("data") == std::string_view::npos) return "0";
    auto open = reply.find('[');
    if (open == std::string_view::npos) return "0";
    auto close = reply.find(']', open + 1);
    if (close == std::string_view::npos) return "0";
    std::string cut;
    for (char c : reply.substr(open + 1, close - open - 1))
        if (c != '"') cut += c;
    std::string out;
    // For {"data":[{"id":1},{"id":2}]} cut is {id:1},{id:2} and the result {id:1;id:2}: the
    // outermost braces stay. Near the end compare sees fewer than three characters and simply does
    // not match.
    for (size_t i = 0; i < cut.size();) {
        if (cut.compare(i, 3, "},{") == 0) {
            out += ';';
            i += 3;
        } else {
            out += cut[i++];
        }
    }
    return out.empty() ? "0" : out;
}
