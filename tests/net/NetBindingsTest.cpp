// The socket library as the scripts see it: a real Lua state with the bindings, real sockets on
// 127.0.0.1.
#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "core/CoreBindings.h"
#include "net/KavPackage.h"
#include "net/NetBindings.h"
#include "net/SocketManager.h"
#include "platform/engine/PlatformLog.h"
#include "platform/lua/Binder.h"
#include "support/LuaScripts.h"

using namespace nettest;

namespace {

// Helpers every snippet may use.
constexpr const char* kPrelude = R"(
function hex(s)
    return (s:gsub('.', function(c) return string.format('%02X ', c:byte()) end):gsub(' $', ''))
end
)";

// Gives each test a Lua state with the core and net bindings loaded. Globals a script sets, such
// as conn or got, stay reachable for later Run and Eval calls in the same test, which is how the
// C++ side follows what the handlers recorded; locals end with their snippet.
class NetBindingsTest : public LuaTest::Scripts<> {
protected:
    void SetUp() override {
        Engine::Lua::Require(env, &RegisterCoreBindings);
        Engine::Lua::Require(env, &RegisterNetBindings);
        LuaTest::DefineChecks(env);
        // hex turns each byte into two upper-case digits with one space between, so '\1\171' gives
        // '01 AB'. Lua's numeric escapes are decimal, which is why 171 stands for AB in the
        // scripts below.
        env.DoString(kPrelude);
    }
    // The KavPackage fields are static and scripts can change them, so they are put back here,
    // where it happens even when a check stops the test early. Closing the manager makes the next
    // Instance call return a new one, so handlers added to it do not reach the next test.
    void TearDown() override {
        Pelorin::KavPackage::HEADER_SIZE = 16;
        Pelorin::KavPackage::userId = 0;
        Pelorin::KavPackage::CHECK_SUM = 100;
        Pelorin::SocketManager::Instance()->Close();
    }
    // Frames until the script's condition holds, each running the manager's hand-over first.
    bool Frames(const std::string& condition) {
        // The condition is a Lua expression over globals, and Eval returns its result as text, so
        // anything but true counts as not yet. Update has to run between checks: received messages
        // and connection events wait in the manager until then, and the script's handlers would
        // never see them. Gives up after five seconds.
        return WaitFor([&] { return Eval("return " + condition) == "true"; }, std::chrono::seconds(5),
                       [&] { Pelorin::SocketManager::Instance()->Update(); });
    }

    Engine::LogCapture log;
};

}  // namespace

// Each row names a writer, a value, the expected bytes and the reader that must return the value.
// Integers and counts go low byte first, while floats and doubles go high byte first: WriteInt(1)
// is 01 00 00 00 but WriteFloat(1.0) is 3F 80 00 00. A string has a two-byte count and a byte
// block a four-byte one. A short is written from its low 16 bits, so -1 and 65535 both give FF FF.
TEST_F(NetBindingsTest, ByteBufferWritesAndReadsTheWireForms) {
    Run(R"(
        local cases = {
            {'WriteInt', 1, '01 00 00 00', 'ReadInt'},
            {'WriteInt', -2, 'FE FF FF FF', 'ReadInt'},
            {'WriteShort', 0x1234, '34 12', 'ReadShort'},
            {'WriteShort', 65535, 'FF FF', 'ReadShort'},
            {'WriteLong', -1, 'FF FF FF FF FF FF FF FF', 'ReadLong'},
            {'WriteByte', 200, 'C8', 'ReadByte'},
            {'WriteFloat', 1.0, '3F 80 00 00', 'ReadFloat'},
            {'WriteDouble', 1.0, '3F F0 00 00 00 00 00 00', 'ReadDouble'},
            {'WriteString', 'abc', '03 00 61 62 63', 'ReadString'},
            {'WriteBytes', '\0\255', '02 00 00 00 00 FF', 'ReadBytes'},
        }
        for _, c in ipairs(cases) do
            local w = Pelorin.ByteBuffer()
            w[c[1]](w, c[2])
            local bytes = w:ToBytes()
            eq(hex(bytes), c[3], c[1])
            local r = Pelorin.ByteBuffer(bytes)
            eq(r[c[4]](r), c[2], c[4])
        end
        -- WriteShort of -1 reads back unsigned.
        local w = Pelorin.ByteBuffer()
        w:WriteShort(-1)
        eq(Pelorin.ByteBuffer(w:ToBytes()):ReadShort(), 65535)
        -- A built-empty buffer and one built from nil both write.
        Pelorin.ByteBuffer(nil):WriteInt(1)
    )");
    // The string's bytes stay out of the log; its length is logged.
    EXPECT_TRUE(log.Contains("+++++++++++3"));
    EXPECT_FALSE(log.Contains("abc"));
}

