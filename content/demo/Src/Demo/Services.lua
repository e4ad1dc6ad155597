-- The platform services: signs in through the publisher edition, logs one analytics event,
-- then loads and shows a rewarded ad until its reward arrives. Each result is printed as it
-- arrives (the sign-in text may hold a session, so only its length is shown).
local Services = {}

local Sdk = Vantor.Sdk
local Mgr = Sdk.SdkMgr
local UNIT = "demo-rewarded-unit"

local done = { signIn = false, event = false, reward = false }

local function say(text)
    print("", "services: " .. text)
end

local function watchAd()
    local ads = Mgr.CreateGoogleAdsSDK()
    ads.OnAdsLoadResult:Add(function(ok, text)
        say(string.format("ad load result %s, %q", tostring(ok), tostring(text)))
        if ok then ads:UserChoseToWatchAd() end
    end)
    ads.OnAdsPaidResult:Add(function(ok, text)
        say(string.format("ad paid result %s, %q", tostring(ok), tostring(text)))
    end)
    ads.OnGetAdsRewardResult:Add(function(ok, text)
        say(string.format("ad reward result %s, %q", tostring(ok), tostring(text)))
        done.reward = ok
    end)
    ads:CreateAndLoadRewardedAd(UNIT)
end

local function onSignIn(sdk, ok, text)
    say(string.format("sign-in result %s (%d characters)", tostring(ok), #(text or "")))
    if not ok then return end
    done.signIn = true
    local analytics = sdk.analytics
    analytics:Start()
    analytics:LogEvent("demo_sign_in", "attempt", 1)
    done.event = true
    say("analytics event demo_sign_in logged")
    watchAd()
end

function Services.Start()
    local sdk = Mgr.CreateULOSdk()
    sdk.OnInitResult:Add(function(ok, text)
        say(string.format("publisher edition initialised: %s, %q", tostring(ok), tostring(text)))
        if ok then sdk.auth:SignIn(Sdk.Provider.Ulo) end
    end)
    sdk:Initialize()
    sdk.auth.OnSignInResult:Add(function(ok, text) onSignIn(sdk, ok, text) end)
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
