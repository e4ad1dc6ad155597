/*
 * Builds the fake player class and its activity out of closures. Callers read the activity from
 * the static field, then ask it for the context or hand it a runnable, which is passed on to
 * UiThread::Post. Replacing the activity changes the class registered at that moment, so it is
 * lost when that class is replaced.
 */
#include "platform/java/AndroidPlayer.h"

#include "platform/java/UiThread.h"

namespace Engine::Java {

JavaObject AndroidPlayer::MakeActivity() {
    auto activity = std::make_shared<FakeJavaObject>(ActivityClassName);
    auto context = std::make_shared<FakeJavaObject>(ContextClassName);
    activity->SetMethod("getApplicationContext",
                        [context](FakeJavaObject&, const std::vector<JavaValue>& args) -> JavaValue {
                            if (!args.empty())
                                throw JavaException("java.lang.IllegalArgumentException: getApplicationContext takes no arguments");
                            return context;
                        });
    activity->SetMethod("runOnUiThread", [](FakeJavaObject&, const std::vector<JavaValue>& args) -> JavaValue {
        const JavaRunnable* r = args.size() == 1 ? std::get_if<JavaRunnable>(&args[0]) : nullptr;
        // Rejects a runnable without a function here, in the caller's thread, rather than when the
        // queued call runs.
        if (!r || !r->run || !*r->run)
            throw JavaException("java.lang.IllegalArgumentException: runOnUiThread takes one Runnable");
        auto run = r->run;
        // The copied shared pointer keeps the function alive after the argument list is gone.
        UiThread::Post([run] { (*run)(); });
        return std::monostate{};
    });
    return activity;
}

std::shared_ptr<FakeJavaClass> AndroidPlayer::MakeClass() {
    auto cls = std::make_shared<FakeJavaClass>(ClassName);
    cls->SetStaticField("currentActivity", MakeActivity());
    return cls;
}

void AndroidPlayer::SetCurrentActivity(JavaObject activity) {
    auto cls = JavaBridge::FindClass(ClassName);
    if (!cls) throw JavaException(std::string("java.lang.ClassNotFoundException: ") + ClassName);
    // ToJava stores an empty pointer as Java null instead of as an empty object value.
    cls->SetStaticField("currentActivity", detail::ToJava(activity));
}

}  // namespace Engine::Java
