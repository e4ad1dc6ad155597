-- Ring tables for shared-array views, used by both states of the demo. A ring's table has its
-- array part sized by the constructor and both positions at 2; the tables stay referenced
-- here until Release, which unbinds the views first.
local Rings = {}

local pinned = {}

function Rings.New(capacity)
    local t = load("return {2, 2" .. string.rep(", 0", capacity - 2) .. "}")()
    local view = LuaArrAccessAPI.CreateLuaShareAccess()
    lua_safe_pin_bind(t, view)
    pinned[#pinned + 1] = {table = t, view = view}
    return view
end

function Rings.Release()
    for _, p in ipairs(pinned) do p.view:OnGC() end
    pinned = {}
end

return Rings
