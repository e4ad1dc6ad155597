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

// Byte arrays cross as Lua strings.
Bytes ToBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }
std::string ToText(const Bytes& b) { return std::string(b.begin(), b.end()); }

using BytesHandler = std::function<void(const std::string&)>;

template <class F>
void CheckHandler(const F& handler) {
    Tavrel::AssertThat::IsNotNull(handler ? &handler : nullptr, "handler is null");
}

// The converters' int and double forms share a name: a Lua integer takes the int form, a Lua
// float the double form.
template <class Int, class Float>
Pushed ByNumberType(lua_State* L, Int (*asInt)(Int), Float (*asFloat)(Float)) {
    if (lua_isinteger(L, 1)) {
        lua_Integer v = lua_tointeger(L, 1);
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
Pushed PushPluginConnection(lua_State* L) {
    auto self = Stack<std::shared_ptr<IPlugin>>::Get(L, 1);
    if (!self) ThrowBadArgument(1, "object expected");
    IConnection* c = self->Connection();
    if (auto* tcp = dynamic_cast<TcpConnection*>(c)) {
        Stack<std::shared_ptr<TcpConnection>>::Push(L, std::static_pointer_cast<TcpConnection>(tcp->weak_from_this().lock()));
    } else if (auto* udp = dynamic_cast<UdpConnection*>(c)) {
        Stack<std::shared_ptr<UdpConnection>>::Push(L, std::static_pointer_cast<UdpConnection>(udp->weak_from_this().lock()));
    } else {
        lua_pushnil(L);
    }
    return {1};
}

void RegisterContainers(LuaEnv& env) {
    Class<LuaByteBuffer>(env, "Pelorin.LuaByteBuffer")
        .Constructor([](std::string_view bytes) { return LuaByteBuffer(ToBytes(bytes)); },
                     [](std::string_view bytes, int32_t length) { return LuaByteBuffer(ToBytes(bytes), length); },
                     [](const std::shared_ptr<ByteBuffer>& stream) {
                         Tavrel::AssertThat::IsNotNull(stream.get());
                         return LuaByteBuffer(*stream);
                     })
        .Property(
            "buffer", [](LuaByteBuffer* self) { return ToText(self->buffer); },
            [](LuaByteBuffer* self, std::string_view bytes) { self->buffer = ToBytes(bytes); })
        .Getter("Length", [](LuaByteBuffer* self) { return self->Length; });

    Class<ByteBuffer>(env, "Pelorin.ByteBuffer")
        .Constructor([](std::optional<std::string_view> bytes) {
            return bytes ? std::make_shared<ByteBuffer>(ToBytes(*bytes)) : std::make_shared<ByteBuffer>();
        })
        .Method("WriteByte", &ByteBuffer::WriteByte)
        .Method("WriteInt", &ByteBuffer::WriteInt)
        .Method("WriteShort", &ByteBuffer::WriteShort)
        .Method("WriteLong", &ByteBuffer::WriteLong)
        .Method("WriteFloat", &ByteBuffer::WriteFloat)
        .Method("WriteDouble", &ByteBuffer::WriteDouble)
        .Method("WriteString", &ByteBuffer::WriteString)
        .Method("WriteBytes", [](ByteBuffer* self, std::string_view bytes) { self->WriteBytes(ToBytes(bytes)); })
        .Method("WriteBuffer", [](ByteBuffer* self, const LuaByteBuffer& value) { self->WriteBuffer(value); })
        .Method("ReadByte", &ByteBuffer::ReadByte)
        .Method("ReadInt", &ByteBuffer::ReadInt)
        .Method("ReadShort", &ByteBuffer::ReadShort)
        .Method("ReadLong", &ByteBuffer::ReadLong)
        .Method("ReadFloat", &ByteBuffer::ReadFloat)
        .Method("ReadDouble", &ByteBuffer::ReadDouble)
        .Method("ReadString", &ByteBuffer::ReadString)
        .Method("ReadBytes", [](ByteBuffer* self) { return ToText(self->ReadBytes()); })
        .Method("ReadBuffer", &ByteBuffer::ReadBuffer)
        .Method("ToBytes", [](ByteBuffer* self) { return ToText(self->ToBytes()); })
        .Method("Flush", &ByteBuffer::Flush)
        .Method("Close", &ByteBuffer::Close);

    using C = Converter;
    Class<Converter>(env, "Pelorin.Converter")
        .Static("GetBigEndian",
                [](lua_State* L) -> Pushed {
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

    Class<IByteArray>(env, "Pelorin.IByteArray")
        .Getter("Length", [](IByteArray* self) { return self->Length(); })
        .Method("Read", [](IByteArray* self, int32_t length) { return ToText(self->Read(length)); })
        .Method("Write", [](IByteArray* self, std::string_view bytes) { self->Write(ToBytes(bytes)); })
        .Method("Insert",
                [](IByteArray* self, int32_t index, std::string_view bytes) { self->Insert(index, ToBytes(bytes)); })
        .Method("Clear", [](IByteArray* self) { self->Clear(); });
    Class<ByteArray>(env, "Pelorin.ByteArray").Base<IByteArray>().Constructor([]() {
        return std::make_shared<ByteArray>();
    });
}

void RegisterPackages(LuaEnv& env) {
    Class<IPackage>(env, "Pelorin.IPackage")
        .Method("Unpack",
                [](IPackage* self, IByteArray& source, BytesHandler handler) {
                    CheckHandler(handler);
                    self->Unpack(source, [&](const Bytes& body) { handler(ToText(body)); });
                })
        .Method("Pack", [](IPackage* self, std::string_view arr, IByteArray& source, BytesHandler handler) {
            CheckHandler(handler);
            self->Pack(ToBytes(arr), source, [&](const Bytes& frame) { handler(ToText(frame)); });
        });

    Class<KavPackage>(env, "Pelorin.KavPackage")
        .Base<IPackage>()
        .Constructor([]() { return std::make_shared<KavPackage>(); })
        .StaticProperty(
            "HEADER_SIZE", []() { return KavPackage::HEADER_SIZE.load(); },
            [](int32_t v) { KavPackage::HEADER_SIZE = v; })
        .StaticProperty(
            "userId", []() { return KavPackage::userId.load(); }, [](int64_t v) { KavPackage::userId = v; })
        .StaticProperty(
            "CHECK_SUM", []() { return KavPackage::CHECK_SUM.load(); }, [](int16_t v) { KavPackage::CHECK_SUM = v; })
        .Method("Pack2",
                [](KavPackage* self, int16_t cmdId, std::optional<std::string_view> arr, IByteArray& source,
                   BytesHandler handler) {
                    CheckHandler(handler);
                    std::optional<Bytes> payload;
                    if (arr) payload = ToBytes(*arr);
                    self->Pack2(cmdId, payload, source, [&](const Bytes& frame) { handler(ToText(frame)); });
                })
        .Method("Unpack2",
                [](KavPackage* self, IByteArray& source,
                   std::function<void(int16_t, const std::optional<std::string>&)> handler) {
                    CheckHandler(handler);
                    self->Unpack2(source, [&](int16_t cmdId, const std::optional<Bytes>& payload) {
                        std::optional<std::string> text;
                        if (payload) text = ToText(*payload);
                        handler(cmdId, text);
                    });
                });

    Class<NetMessageData>(env, "Pelorin.NetMessageData")
        .Constructor([]() { return std::make_shared<NetMessageData>(); })
        .Field("cmdId", &NetMessageData::cmdId)
        .Property(
            "pbData", [](NetMessageData* self) { return ToText(self->pbData); },
            [](NetMessageData* self, std::string_view bytes) { self->pbData = ToBytes(bytes); });
}

void RegisterAddresses(LuaEnv& env) {
    Class<IPAddress>(env, "Pelorin.IPAddress")
        .Static("Parse", [](std::string_view text) { return IPAddress::Parse(text); })
        .StaticGetter("Loopback", &IPAddress::Loopback)
        .Method("ToString", [](IPAddress* self) { return self->ToString(); });
    Class<IPEndPoint>(env, "Pelorin.IPEndPoint")
        .Constructor([](const IPAddress& address, int32_t port) { return IPEndPoint(address, port); })
        .Getter("Address", [](IPEndPoint* self) { return self->Address(); })
        .Getter("Port", [](IPEndPoint* self) { return self->Port(); })
        .Method("ToString", [](IPEndPoint* self) { return self->ToString(); });
}

void RegisterPlugins(LuaEnv& env) {
    // Connection is read-only here: a plugin joins a connection through AddPlugin, which also
    // detaches it again when it is removed or the connection goes.
    Class<IPlugin>(env, "Pelorin.IPlugin")
        .Getter("Name", [](IPlugin* self) { return self->Name(); })
        .Getter("Connection", &PushPluginConnection);
    Class<PluginBase>(env, "Pelorin.PluginBase").Base<IPlugin>();
    Class<PingPlugin>(env, "Pelorin.PingPlugin")
        .Base<PluginBase>()
        .Constructor([](const std::string& name) { return std::make_shared<PingPlugin>(name); })
        .Field("Ping", &PingPlugin::Ping)
        .Method("Tick", &PingPlugin::Tick);
    Class<StatisticalPlugin>(env, "Pelorin.StatisticalPlugin")
        .Base<PluginBase>()
        .Constructor([](const std::string& name) { return std::make_shared<StatisticalPlugin>(name); })
        .Property(
            "howManyBytesSend", [](StatisticalPlugin* self) { return self->howManyBytesSend(); },
            [](StatisticalPlugin* self, int32_t v) { self->set_howManyBytesSend(v); });
}

// Members shared by both connection types.
template <class T>
void ConnectionMembers(Class<T>& c) {
    c.Method(
         "Connect", [](T* self, const std::string& ip, int32_t port) { self->Connect(ip, port); },
         [](T* self, IPAddress* ip, int32_t port) { self->Connect(ip, port); },
         [](T* self, IPEndPoint* iep) { self->Connect(iep); })
        .Method("DisConnect", [](T* self) { self->DisConnect(); })
        .Method("Dispose", [](T* self) { self->Dispose(); })
        .Method("AddPlugin", [](T* self, std::shared_ptr<IPlugin> plugin) { self->AddPlugin(std::move(plugin)); })
        .Method("RemovePlugin", [](T* self, const std::string& name) { self->RemovePlugin(name); })
        .Method("GetPlugin", [](T* self, const std::string& name) { return self->GetPlugin(name); })
        .Method("get_Item", [](T* self, const std::string& name) { return self->GetItem(name); })
        .Method("set_Item", [](T* self, const std::string& name, std::shared_ptr<IPlugin> plugin) {
            self->SetItem(name, std::move(plugin));
        });
}

void RegisterConnections(LuaEnv& env) {
    using Event0 = Engine::Event<> TcpConnection::*;
    Class<TcpConnection> tcp(env, "Pelorin.TcpConnection");
    ConnectionMembers(tcp);
    tcp.Method(
           "Send", [](TcpConnection* self, std::string_view bytes) { self->Send(ToBytes(bytes)); },
           [](TcpConnection* self, std::string_view array, int32_t offset, int32_t count) {
               self->Send(ToBytes(array), offset, count);
           })
        .Getter("IsConnected", [](TcpConnection* self) { return self->IsConnected(); })
        .Property(
            "emitConnectedEvent", [](TcpConnection* self) { return self->emitConnectedEvent.load(); },
            [](TcpConnection* self, bool v) { self->emitConnectedEvent = v; })
        .Method("ConnectedEvent", [](TcpConnection* self) { self->ConnectedEvent(); })
        .Event("OnConnecting", static_cast<Event0>(&TcpConnection::OnConnecting))
        .Event("OnConnected", static_cast<Event0>(&TcpConnection::OnConnected))
        .Event("OnDisconnected", static_cast<Event0>(&TcpConnection::OnDisconnected));

    Class<UdpConnection> udp(env, "Pelorin.UdpConnection");
    ConnectionMembers(udp);
    udp.Method("Send", [](UdpConnection* self, std::string_view bytes) { self->Send(ToBytes(bytes)); })
        .Getter("BufferSize", [](UdpConnection* self) { return self->BufferSize(); });
}

void RegisterManager(LuaEnv& env) {
    Class<SocketManager>(env, "Pelorin.SocketManager")
        .StaticGetter("Instance", &SocketManager::Instance)
        .Method("Start", &SocketManager::Start)
        .Method("CreateTcpConnection", &SocketManager::CreateTcpConnection)
        .Method("CreateUdpConnection", &SocketManager::CreateUdpConnection)
        .Method("Update", &SocketManager::Update)
        .Method("DisConnect", &SocketManager::DisConnect)
        .Method("Close", &SocketManager::Close)
        .Event("OnReceive", &SocketManager::OnReceive)
        .Property(
            "_activeThreadCount", [](SocketManager* self) { return self->_activeThreadCount.load(); },
            [](SocketManager* self, int32_t v) { self->_activeThreadCount = v; });
}

}  // namespace

void RegisterNetBindings(LuaEnv& env) {
    RegisterContainers(env);
    RegisterPackages(env);
    RegisterAddresses(env);
    RegisterPlugins(env);
    RegisterConnections(env);
    RegisterManager(env);
}
