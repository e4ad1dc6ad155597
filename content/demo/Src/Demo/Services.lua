-- The platform services: signs in through the publisher edition, logs one analytics event,
-- then loads and shows a rewarded ad until its reward arrives. Each result is printed as it
-- arrives (the sign-in text may hold a session, so only its length is shown).
local Services = {}

local Sdk = Vantor.Sdk
local Mgr = Sdk.SdkMgr
local UNIT = "demo-rewarded-unit"

local GIVE_UP_AFTER = 5 -- seconds

local done = { signIn = false, event = false, reward = false }
local started, failed

local function say(text)
    print("", "services: " .. text)
end

local function watchAd()
    local ads = Mgr.CreateGoogleAdsSDK()
    ads.OnAdsLoadResult:Add(function(ok, text)
        say(string.format("ad load result %s, %q", tostring(ok), tostring(text)))
        if ok then ads:UserChoseToWatchAd() else failed = true end
    end)
    ads.OnAdsPaidResult:Add(function(ok, text)
        say(string.format("ad paid result %s, %q", tostring(ok), tostring(text)))
    end)
    ads.OnGetAdsRewardResult:Add(function(ok, text)
        say(string.format("ad reward result %s, %q", tostring(ok), tostring(text)))
        done.reward = ok
        failed = failed or not ok
    end)
    ads:CreateAndLoadRewardedAd(UNIT)
end

local function onSignIn(sdk, ok, text)
    say(string.format("sign-in result %s (%d characters)", tostring(ok), #(text or "")))
    if not ok then
        failed = true
        return
    end
    done.signIn = true
    local analytics = sdk.analytics
    analytics:Start()
    analytics:LogEvent("demo_sign_in", "attempt", 1)
    done.event = true
    say("analytics event demo_sign_in logged")
    watchAd()
end

function Services.Start()
    started = os.time()
    -- The SDK stand-ins answer as told: a successful login and a rewarded view, each after a
    -- short delay, as a phone's SDKs would.
    Engine.Sdks.Script("publisher login", "success", '{"openid":"demo-player","session":"demo-session-5a1b"}', 0.05)
    Engine.Sdks.ScriptAdShow("reward", "coins", 25, 0.05)

    local sdk = Mgr.CreateULOSdk()
    sdk.OnInitResult:Add(function(ok, text)
        say(string.format("publisher edition initialised: %s, %q", tostring(ok), tostring(text)))
        if ok then sdk.auth:SignIn(Sdk.Provider.Ulo) else failed = true end
    end)
    sdk:Initialize()
    sdk.auth.OnSignInResult:Add(function(ok, text) onSignIn(sdk, ok, text) end)
end

-- True once the reward came, a step failed, or the answers took too long.
function Services.Finished()
    return done.reward or failed or os.time() - started > GIVE_UP_AFTER
end

-- Called when the demo quits: says what did not happen.
function Services.Report()
    local missing = {}
    for _, step in ipairs({ "signIn", "event", "reward" }) do
        if not done[step] then missing[#missing + 1] = step end
    end
    if #missing == 0 then
        say("signed in, logged an event and got the reward")
    else
        say("demo incomplete: " .. table.concat(missing, ", "))
    end
end

return Services
