-- A round trip to the echo peer that the player starts with --echo-port 7770 (scripts/demo
-- passes it): one command frame goes out through a TcpConnection, the same frame comes back
-- through SocketManager.OnReceive on the main thread, in a later frame.
local Echo = {}

local HOST, PORT = "127.0.0.1", 7770
local COMMAND = 1001
local GIVE_UP_AFTER = 5 -- seconds

local started, finished, whenDone
local manager, package, connection
local incoming = Pelorin.ByteArray()
local onReceive

local function finish(text)
    if finished then return end
    finished = true
    manager.OnReceive:Remove(onReceive)
    manager:DisConnect(connection)
    print("", text)
    whenDone()
end

local function onConnected()
    if not connection.IsConnected then
        finish(string.format("no echo peer on %s:%d (the player starts one with --echo-port %d)", HOST, PORT, PORT))
        return
    end
    -- The payload is ours to lay out; ByteBuffer writes and reads it.
    local payload = Pelorin.ByteBuffer()
    payload:WriteString("ping from the demo")
    payload:WriteInt(42)
    package:Pack2(COMMAND, payload:ToBytes(), Pelorin.ByteArray(), function(frame)
        connection:Send(frame)
        print("", string.format("sent command %d (%d bytes) to %s:%d", COMMAND, #frame, HOST, PORT))
    end)
end

-- Each received message body is one command frame here.
onReceive = function(body)
    incoming:Write(body)
    package:Unpack2(incoming, function(cmdId, payload)
        local reader = Pelorin.ByteBuffer(payload)
        finish(string.format("the echo peer answered: command %d, %q, %d", cmdId, reader:ReadString(), reader:ReadInt()))
    end)
end

-- Connects; `done` is called once the answer came, or when there is none.
function Echo.Start(done)
    whenDone = done
    started = os.time()
    manager = Pelorin.SocketManager.Instance
    package = Pelorin.KavPackage()
    connection = manager:CreateTcpConnection(package, 65536)
    connection.OnConnected:Add(onConnected)
    manager.OnReceive:Add(onReceive)
    connection:Connect(HOST, PORT)
end

-- Called every frame: gives up when no answer comes.
function Echo.Update()
    if not finished and os.time() - started > GIVE_UP_AFTER then
        finish("no answer from the echo peer")
    end
end

return Echo
