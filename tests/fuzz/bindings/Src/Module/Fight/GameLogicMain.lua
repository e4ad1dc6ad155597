-- The fight side of the binding fuzzer: the first step runs it in the fight state.
local fight
function GameLogicMain_Init() end
function GameLogicMain_CreateFight(set, t) fight = t end
function GameLogicMain_Update()
  if fight and fight.fuzz then
    local t = fight
    fight = nil
    require("Fuzz").Run("fight", t.seed, t.perEntry)
  end
end
function GameLogicMain_DisposeFight() end
