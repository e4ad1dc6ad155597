#include "assets/download/WebReuqest.h"

#include "platform/engine/PlatformLog.h"
#include "platform/web/WebRequest.h"

void WebReuqest::StartRequestUrl(const std::string& url) {
    urlText = "";
    StartRoutine(requestUrl(url));
}

Engine::Routine WebReuqest::requestUrl(std::string url) {
    auto request = Engine::Web::WebRequest::Get(url);
    std::shared_ptr<Engine::AsyncOperation> op = request->SendWebRequest();
    co_await op;
    auto slash = url.rfind('/');
    std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    if (request->result() == Engine::Web::WebRequestResult::ConnectionError) {
        Engine::PlatformLog::Info(name + ": Error: " + request->error());
    } else {
        std::string text = request->downloadHandler ? request->downloadHandler->text() : std::string();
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
