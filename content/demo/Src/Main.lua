-- The demo's main module: defines the host hooks, shows a few frames, makes a round trip to
-- a loopback echo peer, runs a fight of 75 steps on its own thread (a shell fired over a
-- terrain that it cuts a crater into, smoothed on this side for a camera that follows it,
-- with music, shot and crater sounds, a flash and an outline picture), switches a character
-- between two states, signs in, logs an event and watches a rewarded ad, and quits. It runs
-- alike at frame pace and unpaced.
-- print's first argument is the colour ("" for a plain line).
local Greeting = require("Demo.Greeting")
local Echo = require("Demo.Echo")
local FightDemo = require("Demo.FightDemo")
local AssetsDemo = require("Demo.AssetsDemo")
local Services = require("Demo.Services")
local Character = require("Demo.Character")
local SoundAndEffects = require("Demo.SoundAndEffects")

local frames, fixedSteps = 0, 0
local echoDone = false
local fightSteps = 75      -- the fight ends after this many steps of the fight thread
local fightDone, reported = false, 0

print("", Greeting.Text(Utility.GetPlatformName()))
Echo.Start(function() echoDone = true end)
FightDemo.Start(fightSteps)
AssetsDemo.Run()
Services.Start()
Character.Start()
SoundAndEffects.Start()

function __G__UPDATE__(dt)
    frames = frames + 1
    if frames <= 3 then
        print("", string.format("frame %d, dt %.4f s, game time %.3f s", frames, dt, Engine.Time.time))
    end
    if frames == 3 then
        local results = Main.Instance:RunLua("return 6 * 7, 'from a chunk'")
        print("", "RunLua returned " .. tostring(results[1]) .. " " .. tostring(results[2]))
        print("", "main state uses " .. Main.Instance:GetLuaMemory() .. " KB")
        LogUtil.Info("LogUtil.Info formats its arguments: {0} + {1} = {2}", 2, 3, 5)
        LogUtil.Warning("LogUtil.Warning logs a warning; errors also reach the log file and __G__TRACKBACK__")
    end
    Echo.Update()
    if frames == 10 or frames == 30 or frames == 50 then Character.Report() end
    if frames == 20 then Character.Command(true) end
    if frames == 40 then Character.Command(false) end
    AssetsDemo.Update(frames)
    if not fightDone then
        local step, sum, shell, failed = FightDemo.Update()
        SoundAndEffects.Update(shell, step >= fightSteps or failed)
        if step >= reported + 15 then
            reported = step - step % 15
            print("", string.format("the fight thread has run %d steps; the inputs it received add up to %d", step, sum))
        end
        local smoothed, eye = nil, nil
        if frames % 15 == 0 then smoothed, eye = FightDemo.Positions() end
        if smoothed then
            print("", string.format("  frame %d: the smoothed shell is at (%.2f, %.2f), the camera at (%.2f, %.2f)",
                frames, smoothed.x, smoothed.y, eye.x, eye.y))
        end
        if step >= fightSteps or failed then
            FightDemo.Stop()
            fightDone = true
        end
    end
    if fightDone and echoDone and Services.Finished() then
        Engine.Application.Quit()
    end
end

function __G__FIXEDUPDATE__(step)
    fixedSteps = fixedSteps + 1
end

function __G__LATEUPDATE__()
end

function __G__TRACKBACK__(text)
    print("yellow", "__G__TRACKBACK__ received: " .. (text:match("^[^\n]*") or text))
end

function __G__QUIT__()
    Services.Report()
    SoundAndEffects.Report()
    print("", string.format("quitting after %d frames and %d fixed steps", frames, fixedSteps))
    print("", "errors were written to " .. LogUtil.GetLogPath(""))
end

function __G__APPLICATIONPAUSE__(paused)
    print("", "paused: " .. tostring(paused))
end

function __G__APPLICATIONFOCUS__(focused)
    print("", "focus: " .. tostring(focused))
end
