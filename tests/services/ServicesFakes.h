/*
 * Stands in for a real edition and its services, so that tests can see which calls reached them
 * and in what order. RecordingSdk creates the auth, analytics and crashlytics fakes on its first
 * Initialize and hands them the same journal and tag. Each recorded call becomes one text line
 * that starts with the tag, so several editions can share a journal and still be told apart. The
 * reply methods write their line first and then raise the matching event, with true for success
 * and false for failure.
 */
#pragma once
// Recording editions for the facade's tests: every call is written to a journal, and the
// reply methods raise their result events the way an edition does.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "services/ISdk.h"

namespace servicestest {

using namespace Vantor::Sdk;

// Held through shared pointers by the test and by the fakes, so lines stay readable after an
// edition is gone. Lines are kept in call order across all fakes that share it.
struct Journal {
    std::vector<std::string> lines;
    void Add(std::string s) { lines.push_back(std::move(s)); }
};

// The requests from the game side are only recorded and raise nothing. The replies raise their
// event at once, on the caller's thread, so a listener has run by the time the method returns.
class RecordingAuth : public IAuth {
public:
    explicit RecordingAuth(std::shared_ptr<Journal> j, std::string tag) : _j(std::move(j)), _tag(std::move(tag)) {}

    SdkResultEvent& OnSignInResult() override { return _signIn; }
    StringEvent& OnIdTokenChanged() override { return _token; }
    StringEvent& OnStateChanged() override { return _state; }
    SdkResultEvent& OnSurportResult() override { return _support; }
    SdkResultEvent& OnDeleteAccountResult() override { return _delete; }

    void Initialize() override { Note("auth.Initialize"); }
    void SignIn(std::int32_t loginType) override { Note("auth.SignIn(" + std::to_string(loginType) + ")"); }
    void SignOut() override { Note("auth.SignOut"); }
    void CustomSurport(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                       const std::string& e) override {
        Note("auth.CustomSurport(" + a + "," + b + "," + c + "," + d + "," + e + ")");
    }
    // The query itself is recorded, so a test can see that the auth was really asked. The answer
    // is whatever the test put in canDelete.
    bool CanDeleteAccount() override {
        Note("auth.CanDeleteAccount");
        return canDelete;
    }
    void DeleteAccount() override { Note("auth.DeleteAccount"); }
    void Reauthenticate() override { Note("auth.Reauthenticate"); }
    void OnLoginSuccess(const std::string& s) override {
        // Written before the event is raised, so this line comes ahead of lines caused by the
        // listeners.
        Note("auth.OnLoginSuccess(" + s + ")");
        _signIn(true, s);
    }
    void OnLoginFail(const std::string& s) override {
        Note("auth.OnLoginFail(" + s + ")");
        _signIn(false, s);
    }
    void OnSurportComplete(const std::string& s) override {
        Note("auth.OnSurportComplete(" + s + ")");
        _support(true, s);
    }
    void OnSurportError(const std::string& s) override {
        Note("auth.OnSurportError(" + s + ")");
        _support(false, s);
    }
    void OnDeleteAccountSuccess(const std::string& s) override {
        Note("auth.OnDeleteAccountSuccess(" + s + ")");
        _delete(true, s);
    }
    void OnDeleteAccountFailed(const std::string& s) override {
        Note("auth.OnDeleteAccountFailed(" + s + ")");
        _delete(false, s);
    }
    void OnDestroy() override { Note("auth.OnDestroy"); }

    // Raises the event directly and writes no line, since none of the reply methods of this fake
    // changes the token.
    void RaiseToken(const std::string& t) { _token(t); }