// A buffer built from bytes can only read and one built without can only write. Counts are checked
// against the data: '\5\0\0\0ab' announces five bytes with two present, '\9\0ab' announces nine,
// and four bytes of 255 read as -1. Numbers that do not fit are refused instead of cut, so
// WriteByte(256) and WriteInt(1.5) both raise an error.
TEST_F(NetBindingsTest, ByteBufferRejectsWhatTheDataCannotHold) {
    Run(R"(
        fails(function() Pelorin.ByteBuffer('\1\0\0'):ReadInt() end, 'Unable to read beyond the end of the stream.')
        -- A count beyond the bytes present, and a negative one.
        fails(function() Pelorin.ByteBuffer('\5\0\0\0ab'):ReadBytes() end, 'Unable to read beyond the end of the stream.')
        fails(function() Pelorin.ByteBuffer('\255\255\255\255'):ReadBytes() end, 'negative byte count')
        fails(function() Pelorin.ByteBuffer('\9\0ab'):ReadString() end, 'Unable to read beyond the end of the stream.')
        -- The other role, a closed buffer, a value out of range.
        fails(function() Pelorin.ByteBuffer('abcd'):WriteInt(1) end, 'ByteBuffer is a reading buffer')
        fails(function() Pelorin.ByteBuffer():ReadInt() end, 'ByteBuffer is a writing buffer')
        local b = Pelorin.ByteBuffer()
        b:Close()
        fails(function() b:WriteInt(1) end, 'ByteBuffer is closed')
        fails(function() Pelorin.ByteBuffer():WriteByte(256) end, 'integer out of range')
        fails(function() Pelorin.ByteBuffer():WriteInt(1.5) end, 'number has no integer representation')
    )");
}

