-- The demo fight: runs in the fight state, on the thread "FightThread", one step per frame
-- that the main state grants. Each step it adds up the numbers the main state sent through
-- the input channel and answers with a world record (the step number, the sum so far and
-- whether the crater has been cut).
-- It also fires a shell over a hilly terrain made of convex pieces: the shell's pose goes to
-- the main state through the transform channel every step, and where the shell lands a
-- crater is cut out of the terrain.
local Rings = require("Demo.Rings")

local channels
local step, sum = 0, 0

local Q = Quendal
local SHELL_ID, TERRAIN_ID = 1, 100
local CRATER_RADIUS = 1.5
local LEFT, RIGHT, BOTTOM, SAMPLE = -20, 20, -5, 0.5

local manager, terrain, shell
local surface          -- the terrain's top outline: {x, y} from left to right
local landed, cratered
local request          -- this state's own ring for the pose request

-- The terrain outline, counter-clockwise: the flat bottom, then the surface right to left.
local function Outline()
    local points = {Q.QnVector2(LEFT, BOTTOM), Q.QnVector2(RIGHT, BOTTOM)}
    for i = #surface, 1, -1 do
        points[#points + 1] = Q.QnVector2(surface[i].x, surface[i].y)
    end
    return points
end

-- Replaces the terrain's fixtures by the convex pieces of its outline; returns their number.
local function BuildTerrain()
    for _, fixture in ipairs(terrain.FixtureList) do
        terrain:DestroyFixture(fixture)
    end
    local pieces = Q.Physics2D.Triangulate.ConvexPartition(Outline(), Q.Physics2D.TriangulationAlgorithm.Bayazit)
    for _, piece in ipairs(pieces) do
        local points = piece:ToArray()
        terrain:CreatePolygonFixture(points, #points)
    end
    return #pieces
end

local function CreateWorld()
    manager = Q.Physics2DWorldManager()
    manager.Gravity = Q.QnVector2(0, -10)
    manager:Init()
    Q.Physics2DWorldManager.instance = manager
    local world = manager:GetWorld()

    surface = {}
    for x = LEFT, RIGHT, SAMPLE do
        surface[#surface + 1] = {x = x, y = 0.8 * math.sin(x / 3) + 0.3 * math.cos(x * 0.9)}
    end
    local def = Q.BodyDef()
    def.BodyType = Q.BodyType.Static
    terrain = world:CreateBody(def)
    manager:AddBody(terrain, TERRAIN_ID)
    print("", string.format("terrain built from %d convex pieces", BuildTerrain()))

    def = Q.BodyDef()
    def.BodyType = Q.BodyType.Dynamic
    def.Position = Q.QnVector2(-15, 4)
    def.LinearVelocity = Q.QnVector2(9, 6)
    shell = world:CreateBody(def)
    shell:CreateCircleFixture(0, 0, 2000)     -- radius 0.2, in 1/10000 units
    shell:UpdateBodyInfo(0, 0, 10000, 10000, "shell")
    manager:AddBody(shell, SHELL_ID)
    manager.OnCollisionDetected:Add(function(name, a, b)
        if name == "OnSyncedCollisionEnter" and (a == SHELL_ID or b == SHELL_ID) then
            landed = true
        end
    end)
    print("", "shell fired from (-15, 4) at (9, 6) units/s")

    request = Rings.New(16)
    landed, cratered = false, false
end

-- Lowers the surface inside the crater's circle and rebuilds the terrain from the new outline.
local function CutCrater()
    local p = shell.Position
    local centre = Q.FSHelper.Clip(p.x, p.y, CRATER_RADIUS, terrain, Q.QnVector2(-15, 4))
    local cx, cy = centre.x:AsFloat(), centre.y:AsFloat()
    local before = #terrain.FixtureList
    local cut = {}
    for _, s in ipairs(surface) do
        local dx = s.x - cx
        if math.abs(dx) < CRATER_RADIUS then
            local floor = cy - math.sqrt(CRATER_RADIUS * CRATER_RADIUS - dx * dx)
            s.y = math.max(math.min(s.y, floor), BOTTOM + 0.5)
        end
        cut[#cut + 1] = s
    end
    surface = cut
    local after = BuildTerrain()
    manager:RemoveBody(shell)
    print("", string.format("crater cut at (%.3f, %.3f): terrain pieces %d before, %d after", cx, cy, before, after))
end

function GameLogicMain_Init()
    print("", "fight state ready")
end

function GameLogicMain_CreateFight(dataSet, fight)
    channels = dataSet
    step, sum = 0, 0
    CreateWorld()
    print("", "fight created: " .. tostring(fight and fight.name))
end

function GameLogicMain_Update()
    if not channels then return end
    step = step + 1
    -- Read the inputs the main state has published, and no further.
    local input = channels.inputData.receive
    local published = channels:GetFightThreadWritePos()
    while input:GetReadPosition() ~= published do
        sum = sum + input:ReadLong()
    end

    manager:UpdateStep()
    if landed and not cratered then
        cratered = true
        CutCrater()
    end

    -- This frame's poses: the shell while it flies, then nothing; the batch ends with -1.
    local transforms = channels.transformData.send
    if cratered then
        request:WriteInt(0)
    else
        request:WriteInt(1)
        request:WriteInt(SHELL_ID)
        request:WriteLong(-1)
    end
    FightHelper.GetAllTransformData(request, transforms)
    transforms:WriteInt(-1)

    local world = channels.worldData.send
    world:WriteLong(step)
    world:WriteLong(sum)
    world:WriteLong(cratered and 1 or 0)
    channels:CommitToMainThread()
end

function GameLogicMain_DisposeFight()
    print("", string.format("fight disposed after %d steps", step))
    Q.Physics2DWorldManager.instance = nil
    Rings.Release()
    channels, manager, terrain, shell, request = nil, nil, nil, nil, nil
end
