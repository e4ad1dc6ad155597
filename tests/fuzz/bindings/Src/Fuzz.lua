-- The binding fuzzer: walks the bound types and functions of this state from its globals and
-- calls every constructor, static function, static property, method, property, event and
-- operator with seeded hostile arguments, each call under pcall. A fixed number of calls per
-- entry keeps a run short and the same from run to run. The host must survive every call:
-- a crash, a sanitizer report or a hang ends the run without its summary line.
local Fuzz = {}

-- Entries never called: they end the run or block by design.
Fuzz.skipped = {
  ["Engine.Application.Quit"] = "ends the run",
}

-- Lua's own libraries and functions: not bindings.
local standard = {}
for _, name in ipairs({"string", "table", "math", "io", "os", "coroutine", "debug", "utf8", "package", "_G",
                       "assert", "collectgarbage", "dofile", "error", "getmetatable", "ipairs", "load",
                       "loadfile", "next", "pairs", "pcall", "rawequal", "rawget", "rawlen", "rawset",
                       "require", "select", "setmetatable", "tonumber", "tostring", "type", "xpcall",
                       "_VERSION", "print", "arg"}) do
  standard[name] = true
end

-- xorshift32: the same sequence for the same seed.
local function Random(seed)
  local s = seed & 0xffffffff
  if s == 0 then s = 0x9e3779b9 end
  return function(n)
    s = s ~ ((s << 13) & 0xffffffff)
    s = s ~ (s >> 17)
    s = s ~ ((s << 5) & 0xffffffff)
    return n and (s % n) + 1 or s
  end
end

