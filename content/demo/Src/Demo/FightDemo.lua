-- The main state's side of the demo fight: sets up the channels over pinned tables, creates
-- the fight, grants one frame per update, sends a number each frame and reads back the
-- world records the fight thread wrote, with one batch of body poses per fight step.
local Rings = require("Demo.Rings")

local FightDemo = {}

local set, manager
local lastStep, lastSum = 0, 0
local shellPose            -- the shell's last pose {x, y, angle}, nil once it has landed

local RAW_ONE = 4294967296 -- a serialised value is the value times 2^32

function FightDemo.Start()
    set = FightCSDataSet()
    for _, channel in ipairs({set.inputData, set.worldData, set.eventData, set.transformData}) do
        channel.send = Rings.New(64)
        channel.receive = Rings.New(64)
    end
    manager = FightThreadMgr.inst
    manager:CreateFight(set, "{ name = 'demo fight' }")
end

function FightDemo.Update(frame)
    if not set then return end
    set.inputData.send:WriteLong(frame)
    set:CommitToFightThread()
    manager:UpdateClient()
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
    if manager:HasError() then
        print("", "fight error: " .. tostring(manager.errorMsg))
    end
    return lastStep, lastSum, shellPose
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
