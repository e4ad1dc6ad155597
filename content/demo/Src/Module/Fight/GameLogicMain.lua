-- The demo fight: runs in the fight state, on the thread "FightThread", one step per frame
-- that the main state grants. Each step it adds up the numbers the main state sent through
-- the input channel and answers with a world record: the step number and the sum so far.
local channels
local step, sum = 0, 0

function GameLogicMain_Init()
    print("", "fight state ready")
end

function GameLogicMain_CreateFight(dataSet, fight)
    channels = dataSet
    step, sum = 0, 0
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
    local world = channels.worldData.send
    world:WriteLong(step)
    world:WriteLong(sum)
    channels:CommitToMainThread()
end

function GameLogicMain_DisposeFight()
    print("", string.format("fight disposed after %d steps", step))
    channels = nil
end
