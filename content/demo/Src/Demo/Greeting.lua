-- A module loaded through the script loader (Src/Demo/Greeting.lua).
local Greeting = {}

function Greeting.Text(platform)
    return "hello from the demo content, running as " .. platform
end

return Greeting
