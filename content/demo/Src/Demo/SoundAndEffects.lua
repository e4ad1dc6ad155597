-- Sound and effects around the demo fight: the music starts once the sound manager is up, the
-- shot posts an effect that follows the shell and the crater one on the effect listener, the
-- terrain piece the shell hits flashes, and the outline pass of the crater's frame is saved as
-- a PNG in the data folder. At quit the posts are printed as a timeline.
local SoundAndEffects = {}

local MUSIC, SHOT, CRATER = 2001, 1001, 1002

local mgr, shell, terrain, outline
local musicStarted, shotPosted, craterDone = false, false, false

function SoundAndEffects.Start()
    mgr = Engine.SceneObject("Sound"):AddComponent(Vantor.SoundMgr)
    shell = Engine.SceneObject("shell")

    -- The fight's camera when it is up, else one of its own.
    local cameraObject = Engine.SceneObject.Find("Main Camera")
    if not cameraObject then
        cameraObject = Engine.SceneObject("Main Camera")
        cameraObject.tag = "MainCamera"
        cameraObject:AddComponent(Engine.Camera)
        cameraObject.transform.position = Engine.Vector3(0, 0, -10)
    end

    -- The piece of terrain the shell lands on, on the outline's layer.
    terrain = Engine.SceneObject("terrain piece")
    terrain.layer = 8
    terrain.transform.position = Engine.Vector3(0, -2, 0)
    terrain:AddComponent(Engine.MeshRenderer).localBounds = Engine.Bounds(Engine.Vector3(0, 0, 0), Engine.Vector3(8, 3, 1))
    terrain:AddComponent(HurtFlashEffect)

    -- The effect shaders would come with the content's bundles; here the names are registered.
    local blur = Engine.ShaderProgram.Register("Demo/OutlineBlur")
    local lines = Engine.ShaderProgram.Register("Demo/Outline")
    outline = cameraObject:AddComponent(OutlineSystem)
    outline.outlineLayer = 1 << 8
    outline.outlineUpscale = 0.25
    outline.outlineColor1 = Engine.Color(1, 1, 0, 1)
    outline.outlineColor2 = Engine.Color(1, 0.5, 0, 1)
    outline.blurMaterial = Vantor.PostEffectsBase.CheckShaderAndCreateMaterial(blur, nil)
    outline.outlineMaterial = Vantor.PostEffectsBase.CheckShaderAndCreateMaterial(lines, nil)
end

local function Crater()
    craterDone = true
    mgr:PlaySESound(CRATER)
    terrain:FindComponent(HurtFlashEffect):Flash()
    outline:DrawOutlineRT()
    local path = Engine.PngFile.Save(outline.renTexInput, "outline-frame.png")
    print("", string.format("the outline pass (%d x %d) is saved at %s",
        outline.renTexInput.width, outline.renTexInput.height, path))
end

-- Called every frame with the shell's pose (nil before the shot and once it has landed) and
-- whether the fight is over.
function SoundAndEffects.Update(shellPose, fightOver)
    if not mgr.initialized then return end
    if not musicStarted then
        AssetManager.IsAudioInit = true
        mgr:PlayBGMSound(MUSIC)
        mgr.SoundVolumeBGM = 0.8
        musicStarted = true
    end
    if shellPose then
        shell.transform.position = Engine.Vector3(shellPose.x, shellPose.y, 0)
        if not shotPosted then
            mgr:PlaySESoundFollow(SHOT, shell.transform)
            shotPosted = true
        end
    elseif (shotPosted or fightOver) and not craterDone then
        Crater()
    end
end

function SoundAndEffects.Report()
    print("", "sound timeline:\n" .. Engine.SoundSystem.Timeline())
end

return SoundAndEffects
