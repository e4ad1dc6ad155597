/*
 * Makes the networking classes available to Lua scripts under the Pelorin prefix.
 * RegisterNetBindings runs one function per group, and each of these describes its classes to the
 * binder through chained calls. Members are bound directly where the C++ signature suits, and
 * through a lambda where an overload must be picked or an argument checked first. Abstract classes
 * and connections get no constructor: scripts reach them through a derived class or through the
 * socket manager. Each class named as a base is registered before the classes that derive from it;
 * keep that order when adding one.
 */
#include "net/NetBindings.h"

#include <limits>
#include <string>
#include <string_view>

#include "net/AssertThat.h"
#include "net/ByteArray.h"
#include "net/ByteBuffer.h"
#include "net/Converter.h"
#include "net/IPlugin.h"
#include "net/KavPackage.h"
#include "net/NetLua.h"
#include "net/NetMessageData.h"
#include "net/PingPlugin.h"
#include "net/SocketManager.h"
#include "net/StatisticalPlugin.h"
#include "net/TcpConnection.h"
#include "net/UdpConnection.h"
#include "platform/lua/Binder.h"

using namespace Engine::Lua;
using namespace Pelorin;

namespace {

// Refuses an empty handler before a packer touches the queue. Otherwise the failure would come
// only when a frame is handed over, after bytes had been taken out, and an Unpack without a
// complete frame would not report it at all. The address is passed because the check takes a
// pointer.
template <class F>
void CheckHandler(const F& handler) {
    Tavrel::AssertThat::IsNotNull(handler ? &handler : nullptr, "handler is null");
}

// The converters' int and double forms share a name: a Lua integer takes the int form, a Lua
// float the double form.
template <class Int, class Float>
Pushed ByNumberType(lua_State* L, Int (*asInt)(Int), Float (*asFloat)(Float)) {
    // The test looks at how Lua stores the number, not at its value: 1 takes the int form and 1.0
    // the double form. A numeric string such as "1" matches neither branch and is refused.
    if (lua_isinteger(L, 1)) {
        lua_Integer v = lua_tointeger(L, 1);
        // Checked before the cast, which would silently drop the high bits: as an int32_t,
        // 4294967297 would become 1.
        if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max())
            ThrowBadArgument(1, "integer out of range");
        lua_pushinteger(L, asInt(static_cast<Int>(v)));
    } else if (lua_type(L, 1) == LUA_TNUMBER) {
        lua_pushnumber(L, asFloat(static_cast<Float>(lua_tonumber(L, 1))));
    } else {
        ThrowBadArgument(1, "number expected, got " + TypeNameAt(L, 1));
    }
    return {1};
}

// A plugin's connection as the script object that owns it (nil when detached or gone).
Pushed PushPluginConnection(IPlugin& self, lua_State* L) {
    // The interface itself is not registered with Lua, so the concrete type has to be found before
    // anything can be pushed. A new connection type needs its own branch here, or its plugins will
    // report nil.
    IConnection* c = self.Connection();
    if (auto* tcp = dynamic_cast<TcpConnection*>(c)) {
        // Once the last owner has let go, lock() gives an empty pointer, where shared_from_this()
        // would throw. A pointer that is obtained shares ownership, so the script's object keeps
        // the connection alive.
        Stack<std::shared_ptr<TcpConnection>>::Push(L, std::static_pointer_cast<TcpConnection>(tcp->weak_from_this().lock()));
    } else if (auto* udp = dynamic_cast<UdpConnection*>(c)) {
        Stack<std::shared_ptr<UdpConnection>>::Push(L, std::static_pointer_cast<UdpConnection>(udp->weak_from_this().lock()));
    } else {
        lua_pushnil(L);
    }
    return {1};
}

