-- The demo's battlefield map: a map template with terrain pieces, a border, two props, a
-- drifting cloud, two markers joined by a jump and a decal with two masks. It prints the map's
-- layers, the order its sprites are drawn in and the decal's collider as its masks come and go.
local MapDemo = {}

local map

local layerNames = {Living = true, BottomObjectEffectLayer = true, TopObjectEffectLayer = true, Crumb1 = true,
    MapUILayer = true}

local function layers(node)
    local names = {}
    for i = 0, node.childCount - 1 do
        local name = node:GetChild(i).sceneObject.name
        if layerNames[name] then names[#names + 1] = name end
    end
    return names
end

function MapDemo.Run()
    map = Vantor.MapTemplate.Load("Res/Maps/DemoMap.json")
    local root = map:FindComponent(Vantor.MapComponent)
    root:SetLand()
    print("", string.format("map %s, %d x %d pixels, layers: %s", map.name, root.mapW, root.mapH,
        table.concat(layers(map.transform), ", ")))
    print("", "terrain on layer " .. Engine.Layers.LayerName(map.transform:Find("GroundLand_1/rock").sceneObject.layer))

    local sorter = map:AddComponent(Vantor.MapSorting)
    sorter:AddMap(map)
    sorter:SortRender()
    local sprites = {}
    for _, path in ipairs({"Living/crate", "Living/barrel", "TopObjectEffectLayer/cloud"}) do
        local r = map.transform:Find(path).sceneObject:FindComponent(Engine.SpriteRenderer)
        sprites[#sprites + 1] = {name = r.sceneObject.name, order = r.sortingOrder}
    end
    table.sort(sprites, function(a, b) return a.order < b.order end)
    local order = {}
    for _, s in ipairs(sprites) do order[#order + 1] = string.format("%s %d", s.name, s.order) end
    print("", "map sprites in drawing order: " .. table.concat(order, ", "))

    local decal = map.transform:Find("scorch").sceneObject:FindComponent(Decal)
    local a = map.transform:Find("maskA").sceneObject:FindComponent(DecalMask)
    local b = map.transform:Find("maskB").sceneObject:FindComponent(DecalMask)
    decal:AddMask(a)
    decal:Stamp()
    print("", string.format("decal collider paths with one mask: %d", decal.collider2d.pathCount))
    decal:AddMask(b)
    decal:Stamp()
    print("", string.format("decal collider paths after a mask is added: %d", decal.collider2d.pathCount))
    decal.maskList = {a}  -- mask B has left the decal
    decal:Stamp()
    print("", string.format("decal collider paths after it leaves: %d", decal.collider2d.pathCount))
end

return MapDemo
