-- Runs the binding fuzzer in the main state, then in the fight state on the fight thread, and
-- quits. "binding fuzz done" is printed only when both runs came back.
local Fuzz = require("Fuzz")
local seed = tonumber(os.getenv("VANTOR_FUZZ_SEED") or "") or 20240611
local perEntry = tonumber(os.getenv("VANTOR_FUZZ_CALLS") or "") or 6

Fuzz.Run("main", seed, perEntry)

-- The fuzz may have replaced or stopped the fight manager: start a fresh one.
FightThreadMgr.Quit()
FightThreadMgr.UseMultiThread = true
local mgr = FightThreadMgr.inst
mgr:CreateFight(nil, string.format("{ fuzz = true, seed = %d, perEntry = %d }", seed + 1, perEntry))
mgr:UpdateClient()
while mgr:GetFrameCount() < 1 and not mgr:HasError() do end
if mgr:HasError() then
  io.stderr:write("binding fuzz: the fight state's run ended with an error: " .. tostring(mgr.errorMsg) .. "\n")
else
  io.stderr:write("binding fuzz done\n")
end
FightThreadMgr.Quit()

function __G__UPDATE__(dt) Engine.Application.Quit() end
