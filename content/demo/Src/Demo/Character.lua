-- A character: a skeleton whose bones follow a state machine with two states, "idle" and
-- "walk", switched by a script command (the bool parameter "moving").
local Character = {}

local skeletonData = [==[{
  "name": "hero",
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "x": 2},
    {"name": "hand", "parent": "arm", "x": 1}
  ],
  "slots": [{"name": "arm", "bone": "arm", "attachment": "arm"}],
  "skins": [{"name": "default", "attachments": {"arm": {"arm": {"width": 1, "height": 0.2}}}}],
  "animations": [
    {"name": "idle", "duration": 1, "bones": {"arm": {"rotate": [[0, 0], [1, 90]]}}},
    {"name": "walk", "duration": 1, "bones": {"root": {"x": [[0, 0], [1, 4]]}}}
  ]
}]==]

local machine = [==[{
  "parameters": [{"name": "moving", "kind": "bool"}],
  "clips": [{"name": "idle", "length": 1}, {"name": "walk", "length": 1}],
  "layers": [{
    "name": "Base",
    "states": [{"name": "idle", "clip": "idle"}, {"name": "walk", "clip": "walk"}],
    "transitions": [
      {"from": "idle", "to": "walk", "conditions": [{"parameter": "moving", "mode": "if"}]},
      {"from": "walk", "to": "idle", "conditions": [{"parameter": "moving", "mode": "ifNot"}]}
    ]
  }]
}]==]

local hero, animator, skeleton

function Character.Start()
    hero = Engine.SceneObject("hero")
    animator = hero:AddComponent(Engine.Animator)
    animator:LoadController(machine)
    skeleton = hero:AddComponent(Engine.Skeletal.AnimatorDrivenSkeleton)
    skeleton:LoadSkeletonData(skeletonData)
    local life = hero:AddComponent(LuaBehaviour)
    life.OnStartEvent:Add(function() print("", "the character has started") end)
end

-- The script command: walk (true) or stand (false).
function Character.Command(walk)
    animator:SetBool("moving", walk)
end

function Character.Report()
    local hand = skeleton:GetBoneWorldPosition("hand")
    print("", string.format("the character is in state %s playing clip %s; its hand is at (%.2f, %.2f)",
        animator:GetCurrentStateName(0), animator:GetCurrentClipName(0), hand.x, hand.y))
end

return Character
