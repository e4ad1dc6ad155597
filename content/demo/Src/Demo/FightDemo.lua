-- The main state's side of the demo fight: sets up the channels over pinned tables, creates
-- the fight, grants the fight thread one frame at a time with a number for it to add up, and
-- reads back the world records the fight thread wrote, with one batch of body poses per step.
-- The poses go to the motion driver, which smooths the shell's flight into a scene object that
-- the camera follows; when the crater is cut the camera shakes and the shell goes to its pool.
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
local SHELL_ID = 1
local driver, camera, shell, pool
local landed = false
local batches = 0          -- pose batches read; Positions reports only when one arrived since
local reportedBatch = 0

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

    -- The view: an orthographic camera of the 2D framework, moved by the motion driver.
    local eye = Engine.SceneObject("Main Camera")
    eye.tag = "MainCamera"
    eye.transform.position = Engine.Vector3(-15, 4, -10)
    local lens = eye:AddComponent(Engine.Camera)
    lens.orthographic = true
    lens.orthographicSize = 6
    camera = eye:AddComponent(Engine.Camera2D.CameraCore2D)
    camera.FollowSmoothness = 0.1
    driver = Engine.SceneObject("FightView"):AddComponent(Vantor.SmoothMotionDriver)
    driver.Camera2D = camera
    driver.ReceiveArrAccess = set.transformData.receive
    pool = Engine.SceneObject("ShellPool")
    shell = Engine.SceneObject("shell"):AddComponent(Quendal.FSTransformComponent)
    shell:Setup(SHELL_ID, driver)
end

-- The smoothed shell's position and the camera's while the shell flies; nil when no pose batch
-- has arrived since the last call that gave them.
function FightDemo.Positions()
    if not shell or landed or batches == reportedBatch then return end
    reportedBatch = batches
    return shell.transform.position, camera.transform.position
end

-- The crater is cut: the camera stops following the shell and shakes, the shell is pooled.
local function Impact()
    landed = true
    camera:RemoveCameraTarget(shell.transform)
    local shake = camera.sceneObject:AddComponent(CameraSimpleShake)
    shake.Offset = Engine.Vector2(0.01, 0.01)
    shake.PeriodTime = 0.2
    shake:Play()
    local c = camera.transform.position
    print("", string.format("the crater shakes the camera at (%.2f, %.2f)", c.x, c.y))
    shell.sceneObject:ReturnGameObj(pool.transform)
    local p = shell.transform.position
    print("", string.format("  the shell is back in its pool at (%.0f, %.0f)", p.x, p.y))
end

-- Returns the fight's last step, the sum it reported, the smoothed shell's position (nil before
-- its first pose and once it has landed) and whether the fight ended in an error.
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
    while world:GetReadPosition() ~= published do
        lastStep = world:ReadLong()
        lastSum = world:ReadLong()
        local cratered = world:ReadLong() == 1
        -- One pose batch per step, ended by -1: the driver reads it and adds a fight frame.
        driver:ReadFSTransformData()
        batches = batches + 1
        -- The camera follows the shell from its first pose on.
        if batches == 1 then camera:AddCameraTarget(shell.transform) end
        if cratered and not landed then Impact() end
    end
    local failed = manager:HasError()
    if failed then
        print("", "fight error: " .. tostring(manager.errorMsg))
    end
    local shellPose
    if batches > 0 and not landed then
        local p = shell.transform.position
        shellPose = {x = p.x, y = p.y}
    end
    return lastStep, lastSum, shellPose, failed
end

function FightDemo.Stop()
    if not set then return end
    FightThreadMgr.StopFight()
    manager:DisposeFight()
    driver.ReceiveArrAccess = nil
    Rings.Release()
    set = nil
    return lastStep, lastSum
end

return FightDemo