local function Hostile(random, pools)
  local values = {
    0, -0.0, 1, -1, 2, 7, 0.5, -0.5, 1e-300, 1e300, 3.4e38, 1e39, -1e39, math.huge, -math.huge, 0 / 0,
    2147483647, -2147483648, 2147483648, 4294967296, 2 ^ 53, math.maxinteger, math.mininteger, 100000, -100000,
    "", "a", "\0", "\255\254", "%s%d%n", "fz", "../fz", "fz/../../fz", "0", "1e9", "nil", ("x"):rep(70000),
    "http://127.0.0.1:1/fz", "Module.Fight.GameLogicMain", true, false,
  }
  local tables = {
    function() return {} end,
    function() return {1, 2, 3} end,
    function() return {0.5, -1, 1e30, 0 / 0} end,
    function() return {x = 1, y = 2, "a"} end,
    function() return {"", "a", true} end,
    function() local t = {} for i = 1, 40 do t[i] = i * 0.25 end return t end,
    function() return setmetatable({}, {__index = function() error("fz index") end}) end,
    function() local t = {} for i = 1, 44 do t[i] = i end return setmetatable(t, {__len = function() return 5 * 2 ^ 40 end}) end,
  }
  local functions = {
    function() error("fz callback") end,
    function(...) return ... end,
    function() return 1e300 end,
    function() return nil end,
    function() return {} end,
    function() collectgarbage() end,
  }
  local numbers, strings = {}, {}
  for _, v in ipairs(values) do
    if type(v) == "number" then numbers[#numbers + 1] = v elseif type(v) == "string" then strings[#strings + 1] = v end
  end
  -- A value of a kind named by an earlier "bad argument" message, mostly; now and then any.
  local function OfKind(kind)
    if random(4) == 1 then return nil end
    if kind == "number" or kind == "integer" then return true, numbers[random(#numbers)] end
    if kind == "string" then return true, strings[random(#strings)] end
    if kind == "boolean" then return true, random(2) == 1 end
    if kind == "function" then return true, functions[random(#functions)] end
    if kind == "table" or kind == "sequence" then return true, tables[random(#tables)]() end
    local list = pools.byClass[kind]
    if list then return true, list[random(#list)] end
    return nil
  end
  return function(kind, family)
    if kind then
      local ok, v = OfKind(kind)
      if ok then return v end
    end
    local k = random(20)
    if k == 1 then return nil end
    if k <= 4 then return tables[random(#tables)]() end
    if k <= 5 then return functions[random(#functions)] end
    if k <= 10 then
      -- Mostly an object of the entry's own package, which its arguments likely come from.
      local near = family and pools.byFamily[family]
      if near and #near > 0 and random(3) > 1 then return near[random(#near)] end
      if #pools.all > 0 then return pools.all[random(#pools.all)] end
    end
    return values[random(#values)]
  end
end

-- Keeps up to eight objects of every bound type met, for the methods of that type.
local function Family(name) return name and name:match("^[^%.]+") end

local function Pools(classes)
  local pools = {byClass = {}, byFamily = {}, all = {}}
  function pools.Add(v, depth)
    local t = type(v)
    if t == "table" and (depth or 0) < 1 then
      local n = 0
      for _, x in pairs(v) do
        pools.Add(x, 1)
        n = n + 1
        if n > 8 then break end
      end
      return
    end
    if t ~= "userdata" then return end
    local mt = getmetatable(v)
    local name = type(mt) == "table" and rawget(mt, "__name")
    if type(name) ~= "string" then return end
    local list = pools.byClass[name]
    if not list then
      list = {}
      pools.byClass[name] = list
    end
    if #list < 8 then
      list[#list + 1] = v
      if #pools.all < 400 then pools.all[#pools.all + 1] = v end
      local family = pools.byFamily[Family(name)] or {}
      pools.byFamily[Family(name)] = family
      if #family < 200 then family[#family + 1] = v end
    end
  end
  return pools
end

-- The entries of this state: bound functions reached from the globals, and for every bound type
-- its constructor and members (the records the bridge keeps for each type bound here).
local function Entries()
  local reg = debug.getregistry()
  local records = reg["vantor.classes"] or {}
  local fnMeta = reg["vantor.function"]
  local classOf = {}
  for _, rec in pairs(records) do
    if type(rec) == "table" and rec.class then classOf[rec.class] = rec end
  end
  local entries, seen = {}, {}
  local function IsBound(f)
    if debug.getinfo(f, "S").what ~= "C" then return false end
    local _, up = debug.getupvalue(f, 1)
    return up == nil or getmetatable(up) == fnMeta
  end
  local function Walk(t, path, depth)
    if seen[t] or depth > 6 then return end
    seen[t] = true
    local keys = {}
    for k in pairs(t) do if type(k) == "string" then keys[#keys + 1] = k end end
    table.sort(keys)
    for _, k in ipairs(keys) do
      local v = rawget(t, k)
      local name = path == "" and k or path .. "." .. k
      if not (path == "" and standard[k]) then
        if type(v) == "function" and IsBound(v) then
          entries[#entries + 1] = {name = name, kind = "function", fn = v}
        elseif type(v) == "table" then
          Walk(v, name, depth + 1)
        end
      end
    end
  end
  Walk(_G, "", 0)
  -- Every bound type, reached from the globals or only as values.
  local names = {}
  for _, rec in pairs(records) do
    if type(rec) == "table" and rec.meta then names[#names + 1] = rec end
  end
  table.sort(names, function(a, b) return a.meta.__name < b.meta.__name end)
  for _, rec in ipairs(names) do
    local cls = rec.meta.__name
    local ctor = rec.ctor and rawget(rec.ctor, "__call")
    if ctor then entries[#entries + 1] = {name = cls .. "()", kind = "ctor", class = rec.class} end
    for _, part in ipairs({"methods", "getters", "setters", "sgetters", "ssetters", "meta"}) do
      local keys = {}
      for k in pairs(rec[part] or {}) do if type(k) == "string" then keys[#keys + 1] = k end end
      table.sort(keys)
      for _, k in ipairs(keys) do
        entries[#entries + 1] = {name = cls .. "." .. k, kind = part, class = cls, record = rec, key = k}
      end
    end
  end
  return entries
end

local function Pack(...) return {n = select("#", ...), ...} end

-- Objects with some state behind them, for the methods to start from: a world with bodies of
-- every kind carrying fixtures of every shape, and the package's value types.
local function Seeds(pools)
  local Q = rawget(_G, "Quendal")
  if not (Q and Q.Physics2DWorldManager) then return end
  local V, FP = Q.QnVector2, Q.FP
  local ok, err = pcall(function()
    Q.Settings.VelocityIterations, Q.Settings.PositionIterations = 8, 3
    local m = Q.Physics2DWorldManager()
    m.Gravity = V(0, -10)
    m:Init()
    m.OnCollisionDetected:Add(function() end)
    local w = m:GetWorld()
    local ring = {}
    for i = 0, 11 do ring[#ring + 1] = V(2 * math.cos(i * math.pi / 6), 2 * math.sin(i * math.pi / 6)) end
    local box = Q.PolygonShape() box:SetAsBox(FP(0.5), FP(0.5))
    local chain = Q.ChainShape() chain:CreateChain({V(-3, -1), V(0, -1.5), V(3, -1)})
    local shapes = {Q.CircleShape(FP(0.5)), box, Q.PolygonShape(ring), Q.EdgeShape(V(-2, -2), V(2, -2)), chain}
    for i, kind in ipairs({0, 1, 2, 2, 2}) do
      local d = Q.BodyDef()
      d.BodyType = kind
      d.Position = V(i * 0.7, i * 0.3)
      local b = w:CreateBody(d)
      for k, shape in ipairs(shapes) do
        local fd = Q.FixtureDef()
        fd.Shape = shape
        fd.Density = (k <= 3) and FP(1) or FP(0)
        fd.IsSensor = (i == 4 and k == 3)
        b:CreateFixture(fd)
      end
      m:AddBody(b, i)
      m:AddSensorStay(i)
      m:AddCollisionStay(i)
      pools.Add(b)
      pools.Add(b.FixtureList)
    end
    for _ = 1, 3 do m:UpdateStep() end
    pools.Add(m) pools.Add(w) pools.Add(shapes)
    pools.Add(m.raycastHitPool)
  end)
  if not ok then io.stderr:write("binding fuzz: the seed objects failed: " .. tostring(err) .. "\n") end
end

function Fuzz.Run(label, seed, callsPerEntry)
  local random = Random(seed)
  local entries = Entries()
  local pools = Pools()
  Seeds(pools)
  local arg = Hostile(random, pools)
  local calls, failures, skippedNames = 0, 0, {}
  -- Per entry, the kinds its "bad argument" messages asked for, by argument position.
  local hints = {}
  -- Per entry, the last arguments it took: reused with one value changed, now and then.
  local worked = {}
  local function Args(e, n)
    local last = worked[e.name]
    if last and random(3) == 1 then
      local a = table.move(last, 1, last.n, 1, {})
      if last.n > 0 then a[random(last.n)] = arg(hints[e.name] and hints[e.name][1]) end
      return a, last.n
    end
    local a, h = {}, hints[e.name]
    local kinds = h and #h or 0
    if kinds > n and random(2) == 1 then n = math.min(kinds, 6) end
    local family = Family(e.name)
    for i = 1, n do a[i] = arg(h and h[i], family) end
    return a, n
  end
  local function Learn(e, message, selfShift)
    if type(message) ~= "string" then return end
    local index, kind = message:match("bad argument #(%d+) to '[^']*' %(([%w%._]+) expected")
    if not index then return end
    local i = tonumber(index) - selfShift
    if i < 1 or i > 6 then return end
    local h = hints[e.name] or {}
    hints[e.name] = h
    for k = #h + 1, i - 1 do h[k] = false end
    h[i] = kind
  end
  local current, currentShift, currentArgs
  local function Call(f, ...)
    calls = calls + 1
    local r = Pack(pcall(f, ...))
    if r[1] then
      for i = 2, r.n do pools.Add(r[i]) end
      if current and currentArgs then worked[current.name] = currentArgs end
    else
      failures = failures + 1
      if current then Learn(current, r[2], currentShift) end
    end
    if calls % 64 == 0 then collectgarbage("step", 64) end
    if calls % 2048 == 0 then collectgarbage() end
  end
  local function Self(e)
    local list = pools.byClass[e.class]
    if list and random(6) > 1 then return list[random(#list)] end
    return arg()
  end
  local function Skipped(e)
    if e.key == "__gc" then return true end  -- finalisers run only from the collector
    local why = Fuzz.skipped[e.name]
    if why and not skippedNames[e.name] then skippedNames[e.name] = why end
    return why
  end
  local trace = os.getenv("VANTOR_FUZZ_TRACE")
  local function Once(e)
    if Skipped(e) then return end
    if trace then io.stderr:write(label, " ", e.name, "\n") io.stderr:flush() end
    local a, n = Args(e, random(5) - 1)
    a.n = n
    current, currentShift, currentArgs = e, (e.kind == "methods" or e.kind == "meta" or e.kind == "setters") and 1 or 0, a
    if e.kind == "function" then
      Call(e.fn, table.unpack(a, 1, n))
    elseif e.kind == "ctor" then
      Call(e.class, table.unpack(a, 1, n))
    elseif e.kind == "sgetters" then
      local cls = e.record.class
      Call(function() return cls[e.key] end)
    elseif e.kind == "ssetters" then
      local cls = e.record.class
      Call(function() cls[e.key] = a[1] end)
    elseif e.kind == "methods" then
      local self = Self(e)
      local m = e.record.methods[e.key]
      Call(m, self, table.unpack(a, 1, n))
    elseif e.kind == "getters" then
      local self = Self(e)
      Call(function()
        local v = self[e.key]
        -- An event proxy: subscribe and unsubscribe hostile handlers.
        local mt = getmetatable(v)
        if type(v) == "userdata" and type(mt) == "table" and mt.__index and type(mt.__index) == "table"
            and mt.__index.Add then
          local h = a[1]
          pcall(v.Add, v, h)
          pcall(v.Remove, v, a[2])
          return v
        end
        return v
      end)
    elseif e.kind == "setters" then
      local self = Self(e)
      Call(function() self[e.key] = a[1] end)
    elseif e.kind == "meta" then
      local f = e.record.meta[e.key]
      if type(f) == "function" then
        local self = Self(e)
        if random(2) == 1 then Call(f, self, a[1]) else Call(f, a[1], self) end
      end
    end
  end
  -- Constructors and static properties first, so the methods find objects to work on.
  for _, e in ipairs(entries) do
    if e.kind == "ctor" or e.kind == "sgetters" or e.kind == "function" then
      for _ = 1, 3 do Once(e) end
    end
  end
  for _ = 1, callsPerEntry do
    -- A seeded order: entries meet each other's leftovers in many combinations.
    for i = #entries, 2, -1 do
      local j = random(i)
      entries[i], entries[j] = entries[j], entries[i]
    end
    for _, e in ipairs(entries) do Once(e) end
  end
  collectgarbage()
  local names = {}
  for name in pairs(skippedNames) do names[#names + 1] = name end
  table.sort(names)
  -- Straight to the standard error: the fuzzed calls may have switched the log off.
  io.stderr:write(string.format("binding fuzz (%s): %d entries, %d calls, %d refused; skipped: %s and every "
                                .. "__gc (finalisers run only from the collector)\n", label, #entries, calls, failures,
                                #names > 0 and table.concat(names, ", ") or "nothing else"))
  return calls
end

return Fuzz
