-- The main state's side of the demo fight: sets up the channels over pinned tables, creates
-- the fight, grants the fight thread one frame at a time with a number for it to add up, and
-- reads back the world records the fight thread wrote, with one batch of body poses per step.
--
-- The main state never runs ahead of the fight thread: it grants the next frame only once the
-- fight has run the last one, and writes only what the input ring has room for. Frames without
-- a real-time pace (the player without --realtime) come far faster than fight steps; a main
-- state that committed every frame would fill the fight side's ring within a second and the
-- commit would raise "Write length large than space".
local Rings = require("Demo.Rings")

local FightDemo = {}

local set, manager
local lastStep, lastSum = 0, 0
local granted = 0          -- fight frames granted so far
local total                -- frames the fight is granted in all
local shellPose            -- the shell's last pose {x, y, angle}, nil once it has landed

local RAW_ONE = 4294967296 -- a serialised value is the value times 2^32

-- Starts a fight that is granted `steps` frames in all, so it ends after exactly that many.
function FightDemo.Start(steps)
    total = steps
    set = FightCSDataSet()
    for _, channel in ipairs({set.inputData, set.worldData, set.eventData, set.transformData}) do
        channel.send = Rings.New(64)
        channel.receive = Rings.New(64)
    end
    manager = FightThreadMgr.inst
    manager:CreateFight(set, "{ name = 'demo fight' }")
end

-- Returns the fight's last step, the sum it reported, the shell's pose (nil once it landed)
-- and whether the fight ended in an error.
function FightDemo.Update()
    if not set then return end
    local input = set.inputData
    -- The fight has run every frame granted so far, so it has read every input published:
    -- grant the next one, with its number, when the ring that receives the input has room.
    if granted < total and manager:GetFrameCount() >= manager:GetClientCount()
        and input.receive:HowManyCanWrite() > input.send:HowManyCanRead() then
        granted = granted + 1
        input.send:WriteLong(granted)
        set:CommitToFightThread()
        manager:UpdateClient()
    end
    local world = set.worldData.receive
    local published = set:GetMainThreadWritePos()
    local transforms = set.transformData.receive
    while world:GetReadPosition() ~= published do
        lastStep = world:ReadLong()
        lastSum = world:ReadLong()
        -- One pose batch per step: entity id, x, y, scale x, scale y, angle; then -1.
        shellPose = nil
        local id = transforms:ReadInt()
        while id ~= -1 do
            local x, y = transforms:ReadLong() / RAW_ONE, transforms:ReadLong() / RAW_ONE
            transforms:ReadLong()
            transforms:ReadLong()
            shellPose = {x = x, y = y, angle = transforms:ReadLong() / RAW_ONE}
            id = transforms:ReadInt()
        end
    end
    local failed = manager:HasError()
    if failed then
        print("", "fight error: " .. tostring(manager.errorMsg))
    end
    return lastStep, lastSum, shellPose, failed
end

function FightDemo.Stop()
    if not set then return end
    FightThreadMgr.StopFight()
    manager:DisposeFight()
    Rings.Release()
    set = nil
    return lastStep, lastSum
end

return FightDemo