void RegisterContainers(LuaEnv& env) {
    // Both members are plain fields, so a script that assigns buffer leaves Length as it was;
    // scripts set Length only through a constructor.
    Class<LuaByteBuffer>(env, "Pelorin.LuaByteBuffer")
        .Constructor([](const Bytes& bytes) { return LuaByteBuffer(bytes); },
                     [](const Bytes& bytes, int32_t length) { return LuaByteBuffer(bytes, length); },
                     [](const std::shared_ptr<ByteBuffer>& stream) {
                         // The next line dereferences the pointer, so an empty one has to be
                         // stopped here.
                         Tavrel::AssertThat::IsNotNull(stream.get());
                         return LuaByteBuffer(*stream);
                     })
        .Field("buffer", &LuaByteBuffer::buffer)
        .ReadOnlyField("Length", &LuaByteBuffer::Length);

    Class<ByteBuffer>(env, "Pelorin.ByteBuffer")
        .Constructor([](std::optional<Bytes> bytes) {
            // One constructor serves both script forms: given bytes are moved into the new buffer,
            // and without them it is default-built.
            return bytes ? std::make_shared<ByteBuffer>(std::move(*bytes)) : std::make_shared<ByteBuffer>();
        })
        .Method("WriteByte", &ByteBuffer::WriteByte)
        .Method("WriteInt", &ByteBuffer::WriteInt)
        .Method("WriteShort", &ByteBuffer::WriteShort)
        .Method("WriteLong", &ByteBuffer::WriteLong)
        .Method("WriteFloat", &ByteBuffer::WriteFloat)
        .Method("WriteDouble", &ByteBuffer::WriteDouble)
        .Method("WriteString", &ByteBuffer::WriteString)
        .Method("WriteBytes", &ByteBuffer::WriteBytes)
        .Method("WriteBuffer", &ByteBuffer::WriteBuffer)
        .Method("ReadByte", &ByteBuffer::ReadByte)
        .Method("ReadInt", &ByteBuffer::ReadInt)
        .Method("ReadShort", &ByteBuffer::ReadShort)
        .Method("ReadLong", &ByteBuffer::ReadLong)
        .Method("ReadFloat", &ByteBuffer::ReadFloat)
        .Method("ReadDouble", &ByteBuffer::ReadDouble)
        .Method("ReadString", &ByteBuffer::ReadString)
        .Method("ReadBytes", &ByteBuffer::ReadBytes)
        .Method("ReadBuffer", &ByteBuffer::ReadBuffer)
        .Method("ToBytes", &ByteBuffer::ToBytes)
        .Method("Flush", &ByteBuffer::Flush)
        .Method("Close", &ByteBuffer::Close);

    using C = Converter;
    // Lua has a single integer type, so the C++ overloads cannot be told apart by their argument.
    // Only the int and double forms share a name; the other widths are registered under names of
    // their own.
    Class<Converter>(env, "Pelorin.Converter")
        .Static("GetBigEndian",
                [](lua_State* L) -> Pushed {
                    // The explicit template arguments select the int32_t and double overloads,
                    // since the bare function name would be ambiguous.
                    return ByNumberType<int32_t, double>(L, &C::GetBigEndian, &C::GetBigEndian);
                })
        .Static("GetBigEndianUShort", [](uint16_t v) { return C::GetBigEndian(v); })
        .Static("GetBigEndianUInt", [](uint32_t v) { return C::GetBigEndian(v); })
        .Static("GetBigEndianLong", [](int64_t v) { return C::GetBigEndian(v); })
        .Static("GetBigEndianFloat", [](float v) { return C::GetBigEndian(v); })
        .Static("GetLittleEndian",
                [](lua_State* L) -> Pushed {
                    return ByNumberType<int32_t, double>(L, &C::GetLittleEndian, &C::GetLittleEndian);
                })
        .Static("GetLittleEndianUInt", [](uint32_t v) { return C::GetLittleEndian(v); })
        .Static("GetLittleEndianUShort", [](uint16_t v) { return C::GetLittleEndian(v); });

    // The packers take their queue as this interface. It has no constructor, so scripts create the
    // ByteArray registered below and pass that.
    Class<IByteArray>(env, "Pelorin.IByteArray")
        .Getter("Length", &IByteArray::Length)
        .Method("Read", &IByteArray::Read)
        .Method("Write", &IByteArray::Write)
        .Method("Insert", &IByteArray::Insert)
        .Method("Clear", &IByteArray::Clear);
    Class<ByteArray>(env, "Pelorin.ByteArray").Base<IByteArray>().Constructor([]() {
        return std::make_shared<ByteArray>();
    });
}

