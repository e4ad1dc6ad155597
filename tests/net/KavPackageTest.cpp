/*
 * Checks the two frame forms KavPackage builds and reads. Pack puts a two-byte length, high byte
 * first, before a body; Pack2 builds a command frame whose 16-byte header holds the total length,
 * a constant, the command id and the user id. Each reader takes whole frames from a ByteArray
 * queue and hands them to a handler, leaving an unfinished frame queued for the next call.
 * HEADER_SIZE and userId are static, so a test that changes one must put it back.
 */
#include <gtest/gtest.h>

#include <random>

#include "net/KavPackage.h"
#include "net/NetError.h"

using namespace Pelorin;

namespace {
std::vector<Bytes> UnpackAll(KavPackage& p, ByteArray& source) {
    std::vector<Bytes> out;
    p.Unpack(source, [&](const Bytes& b) { out.push_back(b); });
    return out;
}
// Reading takes the bytes out, so a second call on the same queue has nothing left to return.
Bytes Rest(ByteArray& a) { return a.Read(a.Length()); }
}  // namespace

TEST(KavPackageTest, PackGolden) {
    KavPackage p;
    ByteArray source;
    struct Case {
        Bytes body, frame;
    };
    const Case cases[] = {
        {{1, 2, 3}, {0, 3, 1, 2, 3}},
        {{}, {0, 0}},
        {Bytes(300, 7), [] {
             // 300 is 1 * 256 + 44, hence 01 2C; the length counts the body and not its own two
             // bytes.
             Bytes f{0x01, 0x2C};
             f.insert(f.end(), 300, 7);
             return f;
         }()},
    };
    for (const auto& c : cases) {
        Bytes got;
        p.Pack(c.body, source, [&](const Bytes& f) { got = f; });
        EXPECT_EQ(got, c.frame);
        EXPECT_EQ(source.Length(), 0);
    }
}

TEST(KavPackageTest, UnpackGolden) {
    KavPackage p;
    struct Case {
        const char* name;
        Bytes input;
        std::vector<Bytes> bodies;
        Bytes left;
    };
    // In the second case 00 01 AA and 00 02 BB CC come out, and the last 00 is half a length, so
    // it stays. 7F FF is 32767, still a legal length, so that case waits instead of throwing.
    const Case cases[] = {
        {"incomplete", {0, 3, 1, 2}, {}, {0, 3, 1, 2}},
        {"two and a half", {0, 1, 0xAA, 0, 2, 0xBB, 0xCC, 0}, {{0xAA}, {0xBB, 0xCC}}, {0}},
        {"empty body", {0, 0}, {{}}, {}},
        {"largest body prefix waits", {0x7F, 0xFF, 1}, {}, {0x7F, 0xFF, 1}},
    };
    for (const auto& c : cases) {
        ByteArray source;
        source.Write(c.input);
        EXPECT_EQ(UnpackAll(p, source), c.bodies) << c.name;
        EXPECT_EQ(Rest(source), c.left) << c.name;
    }
    // The same queue across two calls: four bytes of a five-byte frame wait, and the fifth
    // completes it.
    ByteArray source;
    source.Write(Bytes{0, 3, 1, 2});
    EXPECT_TRUE(UnpackAll(p, source).empty());
    source.Write(Bytes{3});
    EXPECT_EQ(UnpackAll(p, source), (std::vector<Bytes>{{1, 2, 3}}));
    EXPECT_EQ(source.Length(), 0);
}

TEST(KavPackageTest, AnyChunkingGivesTheSameBodies) {
    KavPackage p;
    std::mt19937 rng(7);
    std::vector<Bytes> bodies;
    Bytes stream;
    for (int i = 0; i < 300; ++i) {
        // Sizes run from 0 to 39, so a frame is at most 41 bytes.
        Bytes body(rng() % 40);
        for (auto& b : body) b = static_cast<uint8_t>(rng());
        ByteArray tmp;
        p.Pack(body, tmp, [&](const Bytes& f) { stream.insert(stream.end(), f.begin(), f.end()); });
        bodies.push_back(body);
    }
    for (int mode = 0; mode < 3; ++mode) {
        ByteArray source;
        std::vector<Bytes> got;
        size_t at = 0;
        while (at < stream.size()) {
            // One byte at a time, then 1 to 17, then 1 to 500, where a chunk can hold a dozen
            // whole frames. Adding 1 keeps the loop moving.
            size_t n = mode == 0 ? 1 : mode == 1 ? 1 + rng() % 17 : 1 + rng() % 500;
            n = std::min(n, stream.size() - at);
            source.Write(Bytes(stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + n)));
            at += n;
            p.Unpack(source, [&](const Bytes& b) { got.push_back(b); });
        }
        EXPECT_EQ(got, bodies) << "mode " << mode;
        EXPECT_EQ(source.Length(), 0);
    }
}

