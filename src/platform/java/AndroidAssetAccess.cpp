/*
 * Serves files of the packaged folder through a fake Java class, turning each static call into a
 * file lookup. PathArgument checks the argument, ResolvePath maps it to a full path or refuses it,
 * and IsFile and ReadFile then go to the disk. A refused path and a missing file give the same
 * answer, false or Java null, whereas a wrong argument list throws. The list of calls is filtered
 * from the bridge's record, not kept here.
 */
#include "platform/java/AndroidAssetAccess.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/engine/Application.h"

namespace Engine::Java {
namespace {

namespace fs = std::filesystem;

std::string PathArgument(const std::string& method, const std::vector<JavaValue>& args) {
    if (args.size() != 1 || !std::holds_alternative<std::string>(args[0])) {
        throw JavaException("java.lang.IllegalArgumentException: " + std::string(AndroidAssetAccess::ClassName) +
                            "." + method + " takes one String");
    }
    return std::get<std::string>(args[0]);
}

bool IsFile(const std::string& relativePath) {
    auto full = AndroidAssetAccess::ResolvePath(relativePath);
    if (!full) return false;
    // With an error code, a failed query such as a denied access gives false instead of throwing
    // filesystem_error.
    std::error_code ec;
    return fs::is_regular_file(*full, ec);
}

std::optional<std::string> ReadFile(const std::string& relativePath) {
    if (!IsFile(relativePath)) return std::nullopt;
    // Opening at the end lets tellg give the size; binary mode keeps the bytes as they are on
    // disk.
    std::ifstream in(*AndroidAssetAccess::ResolvePath(relativePath), std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    // One read of the whole file.
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::string data(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(data.data(), size)) return std::nullopt;
    return data;
}

}  // namespace

std::optional<std::string> AndroidAssetAccess::ResolvePath(const std::string& relativePath) {
    if (relativePath.empty() || relativePath.find('\0') != std::string::npos) return std::nullopt;
    fs::path rel(relativePath);
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
    // Inner dots are folded before the check: "a/../b" becomes "b" and passes, while "a/../../b"
    // becomes "../b" and is refused.
    fs::path normal = rel.lexically_normal();
    if (normal.empty() || *normal.begin() == "..") return std::nullopt;
    return (fs::path(Application::packagedFolder()) / normal).string();
}

std::shared_ptr<FakeJavaClass> AndroidAssetAccess::MakeClass() {
    auto cls = std::make_shared<FakeJavaClass>(ClassName);
    cls->SetStaticMethod("isAssetExists", [](const std::vector<JavaValue>& args) -> JavaValue {
        return IsFile(PathArgument("isAssetExists", args));
    });
    cls->SetStaticMethod("getAssetString", [](const std::vector<JavaValue>& args) -> JavaValue {
        auto data = ReadFile(PathArgument("getAssetString", args));
        // An empty file still gives an empty string; only a failed read gives null.
        if (!data) return std::monostate{};
        return std::move(*data);
    });
    cls->SetStaticMethod("getAssetBytes", [](const std::vector<JavaValue>& args) -> JavaValue {
        auto data = ReadFile(PathArgument("getAssetBytes", args));
        if (!data) return std::monostate{};
        return JavaBytes(data->begin(), data->end());
    });
    return cls;
}

std::vector<AndroidAssetAccess::Call> AndroidAssetAccess::Calls() {
    std::vector<Call> out;
    for (auto& c : JavaBridge::RecordedCalls()) {
        if (c.className != ClassName) continue;
        std::string path;
        // The bridge records a call before the helper checks its arguments, so a malformed call is
        // listed too, with an empty path.
        if (c.args.size() == 1 && std::holds_alternative<std::string>(c.args[0])) path = std::get<std::string>(c.args[0]);
        out.push_back(Call{c.method, path});
    }
    return out;
}

void AndroidAssetAccess::ClearCalls() { JavaBridge::ClearRecordedCalls(); }

}  // namespace Engine::Java
