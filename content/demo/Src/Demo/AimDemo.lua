-- Before the demo fight's shot: the aim line previews the shell's flight (the same start, speed
-- and gravity as the fight's shell), and a laser over a bit of ground stops at its blocker, both
-- on the engine's own 2D physics and line renderers.
local AimDemo = {}

local function Block(name, x, layerName)
    local go = Engine.SceneObject(name)
    go.layer = Engine.Layers.LayerIndex(layerName)
    go.transform.position = Engine.Vector3(x, 0, 0)
    go:AddComponent(Engine.BoxCollider).size = Engine.Vector2(0.5, 2)
    return go
end

function AimDemo.Run()
    local aimer = Engine.SceneObject("aim line")
    local line = aimer:AddComponent(Engine.LineRenderer)
    local aim = aimer:AddComponent(Vantor.AimLineRenderer)
    local count, highest, finish = aim:UpdateLine(Engine.Vector3(-15, 4, 0), Engine.Vector3(9, 6, 0), -10,
        Engine.Vector3(0, -1000, 0), Engine.Vector3(0, 0, 0))
    print("", string.format("aim line: %d points (line renderer %d), ends at (%.2f, %.2f), apex (%.2f, %.2f)",
        count, line.positionCount, finish.x, finish.y, highest.x, highest.y))

    Block("ground", 3, "Land")
    local blocker = Block("laser blocker", 5, "LaserBlock")
    local laser = blocker:AddComponent(Vantor.LaserBlock)
    local hit, point = laser:RayCast(Engine.Vector3(0, 0, 0), Engine.Vector3(10, 0, 0), Engine.Vector3(0, 0, 0))
    if hit then
        print("", string.format("laser stops at the blocker at (%.2f, %.2f)", point.x, point.y))
    else
        print("", "laser missed its blocker")
    end
end

return AimDemo
