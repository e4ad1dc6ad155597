-- The content's script version: "0" passes every start-up check.
local Version = "0"
return Version