    bool canDelete = false;

private:
    // With the tag "a", the note "auth.SignOut" becomes "a.auth.SignOut".
    void Note(const std::string& s) { _j->Add(_tag + "." + s); }
    std::shared_ptr<Journal> _j;
    std::string _tag;
    SdkResultEvent _signIn, _support, _delete;
    StringEvent _token, _state;
};

// Puts the type in front of the value, so the journal shows which alternative the value arrived
// as. The number 7 reads "int:7" as a 32-bit value and "long:7" as a 64-bit one.
inline std::string Text(const EventValue& v) {
    struct V {
        std::string operator()(bool b) const { return b ? "bool:true" : "bool:false"; }
        std::string operator()(std::int32_t i) const { return "int:" + std::to_string(i); }
        std::string operator()(std::int64_t i) const { return "long:" + std::to_string(i); }
        std::string operator()(double d) const {
            // A stream drops trailing zeros, so 3.0 reads "double:3". std::to_string would give
            // "double:3.000000".
            std::ostringstream o;
            o << "double:" << d;
            return o.str();
        }
        std::string operator()(const std::string& s) const { return "string:" + s; }
    };
    return std::visit(V{}, v);
}

// The LogEvent overloads write different text for the same name and parameter, so a test can tell
// which one the caller's value selected.
class RecordingAnalytics : public IAnalytics {
public:
    explicit RecordingAnalytics(std::shared_ptr<Journal> j, std::string tag) : _j(std::move(j)), _tag(std::move(tag)) {}
    void Initialize() override { Note("analytics.Initialize"); }
    void Start() override { Note("analytics.Start"); }
    void OnDestroy() override { Note("analytics.OnDestroy"); }
    void SetUserId(const std::string& id) override { Note("analytics.SetUserId(" + id + ")"); }
    void LogEvent(const std::string& name) override { Note("analytics.LogEvent(" + name + ")"); }
    void LogEvent(const std::string& name, const EventValues& values) override {
        std::string s = "analytics.LogEvent(" + name + ",{";
        // Each entry ends with a semicolon, the last one too: one entry gives "{i=long:7;}" and an
        // empty set gives "{}".
        for (auto& [k, v] : values) s += k + "=" + Text(v) + ";";
        Note(s + "})");
    }
    void LogEvent(const std::string& name, const std::string& p, std::int32_t v) override {
        Note("analytics.LogEvent(" + name + "," + p + "," + Text(v) + ")");
    }
    void LogEvent(const std::string& name, const std::string& p, const std::optional<std::string>& v) override {
        // An absent value is written out as "string:null" instead of being read, because the
        // optional may be empty here.
        Note("analytics.LogEvent(" + name + "," + p + "," + (v ? Text(*v) : "string:null") + ")");
    }
    void LogEvent(const std::string& name, const std::string& p, std::int64_t v) override {
        Note("analytics.LogEvent(" + name + "," + p + "," + Text(v) + ")");
    }
    void LogEvent(const std::string& name, const std::string& p, double v) override {
        Note("analytics.LogEvent(" + name + "," + p + "," + Text(v) + ")");
    }

private:
    void Note(const std::string& s) { _j->Add(_tag + "." + s); }
    std::shared_ptr<Journal> _j;
    std::string _tag;
};

class RecordingCrashlytics : public ICrashlytics {
public:
    explicit RecordingCrashlytics(std::shared_ptr<Journal> j, std::string tag)
        : _j(std::move(j)), _tag(std::move(tag)) {}
    void Initialize() override { Note("crashlytics.Initialize"); }
    void OnDestroy() override { Note("crashlytics.OnDestroy"); }
    void SetUserId(const std::string& id) override { Note("crashlytics.SetUserId(" + id + ")"); }
    // The "ex:" mark keeps this overload apart from the one that takes plain text.
    void LogException(const std::exception& e) override { Note(std::string("crashlytics.LogException(ex:") + e.what() + ")"); }
    void LogException(const std::string& msg) override { Note("crashlytics.LogException(" + msg + ")"); }
    void Log(const std::string& s) override { Note("crashlytics.Log(" + s + ")"); }
    void SetCustomKey(const std::string& k, const std::string& v) override {
        Note("crashlytics.SetCustomKey(" + k + "," + v + ")");
    }

private:
    void Note(const std::string& s) { _j->Add(_tag + "." + s); }
    std::shared_ptr<Journal> _j;
    std::string _tag;
};

// An edition whose services exist once Initialize has run.
class RecordingSdk : public ISdk {
public:
    explicit RecordingSdk(std::shared_ptr<Journal> j, std::string tag = "sdk") : _j(std::move(j)), _tag(std::move(tag)) {}

    std::shared_ptr<ICrashlytics> crashlytics() const override { return _crash; }
    std::shared_ptr<IAnalytics> analytics() const override { return _analytics; }
    std::shared_ptr<IAuth> auth() const override { return _auth; }
    SdkResultEvent& OnInitResult() override { return _init; }
    bool initialized() const override { return _initialized; }
    void Initialize() override {
        Note("Initialize");
        // A repeated call is recorded again but keeps the existing services, so listeners already
        // added to the auth's events are not lost.
        if (!_auth) {
            _auth = std::make_shared<RecordingAuth>(_j, _tag);
            _analytics = std::make_shared<RecordingAnalytics>(_j, _tag);
            _crash = std::make_shared<RecordingCrashlytics>(_j, _tag);
        }
    }
    void SetUserId(const std::string& id) override { Note("SetUserId(" + id + ")"); }
    void OnInitComplete(const std::string& json) override {
        Note("OnInitComplete(" + json + ")");
        // Set before the event is raised, so a listener that reads initialized() already sees
        // true.
        _initialized = true;
        _init(true, json);
    }
    void OnInitFail(const std::string& msg) override {
        Note("OnInitFail(" + msg + ")");
        // The flag is set here as well, so in this fake it tells that an answer has arrived.
        // Whether it was a success is only in the event's first argument.
        _initialized = true;
        _init(false, msg);
    }
    // Resets the edition's own flag and listeners. The services stay in place and their OnDestroy
    // is not called, so auth() still returns the same object afterwards.
    void OnDestroy() override {
        Note("OnDestroy");
        _initialized = false;
        _init.Clear();
    }

    // Gives tests the concrete type, for canDelete and RaiseToken. It is null before Initialize,
    // and the edition keeps ownership.
    RecordingAuth* recordingAuth() const { return _auth.get(); }
    // Raises a success with no text at all, which differs from an empty string. It writes no line
    // and leaves the initialized flag as it was.
    void RaiseInitWithoutText() { _init(true, std::nullopt); }

private:
    void Note(const std::string& s) { _j->Add(_tag + "." + s); }
    std::shared_ptr<Journal> _j;
    std::string _tag;
    // Kept as concrete types so that recordingAuth needs no cast. The interface getters convert
    // them to the base type.
    std::shared_ptr<RecordingAuth> _auth;
    std::shared_ptr<RecordingAnalytics> _analytics;
    std::shared_ptr<RecordingCrashlytics> _crash;
    SdkResultEvent _init;
    bool _initialized = false;
};

}  // namespace servicestest