void RegisterPackages(LuaEnv& env) {
    // The handler check sits in these lambdas, in front of the virtual calls, so it covers any
    // packer that scripts reach through this base. KavPackage therefore adds only its
    // command-frame methods and needs no wrappers of its own for these two.
    Class<IPackage>(env, "Pelorin.IPackage")
        .Method("Unpack",
                [](IPackage& self, IByteArray& source, const IPackage::Handler& handler) {
                    CheckHandler(handler);
                    self.Unpack(source, handler);
                })
        .Method("Pack", [](IPackage& self, const Bytes& arr, IByteArray& source, const IPackage::Handler& handler) {
            CheckHandler(handler);
            self.Pack(arr, source, handler);
        });

    // The three static fields are process-wide atomics. A script that sets userId changes the
    // header of every command frame packed afterwards, whichever packer object is used, and
    // HEADER_SIZE affects cutting as well as packing.
    Class<KavPackage>(env, "Pelorin.KavPackage")
        .Base<IPackage>()
        .Constructor([]() { return std::make_shared<KavPackage>(); })
        .StaticField("HEADER_SIZE", &KavPackage::HEADER_SIZE)
        .StaticField("userId", &KavPackage::userId)
        .StaticField("CHECK_SUM", &KavPackage::CHECK_SUM)
        .Method("Pack2",
                [](KavPackage& self, int16_t cmdId, const std::optional<Bytes>& arr, IByteArray& source,
                   const IPackage::Handler& handler) {
                    CheckHandler(handler);
                    self.Pack2(cmdId, arr, source, handler);
                })
        .Method("Unpack2", [](KavPackage& self, IByteArray& source, const KavPackage::CommandHandler& handler) {
            CheckHandler(handler);
            self.Unpack2(source, handler);
        });

    Class<NetMessageData>(env, "Pelorin.NetMessageData")
        .Constructor([]() { return std::make_shared<NetMessageData>(); })
        .Field("cmdId", &NetMessageData::cmdId)
        .Field("pbData", &NetMessageData::pbData);
}

void RegisterAddresses(LuaEnv& env) {
    // TryParse is not offered to scripts, so text that is not a literal address reaches them as an
    // error and not as a result to test.
    Class<IPAddress>(env, "Pelorin.IPAddress")
        .Static("Parse", &IPAddress::Parse)
        .StaticGetter("Loopback", &IPAddress::Loopback)
        .Method("ToString", &IPAddress::ToString);
    // The constructor goes through the C++ one, so a port such as 70000 is refused here too.
    Class<IPEndPoint>(env, "Pelorin.IPEndPoint")
        .Constructor([](const IPAddress& address, int32_t port) { return IPEndPoint(address, port); })
        .Getter("Address", &IPEndPoint::Address)
        .Getter("Port", &IPEndPoint::Port)
        .Method("ToString", &IPEndPoint::ToString);
}

void RegisterPlugins(LuaEnv& env) {
    // Connection is read-only here: a plugin joins a connection through AddPlugin, which also
    // detaches it again when it is removed or the connection goes.
    Class<IPlugin>(env, "Pelorin.IPlugin")
        .Getter("Name", &IPlugin::Name)
        .Getter("Connection", &PushPluginConnection);
    // Registered without a constructor: it only links the two plugins below to the Name and
    // Connection getters of IPlugin.
    Class<PluginBase>(env, "Pelorin.PluginBase").Base<IPlugin>();
    Class<PingPlugin>(env, "Pelorin.PingPlugin")
        .Base<PluginBase>()
        .Constructor([](const std::string& name) { return std::make_shared<PingPlugin>(name); })
        .Field("Ping", &PingPlugin::Ping)
        .Method("Tick", &PingPlugin::Tick);
    Class<StatisticalPlugin>(env, "Pelorin.StatisticalPlugin")
        .Base<PluginBase>()
        .Constructor([](const std::string& name) { return std::make_shared<StatisticalPlugin>(name); })
        .Property("howManyBytesSend", &StatisticalPlugin::howManyBytesSend, &StatisticalPlugin::set_howManyBytesSend);
}

