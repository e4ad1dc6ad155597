-- The asset services: a copy of an object template out of a bundle, given back when the copy
-- is destroyed; the application's answer to a sprite-atlas request; a hot-update package that
-- replaces one script; a map's atlas baked from its bake results (or loaded from the cache
-- the first run left).
-- Content: Res/Android/demo_assets and manifest.json, Updates/demo_update.pkg, written with
-- tools/assetpack/assetpack.py (bundle, manifest, hotupdate, bakeresults, atlas).
local AssetsDemo = {}

local templatePath = "GameAssets/Demo/Crate.prefab"
local bake = nil

local function count(path)
    local entry = Asset.Cache["Assets/" .. path]
    return entry and entry.refer.count or 0
end

function AssetsDemo.Run()
    if not AssetManager.Exists(templatePath) then
        print("yellow", "assets: no demo bundle for platform " .. PathManager.PlatformName)
        return
    end
    local copy = AssetManager.Instantiate(templatePath, 1, 0, 0, 0, 0, 0, 1)
    local lid = copy.transform:Find("Lid")
    print("", string.format("assets: copied the template into %s with %d children, %s at y %.1f; references: %d",
        copy.name, copy.transform.childCount, lid.name, lid.position.y, count(templatePath)))
    Engine.Object.DestroyNow(copy)
    print("", string.format("assets: copy destroyed, references: %d", count(templatePath)))

    local answered = nil
    Engine.SpriteAtlasRequests.RequestAtlas("Icons", function(atlas) answered = atlas end)
    local sprites = {}
    for _, sprite in ipairs(answered and answered:GetSprites() or {}) do
        local r = sprite.rect
        sprites[#sprites + 1] = string.format("%s %dx%d at (%d, %d)", sprite.name, r.width, r.height, r.x, r.y)
    end
    print("", "assets: the atlas request for \"Icons\" was answered with " ..
        (answered and string.format("the atlas tagged %s (a %dx%d page; sprites %s)", answered.tag,
            answered.texture.width, answered.texture.height, table.concat(sprites, ", ")) or "nothing"))

    local before = require("Demo.HotText")
    local ok = AssetManager.UnZipHotUpdate(PathManager.GetPlayerDataPath("Updates/demo_update.pkg"),
        PathManager.DownloadDataPath)
    package.loaded["Demo.HotText"] = nil
    local after = require("Demo.HotText")
    print("", string.format("assets: hot update %s; Demo.HotText was \"%s\", now \"%s\"",
        ok and "applied" or "refused", before, after))

    bake = AssetManager.Load("GameAssets/Demo/DemoMap.asset")
    if bake then
        AssetPacker.Instance:Process(bake, false)
    end
end

-- The atlas is in its material once the packer has had a frame.
function AssetsDemo.Update(frame)
    if frame ~= 3 or not bake then return end
    local combined = bake.resultMaterials[1].combinedMaterial
    local atlas = combined:GetTexture(AssetPacker.MainTex)
    print("", string.format("assets: %s has a %s atlas", combined.name,
        atlas and (atlas.width .. "x" .. atlas.height) or "missing"))
end

return AssetsDemo