TEST(KavPackageTest, MalformedLengthsAreProtocolErrorsAndLoseNothing) {
    KavPackage p;
    // A length with its top bit set is out of range; 80 00 is 32768, one past the limit.
    for (Bytes prefix : {Bytes{0x80, 0x00}, Bytes{0xFF, 0xFF}, Bytes{0x90, 0x01, 5}}) {
        ByteArray source;
        source.Write(Bytes{0, 1, 0x11});  // one good frame first
        source.Write(prefix);
        std::vector<Bytes> got;
        EXPECT_THROW(p.Unpack(source, [&](const Bytes& b) { got.push_back(b); }), ProtocolError);
        EXPECT_EQ(got, (std::vector<Bytes>{{0x11}}));
        // The bad length is not consumed, while the good frame before it was delivered and
        // removed.
        EXPECT_EQ(Rest(source), prefix);
    }
    ByteArray source;
    EXPECT_THROW(p.Pack(Bytes(32768), source, [](const Bytes&) {}), Tavrel::Error);
    Bytes got;
    // The largest body: 32767 is 7F FF, and two length bytes make 32769.
    p.Pack(Bytes(32767, 1), source, [&](const Bytes& f) { got = f; });
    EXPECT_EQ(got.size(), 32769u);
    EXPECT_EQ(got[0], 0x7F);
    EXPECT_EQ(got[1], 0xFF);
}

TEST(KavPackageTest, CommandFrameGolden) {
    KavPackage p;
    ByteArray source;
    Bytes got;
    p.Pack2(7, Bytes{0xAB}, source, [&](const Bytes& f) { got = f; });
    // 00 00 00 11 is 17: the 16 header bytes, the length field among them, plus one of payload.
    // Then come 00 64 (100), the id 00 07 and eight bytes of user id.
    EXPECT_EQ(got, (Bytes{0, 0, 0, 0x11, 0, 0x64, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0xAB}));

    p.Pack2(-2, std::nullopt, source, [&](const Bytes& f) { got = f; });
    EXPECT_EQ(got, (Bytes{0, 0, 0, 0x10, 0, 0x64, 0xFF, 0xFE, 0, 0, 0, 0, 0, 0, 0, 0}));

    KavPackage::userId = 0x0102030405060708LL;
    // An empty payload gives length 16, just as nullopt does above.
    p.Pack2(1, Bytes{}, source, [&](const Bytes& f) { got = f; });
    KavPackage::userId = 0;
    EXPECT_EQ(got, (Bytes{0, 0, 0, 0x10, 0, 0x64, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(KavPackageTest, AFailedCommandPackLeavesTheQueueAsItWas) {
    KavPackage p;
    struct Case {
        int32_t headerSize;
        Bytes before;  // what the queue holds already
    } cases[] = {{17, {}}, {33, {}}, {40, {1, 2, 3}}, {1000, {9}}};
    // The header built stays 16 bytes whatever HEADER_SIZE says. With 17 the length claims 18 for
    // 17 bytes built, so Pack2 throws, never calls the handler and keeps earlier queue contents.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headerSize);
        KavPackage::HEADER_SIZE = c.headerSize;
        ByteArray source;
        source.Write(c.before);
        int calls = 0;
        EXPECT_THROW(p.Pack2(7, Bytes{0xAB}, source, [&](const Bytes&) { ++calls; }), Tavrel::Error);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(source.Read(source.Length()), c.before);
    }
    KavPackage::HEADER_SIZE = 16;
}

TEST(KavPackageTest, CommandFrameUnpack) {
    KavPackage p;
    ByteArray source;
    std::vector<std::pair<int16_t, std::optional<Bytes>>> got;
    auto collect = [&](int16_t id, const std::optional<Bytes>& payload) { got.emplace_back(id, payload); };

    Bytes frame16{0, 0, 0, 0x10, 0, 0x64, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0};
    source.Write(frame16);
    p.Unpack2(source, collect);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, 7);
    // A frame of header alone reads back as no payload, so an empty one cannot be told from a
    // missing one.
    EXPECT_FALSE(got[0].second.has_value());

    got.clear();
    source.Write(Bytes(frame16.begin(), frame16.begin() + 15));
    p.Unpack2(source, collect);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(source.Length(), 15);
    source.Clear();

    // Two frames, the second split: payload AB CD then 99.
    Bytes a;
    p.Pack2(3, Bytes{0xAB, 0xCD}, source, [&](const Bytes& f) { a = f; });
    Bytes b;
    p.Pack2(-4, Bytes{0x99}, source, [&](const Bytes& f) { b = f; });
    source.Write(a);
    // The second frame is 17 bytes; ten of them end inside the user id.
    source.Write(Bytes(b.begin(), b.begin() + 10));
    p.Unpack2(source, collect);
    source.Write(Bytes(b.begin() + 10, b.end()));
    p.Unpack2(source, collect);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (std::pair<int16_t, std::optional<Bytes>>{3, Bytes{0xAB, 0xCD}}));
    EXPECT_EQ(got[1], (std::pair<int16_t, std::optional<Bytes>>{-4, Bytes{0x99}}));
}

TEST(KavPackageTest, CommandFrameShorterThanItsHeader) {
    KavPackage p;
    for (int32_t total : {0, 4, 15, -1}) {
        ByteArray source;
        Bytes frame{static_cast<uint8_t>(total >> 24), static_cast<uint8_t>(total >> 16),
                    static_cast<uint8_t>(total >> 8), static_cast<uint8_t>(total)};
        // Twenty bytes are more than a header needs, so the error comes from the length value and
        // not from missing data.
        frame.resize(20, 0);
        source.Write(frame);
        EXPECT_THROW(p.Unpack2(source, [](int16_t, const std::optional<Bytes>&) {}), ProtocolError) << total;
        EXPECT_EQ(source.Length(), 20) << total;
    }
}