// Members shared by both connection types.
template <class T>
void ConnectionMembers(Class<T>& c) {
    // The three forms of Connect share one script name and differ in their arguments: text and
    // port, address and port, or an end point. The template refers to members of T by name, so a
    // further connection type must offer all of them publicly, or it will not compile.
    c.Method(
         "Connect", [](T& self, const std::string& ip, int32_t port) { self.Connect(ip, port); },
         [](T& self, IPAddress* ip, int32_t port) { self.Connect(ip, port); },
         [](T& self, IPEndPoint* iep) { self.Connect(iep); })
        .Method("DisConnect", &T::DisConnect)
        .Method("Dispose", &T::Dispose)
        .Method("AddPlugin", &T::AddPlugin)
        .Method("RemovePlugin", &T::RemovePlugin)
        .Method("GetPlugin", &T::GetPlugin)
        .Method("get_Item", &T::GetItem)
        .Method("set_Item", &T::SetItem);
}

void RegisterConnections(LuaEnv& env) {
    // Kept in a variable, where the other classes use one chain, so that ConnectionMembers can add
    // the shared part and the calls below the rest. There is no constructor; scripts get
    // connections from the manager's Create methods.
    Class<TcpConnection> tcp(env, "Pelorin.TcpConnection");
    ConnectionMembers(tcp);
    // Lambdas choose between the two overloads of Send: the whole array, or count bytes of it from
    // offset.
    tcp.Method(
           "Send", [](TcpConnection& self, const Bytes& bytes) { self.Send(bytes); },
           [](TcpConnection& self, const Bytes& array, int32_t offset, int32_t count) { self.Send(array, offset, count); })
        .Getter("IsConnected", &TcpConnection::IsConnected)
        .Field("emitConnectedEvent", &TcpConnection::emitConnectedEvent)
        .Method("ConnectedEvent", &TcpConnection::ConnectedEvent)
        .Event("OnConnecting", &TcpConnection::OnConnecting)
        .Event("OnConnected", &TcpConnection::OnConnected)
        .Event("OnDisconnected", &TcpConnection::OnDisconnected);

    // Scripts get a single form of Send here, and neither the connect events nor IsConnected of
    // the TCP class.
    Class<UdpConnection> udp(env, "Pelorin.UdpConnection");
    ConnectionMembers(udp);
    udp.Method("Send", &UdpConnection::Send)
        .Getter("BufferSize", &UdpConnection::BufferSize);
}

void RegisterManager(LuaEnv& env) {
    // Without a constructor, scripts can reach the manager only through Instance. As the
    // connection classes have none either, its two Create methods are how a script starts a
    // connection.
    Class<SocketManager>(env, "Pelorin.SocketManager")
        .StaticGetter("Instance", &SocketManager::Instance)
        .Method("Start", &SocketManager::Start)
        .Method("CreateTcpConnection", &SocketManager::CreateTcpConnection)
        .Method("CreateUdpConnection", &SocketManager::CreateUdpConnection)
        .Method("Update", &SocketManager::Update)
        .Method("DisConnect", &SocketManager::DisConnect)
        .Method("Close", &SocketManager::Close)
        .Event("OnReceive", &SocketManager::OnReceive)
        .Field("_activeThreadCount", &SocketManager::_activeThreadCount);
}

}  // namespace

// The registrations go into the environment that is passed in, so a second environment needs its
// own call. The static fields stay shared between environments, because they refer to the same C++
// variables.
void RegisterNetBindings(LuaEnv& env) {
    RegisterContainers(env);
    RegisterPackages(env);
    RegisterAddresses(env);
    RegisterPlugins(env);
    RegisterConnections(env);
    RegisterManager(env);
}
