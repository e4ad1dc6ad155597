/*
 * Builds a fake Java class whose methods give fixed answers. MakeClass copies each setting of a
 * Device into a closure made by Answer. Changing the Device afterwards therefore does not reach a
 * class already made.
 */
#include "platform/java/AndroidUtil.h"

namespace Engine::Java {
namespace {

using Method = FakeJavaClass::StaticMethod;

// The method name is kept as a bare pointer for the error text, so it must outlive the class; the
// string literals passed below do.
Method Answer(const char* method, JavaValue value) {
    return [method, value](const std::vector<JavaValue>& args) -> JavaValue {
        if (!args.empty())
            throw JavaException(std::string("java.lang.IllegalArgumentException: ") + AndroidUtil::ClassName + "." +
                                method + " takes no arguments");
        return value;
    };
}

// A setting that is none becomes Java null, while an empty string stays a string.
JavaValue Text(const std::optional<std::string>& s) {
    if (!s) return std::monostate{};
    return *s;
}

}  // namespace

AndroidUtil::Device AndroidUtil::DefaultDevice() {
    return Device{33, "6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b", "0b9e8d7c-6a5f-4e3d-2c1b-0a9f8e7d6c5b",
                  "ARMv8 Processor rev 1 (v8l)"};
}

std::shared_ptr<FakeJavaClass> AndroidUtil::MakeClass() { return MakeClass(DefaultDevice()); }

std::shared_ptr<FakeJavaClass> AndroidUtil::MakeClass(const Device& device) {
    auto cls = std::make_shared<FakeJavaClass>(ClassName);
    cls->SetStaticMethod("GetAndroidVersion", Answer("GetAndroidVersion", device.androidVersion));
    cls->SetStaticMethod("GetDeviceUuid", Answer("GetDeviceUuid", Text(device.deviceUuid)));
    cls->SetStaticMethod("GetInstallId", Answer("GetInstallId", Text(device.installId)));
    cls->SetStaticMethod("GetCPUName", Answer("GetCPUName", Text(device.cpuName)));
    return cls;
}

}  // namespace Engine::Java
