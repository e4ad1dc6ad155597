-- A seeded fight for the determinism test, after the demo's: a hilly terrain built from convex
-- pieces, boxes dropped on it at seeded places, and a shell fired at them that cuts a crater
-- where it lands. After every step each body's state is written in its serialised form
-- (entity id, position, rotation, linear and angular velocity as raw values) to states[step].
local Q = Quendal
local SHELL_ID, TERRAIN_ID, FIRST_BOX_ID, BOXES = 1, 100, 10, 4
local CRATER_RADIUS = 1.5
local LEFT, RIGHT, BOTTOM, SAMPLE = -20, 20, -5, 0.5

local manager, terrain, shell, bodies, surface, landed, cratered
step, states, craterStep = 0, {}, nil

local function Outline()
    local points = {Q.QnVector2(LEFT, BOTTOM), Q.QnVector2(RIGHT, BOTTOM)}
    for i = #surface, 1, -1 do
        points[#points + 1] = Q.QnVector2(surface[i].x, surface[i].y)
    end
    return points
end

local function BuildTerrain()
    for _, fixture in ipairs(terrain.FixtureList) do
        terrain:DestroyFixture(fixture)
    end
    local pieces = Q.Physics2D.Triangulate.ConvexPartition(Outline(), Q.Physics2D.TriangulationAlgorithm.Bayazit)
    for _, piece in ipairs(pieces) do
        local points = piece:ToArray()
        terrain:CreatePolygonFixture(points, #points)
    end
end

local function Dynamic(id, x, y, vx, vy)
    local def = Q.BodyDef()
    def.BodyType = Q.BodyType.Dynamic
    def.Position = Q.QnVector2(x, y)
    def.LinearVelocity = Q.QnVector2(vx, vy)
    local body = manager:GetWorld():CreateBody(def)
    manager:AddBody(body, id)
    bodies[#bodies + 1] = {id = id, body = body}
    return body
end

function GameLogicMain_Init() end

function GameLogicMain_CreateFight(set, fight)
    step, states, craterStep, landed, cratered = 0, {}, nil, false, false
    bodies = {}
    local random = Q.QnRandom(fight.seed)
    manager = Q.Physics2DWorldManager()
    manager.Gravity = Q.QnVector2(0, -10)
    manager:Init()
    Q.Physics2DWorldManager.instance = manager

    surface = {}
    for x = LEFT, RIGHT, SAMPLE do
        surface[#surface + 1] = {x = x, y = 0.8 * math.sin(x / 3) + 0.3 * math.cos(x * 0.9)}
    end
    local def = Q.BodyDef()
    def.BodyType = Q.BodyType.Static
    terrain = manager:GetWorld():CreateBody(def)
    manager:AddBody(terrain, TERRAIN_ID)
    BuildTerrain()

    for i = 1, BOXES do
        local box = Dynamic(FIRST_BOX_ID + i, random:Next(-6, 6), 2 + i, 0, 0)
        box.Rotation = random:NextFP() * Q.FP.Pi
        local shape = Q.PolygonShape()
        shape:SetAsBox(Q.FP(0.5), Q.FP(0.4))
        box:CreateFixture(shape, Q.FP(1))
    end
    shell = Dynamic(SHELL_ID, -15, 4, 9, 6)
    shell:CreateCircleFixture(0, 0, 2000)     -- radius 0.2, in 1/10000 units
    shell:UpdateBodyInfo(0, 0, 10000, 10000, "shell")
    manager.OnCollisionDetected:Add(function(name, a, b)
        if name == "OnSyncedCollisionEnter" and (a == SHELL_ID or b == SHELL_ID) then landed = true end
    end)
end

local function CutCrater()
    local p = shell.Position
    local centre = Q.FSHelper.Clip(p.x, p.y, CRATER_RADIUS, terrain, Q.QnVector2(-15, 4))
    local cx, cy = centre.x:AsFloat(), centre.y:AsFloat()
    for _, s in ipairs(surface) do
        local dx = s.x - cx
        if math.abs(dx) < CRATER_RADIUS then
            local floor = cy - math.sqrt(CRATER_RADIUS * CRATER_RADIUS - dx * dx)
            s.y = math.max(math.min(s.y, floor), BOTTOM + 0.5)
        end
    end
    BuildTerrain()
    manager:RemoveBody(shell)
    craterStep = step
end

local function Serialise()
    local out = {}
    for _, e in ipairs(bodies) do
        local b = e.body
        if not b.IsDisposed then
            local p, v = b.Position, b.LinearVelocity
            out[#out + 1] = string.format("%d %d %d %d %d %d %d", e.id, p.x.RawValue, p.y.RawValue,
                b.Rotation.RawValue, v.x.RawValue, v.y.RawValue, b.AngularVelocity.RawValue)
        end
    end
    return table.concat(out, ";")
end

function GameLogicMain_Update()
    step = step + 1
    manager:UpdateStep()
    if landed and not cratered then
        cratered = true
        CutCrater()
    end
    states[step] = Serialise()
end

function GameLogicMain_DisposeFight()
    Q.Physics2DWorldManager.instance = nil
    manager, terrain, shell, bodies = nil, nil, nil, nil
end