// Length is fixed when the object is built and does not follow the bytes. LuaByteBuffer('abcd', 2)
// reports 2, yet WriteBuffer writes a count of 4 and all four bytes, and replacing buffer with
// 'xyz' leaves Length at 2. Code that needs the real size must measure buffer itself. A length
// larger than the bytes given, such as 3 over 'ab', is refused.
TEST_F(NetBindingsTest, LuaByteBufferCarriesExactlyItsLength) {
    Run(R"(
        local whole = Pelorin.LuaByteBuffer('abcd')
        eq(whole.Length, 4) eq(whole.buffer, 'abcd')
        local part = Pelorin.LuaByteBuffer('abcd', 2)
        eq(part.Length, 2)
        local w = Pelorin.ByteBuffer()
        w:WriteBuffer(part)
        eq(hex(w:ToBytes()), '04 00 00 00 61 62 63 64')
        local back = Pelorin.ByteBuffer(w:ToBytes()):ReadBuffer()
        eq(back.buffer, 'abcd') eq(back.Length, 4)
        -- Over a writing buffer: everything written so far.
        local s = Pelorin.ByteBuffer()
        s:WriteInt(7)
        eq(hex(Pelorin.LuaByteBuffer(s).buffer), '07 00 00 00')
        -- The scripts may replace the bytes; Length is theirs to read only.
        part.buffer = 'xyz'
        eq(part.buffer, 'xyz') eq(part.Length, 2)
        -- WriteBuffer writes the buffer as replaced, longer or shorter, never cut to Length.
        for _, replaced in ipairs({'wxyz', 'w', ''}) do
            part.buffer = replaced
            local out = Pelorin.ByteBuffer()
            out:WriteBuffer(part)
            eq(out:ToBytes(), string.pack('<i4', #replaced) .. replaced)
        end
        fails(function() part.Length = 3 end, "cannot set 'Length'")
        fails(function() Pelorin.LuaByteBuffer('ab', 3) end, 'does not fit')
    )");
}

// The unnamed form picks its type from the Lua number: an integer is handled as 32 bits, so 1 <<
// 40 is out of range, and a float stays a float. Other widths need the named forms. The expected
// values are those of a little-endian machine, where the big-endian calls swap bytes and the
// little-endian ones change nothing: 1 becomes 01 00 00 00, or 16777216, and swapping twice gives
// the number back.
TEST_F(NetBindingsTest, ConverterChoosesItsFormByName) {
    Run(R"(
        local C = Pelorin.Converter
        eq(C.GetBigEndian(1), 16777216)
        eq(C.GetLittleEndian(1), 1)
        eq(math.type(C.GetBigEndian(1.0)), 'float')
        eq(C.GetBigEndian(C.GetBigEndian(2.5)), 2.5)
        eq(C.GetLittleEndian(2.5), 2.5)
        eq(C.GetBigEndianUShort(0x1234), 0x3412)
        eq(C.GetBigEndianUInt(1), 16777216)
        eq(C.GetBigEndianUInt(0xFF), 0xFF000000)
        eq(C.GetBigEndianLong(1), 1 << 56)
        eq(C.GetBigEndianFloat(C.GetBigEndianFloat(1.5)), 1.5)
        eq(C.GetLittleEndianUInt(5), 5)
        eq(C.GetLittleEndianUShort(5), 5)
        fails(function() C.GetBigEndian(1 << 40) end, 'integer out of range')
        fails(function() C.GetBigEndian('1') end, 'number expected, got string')
    )");
}

// Strings carry the raw bytes and nil stands for a missing payload in both directions. The Unpack2
// step queues 17 + 16 + 15 bytes; two frames come out and the 15 bytes of the cut third stay. With
// HEADER_SIZE at 17 the length field says 18 while 17 bytes are built, hence the numbers in the
// message.
TEST_F(NetBindingsTest, KavPackageFramesFromTheScripts) {
    // In the last case the queue holds two three-byte frames. The first is already taken out when
    // its handler runs, so after the error only the three bytes of the second remain, and the
    // failed message is not offered again.
    Run(R"(
        local K = Pelorin.KavPackage
        eq(K.HEADER_SIZE, 16) eq(K.userId, 0) eq(K.CHECK_SUM, 100)
        local pkg, q = K(), Pelorin.ByteArray()
        local out = {}
        local function keep(b) out[#out + 1] = b end

        pkg:Pack('\1\2\3', q, keep)
        pkg:Pack('', q, keep)
        eq(hex(out[1]), '00 03 01 02 03') eq(hex(out[2]), '00 00') eq(q.Length, 0)

        out = {}
        q:Write('\0\1\170\0\2\187\204\0')
        pkg:Unpack(q, keep)
        eq(#out, 2) eq(hex(out[1]), 'AA') eq(hex(out[2]), 'BB CC') eq(q:Read(q.Length), '\0')

        out = {}
        pkg:Pack2(7, '\171', q, keep)
        eq(hex(out[1]), '00 00 00 11 00 64 00 07 00 00 00 00 00 00 00 00 AB')
        K.userId = 0x0102030405060708
        pkg:Pack2(-2, nil, q, keep)
        eq(hex(out[2]), '00 00 00 10 00 64 FF FE 01 02 03 04 05 06 07 08')

        local got = {}
        q:Write(out[1] .. out[2] .. out[1]:sub(1, 15))
        pkg:Unpack2(q, function(cmd, payload) got[#got + 1] = {cmd, payload} end)
        eq(#got, 2) eq(got[1][1], 7) eq(got[1][2], '\171') eq(got[2][1], -2) eq(got[2][2], nil)
        eq(q.Length, 15)

        -- Malformed and oversized frames, and a missing handler.
        q:Clear()
        q:Write('\128\0')
        fails(function() pkg:Unpack(q, keep) end, 'frame length out of range')
        fails(function() pkg:Pack(string.rep('x', 32768), Pelorin.ByteArray(), keep) end, 'message too long')
        K.HEADER_SIZE = 17
        local empty = Pelorin.ByteArray()
        fails(function() pkg:Pack2(7, '\171', empty, keep) end, 'command frame length 18 is more than the 17 bytes built')
        eq(empty.Length, 0)
        K.HEADER_SIZE = 16
        fails(function() pkg:Pack('a', Pelorin.ByteArray(), nil) end, 'args is null[handler is null]')
        -- A handler's error reaches the caller; the frames after it stay queued.
        q:Clear()
        q:Write('\0\1a\0\1b')
        fails(function() pkg:Unpack(q, function() error('handler failed') end) end, 'handler failed')
        eq(q.Length, 3)
    )");
}

// Insert at 0 puts 'ab' ahead of 'cd', so reading three gives 'abc' and leaves one byte. Asking
// for two then fails without taking that byte. cmdId holds a signed 16-bit value, so 40000 is
// refused, and pbData keeps a zero byte like any other.
TEST_F(NetBindingsTest, ByteArrayAndRecords) {
    Run(R"(
        local a = Pelorin.ByteArray()
        a:Write('cd') a:Insert(0, 'ab')
        eq(a.Length, 4) eq(a:Read(3), 'abc')
        fails(function() a:Read(2) end, "length error: don't have so many bytes to read")
        eq(a.Length, 1)
        a:Clear() eq(a.Length, 0)

        local m = Pelorin.NetMessageData()
        eq(m.cmdId, 0) eq(m.pbData, '')
        m.cmdId = -3 m.pbData = '\0x'
        eq(m.cmdId, -3) eq(m.pbData, '\0x')
        fails(function() m.cmdId = 40000 end, 'integer out of range')
    )");
}

// A command frame goes from a script to a real peer and back. The handlers are all added before
// Connect so that no event is missed, and the first send happens inside OnConnected. The rawequal
// checks need the very same Lua object back, not a second wrapper for one plugin.
TEST_F(NetBindingsTest, ScriptRoundTripThroughTheManager) {
    Listener l;
    Run(R"(
        local mgr = Pelorin.SocketManager.Instance
        eq(mgr, Pelorin.SocketManager.Instance, 'same manager')
        eq(mgr._activeThreadCount, 2)
        pkg, q = Pelorin.KavPackage(), Pelorin.ByteArray()
        conn = mgr:CreateTcpConnection(pkg, 65536)
        stats = Pelorin.StatisticalPlugin('stats')
        conn:AddPlugin(stats)
        assert(rawequal(conn:get_Item('stats'), stats))
        assert(rawequal(stats.Connection, conn))
        eq(stats.Name, 'stats')
        events, got = {}, {}
        conn.OnConnecting:Add(function() events[#events + 1] = 'connecting' end)
        conn.OnConnected:Add(function()
            events[#events + 1] = 'connected ' .. tostring(conn.IsConnected)
            pkg:Pack2(7, 'hi', q, function(frame) conn:Send(frame) end)
        end)
        conn.OnDisconnected:Add(function() events[#events + 1] = 'disconnected' end)
        function onReceive(body)
            q:Write(body)
            pkg:Unpack2(q, function(cmd, payload) got[#got + 1] = cmd .. ':' .. payload end)
        end
        mgr.OnReceive:Add(onReceive)
        -- Events raised on the manager's threads are not the scripts'.
        eq(conn.OnReceive, nil) eq(conn.OnSend, nil) eq(conn.OnSocketReceive, nil)
    )");
    Run("conn:Connect('127.0.0.1', " + std::to_string(l.Port()) + ")");
    Fd peer = l.Accept();
    ASSERT_TRUE(peer);
    // The second event is the connected one, and its handler sends the frame, so the peer has
    // nothing to read before this holds.
    ASSERT_TRUE(Frames("events[2] ~= nil"));
    // The command frame travels in a length-prefixed frame.
    const Bytes wire = RecvExactly(peer.get(), 2 + 18);
    // 16 header bytes and the two of 'hi' make 18, and the outer length adds two more.
    ASSERT_EQ(wire.size(), 20u);
    // 00 12 is the outer length, 18; the next two zeros are the upper half of the command frame's
    // own four-byte length.
    EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 4), (Bytes{0, 18, 0, 0}));
    // The plugin counts bytes as they travel, outer length included.
    EXPECT_TRUE(Frames("stats.howManyBytesSend == 20"));
    // The peer returns the same bytes. The manager takes off the outer length, so onReceive gets
    // the 18-byte command frame, which Unpack2 splits into 7 and 'hi'.
    SendAll(peer.get(), wire);
    ASSERT_TRUE(Frames("#got == 1"));
    EXPECT_EQ(Eval("return table.concat(events, ', ') .. ' / ' .. got[1]"), "connecting, connected true / 7:hi");

    // Removed by the same function value: the next message reaches nobody.
    EXPECT_EQ(Eval("return Pelorin.SocketManager.Instance.OnReceive:Remove(onReceive)"), "true");
    SendAll(peer.get(), wire);
    // The message must be waiting before the single Update below. Otherwise the count of 1 could
    // hold just because nothing had arrived yet.
    ASSERT_TRUE(WaitFor([] { return Pelorin::SocketManager::Instance()->WaitingMessageCount() == 1; }));
    Pelorin::SocketManager::Instance()->Update();
    EXPECT_EQ(Eval("return #got"), "1");

    // The peer leaving is seen, and raised on the main thread.
    peer.reset();
    ASSERT_TRUE(Frames("events[3] == 'disconnected'"));
    EXPECT_EQ(Eval("return conn.IsConnected"), "false");
    Run("Pelorin.SocketManager.Instance:DisConnect(conn) conn:Dispose()");
    EXPECT_FALSE(log.Contains(Engine::LogKind::Exception, ""));
}

// Bad arguments raise an error in the calling script at once. A connection that cannot be made is
// reported later, through OnConnected with IsConnected false, so a handler has to look at
// IsConnected before it sends.
TEST_F(NetBindingsTest, ScriptErrorsAndFailedConnects) {
    const int closed = ClosedPort();
    // The script sets emitConnectedEvent to false before connecting, and the event is still
    // expected once. The refused Send is one byte over the largest body of 32767.
    Run(R"(
        local mgr = Pelorin.SocketManager.Instance
        conn = mgr:CreateTcpConnection(Pelorin.KavPackage(), 65536)
        connected = {}
        conn.OnConnected:Add(function() connected[#connected + 1] = conn.IsConnected end)
        fails(function() conn:Connect('', 1) end, 'host name is empty')
        eq(conn.emitConnectedEvent, true)
        conn.emitConnectedEvent = false
        fails(function() conn:Connect(nil, 1) end, 'args is null')
        fails(function() conn:Connect(nil) end, 'args is null[iep is null]')
        fails(function() conn:AddPlugin(nil) end, 'args is null')
        fails(function() conn:GetPlugin('none') end, "The given key 'none' was not present in the dictionary.")
        fails(function() conn:Send(string.rep('x', 32768)) end, 'message too long')
        fails(function() mgr:CreateTcpConnection(nil, 65536) end, 'args is null[package is null]')
    )");
    Run("conn:Connect(Pelorin.IPEndPoint(Pelorin.IPAddress.Parse('127.0.0.1'), " + std::to_string(closed) + "))");
    ASSERT_TRUE(Frames("#connected == 1"));
    // Five more hand-overs give a repeated event the chance to show; the count must stay at 1.
    for (int i = 0; i < 5; ++i) Pelorin::SocketManager::Instance()->Update();
    EXPECT_EQ(Eval("return #connected .. ' ' .. tostring(connected[1])"), "1 false");
    // A plugin is filed under its own name: set_Item is given 'unused', but 'ping' finds it.
    // Removing it clears its Connection, which scripts can read but not set. Parse takes literal
    // addresses only and looks up no names.
    Run(R"(
        eq(Pelorin.IPAddress.Loopback:ToString(), '127.0.0.1')
        fails(function() Pelorin.IPAddress.Parse('localhost') end, 'not a literal IP address')
        local ping = Pelorin.PingPlugin('ping')
        eq(ping.Ping, 0)
        conn:set_Item('unused', ping)
        assert(rawequal(conn:GetPlugin('ping'), ping))
        conn:RemovePlugin('ping')
        eq(ping.Connection, nil)
        fails(function() ping.Connection = conn end, "cannot set 'Connection'")
    )");
}

TEST_F(NetBindingsTest, UdpFromTheScripts) {
    Fd peer(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    // Port 0 lets the system choose a free port; getsockname then writes the chosen one into a,
    // from where it goes into the script.
    auto a = Loopback(0);
    ASSERT_EQ(::bind(peer.get(), reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(peer.get(), reinterpret_cast<sockaddr*>(&a), &len);
    // Unlike TCP there is no accept to wait for, so the script sends right after Connect.
    Run(R"(
        got = {}
        local mgr = Pelorin.SocketManager.Instance
        mgr.OnReceive:Add(function(body) got[#got + 1] = body end)
        udp = mgr:CreateUdpConnection(Pelorin.KavPackage(), 512)
        eq(udp.BufferSize, 512)
        fails(function() udp:Connect('localhost', 1) end, 'not a literal IP address')
        udp:Connect('127.0.0.1', )" + std::to_string(ntohs(a.sin_port)) + R"()
        udp:Send('\1\2\3')
    )");
    uint8_t buf[64];
    sockaddr_in from{};
    socklen_t flen = sizeof from;
    pollfd p{peer.get(), POLLIN, 0};
    // Waiting with a limit first makes a lost datagram fail the test instead of blocking it in
    // recvfrom.
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    // The sender's address is kept because the reply has to go to the port the connection sends
    // from.
    ssize_t n = ::recvfrom(peer.get(), buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &flen);
    EXPECT_EQ(Bytes(buf, buf + n), (Bytes{0, 3, 1, 2, 3}));
    // One datagram with two frames, 00 02 AA BB and 00 01 CC, must reach OnReceive as two separate
    // messages, in order.
    const Bytes reply{0, 2, 0xAA, 0xBB, 0, 1, 0xCC};
    ::sendto(peer.get(), reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), flen);
    ASSERT_TRUE(Frames("#got == 2"));
    EXPECT_EQ(Eval("return hex(got[1]) .. ' / ' .. hex(got[2])"), "AA BB / CC");
    Run("udp:DisConnect() udp:Dispose()");
}
