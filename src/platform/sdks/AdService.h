#pragma once
// The mobile ads client, as a stand-in: start-up, rewarded video ads (load, show, destroy)
// whose events arrive on the vendor thread, and the platform's advertising-id request (also
// answered on the vendor thread). Loads and shows take scripted outcomes.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdks/Outcome.h"

namespace Engine::Sdks {

enum class ValuePrecision { Unknown, Estimated, PublisherProvided, Precise };

struct PaidValue {
    std::int64_t micros = 0;
    std::string currency;
    ValuePrecision precision = ValuePrecision::Unknown;
};

struct RewardGrant {
    double amount = 0;
    std::string type;
};

// An ad's event handlers; each may be empty.
struct VideoAdListener {
    std::function<void()> loaded;
    std::function<void(const std::string& error)> loadFailed;
    std::function<void()> opening;
    std::function<void(const std::string& message)> showFailed;
    std::function<void(const RewardGrant&)> rewardEarned;
    std::function<void()> closed;
    std::function<void(const PaidValue&)> paid;
};

struct LoadRequest {};

// What showing an ad does: fail with a message, or open, report its paid value, grant the
// reward, and close (a show without reward or paid value skips those).
struct ShowOutcome {
    std::optional<std::string> failure;
    std::optional<RewardGrant> reward = RewardGrant{10, "coins"};
    std::optional<PaidValue> paid = PaidValue{1500, "USD", ValuePrecision::Estimated};
    double latency = 0;
    bool silent = false;
};

class RewardVideo : public std::enable_shared_from_this<RewardVideo> {
public:
    static std::shared_ptr<RewardVideo> Create(std::string unitId);

    const std::string& unitId() const { return _unitId; }
    void SetListener(VideoAdListener listener);
    // Success: loaded; error and cancel: load failed (with the error's text, or "canceled").
    void Load(const LoadRequest& request);
    bool Ready() const;
    // Shows a loaded ad (nothing otherwise); it is no longer loaded afterwards.
    void Show();
    // No later loads or shows; events already on their way still arrive.
    void Destroy();

    explicit RewardVideo(std::string unitId) : _unitId(std::move(unitId)) {}

private:
    VideoAdListener Listener() const;

    std::string _unitId;
    mutable std::mutex _mutex;
    VideoAdListener _listener;
    bool _loaded = false;
    bool _destroyed = false;
};

class AdService {
public:
    // ready() runs on the vendor thread once the client has started.
    static void Start(std::function<void()> ready);
    static int starts();

    static Script<Outcome>& loadScript();
    static Script<ShowOutcome>& showScript();
    // "create <unit>", "load <unit>", "show <unit>", "destroy <unit>" in order (the latest 1000).
    static std::vector<std::string> journal();
    static void Note(std::string line);

    static void ResetForTests();
};

struct AdvertisingIdAnswer {
    std::string id;
    bool trackingEnabled = true;
    std::string error;
    double latency = 0;
    bool silent = false;
};

class AdvertisingId {
public:
    using Answer = std::function<void(const std::string& id, bool trackingEnabled, const std::string& error)>;
    // answer runs on the vendor thread.
    static void Request(Answer answer);
    static Script<AdvertisingIdAnswer>& script();
};

}  // namespace Engine::Sdks
