/*
 * Checks the byte containers of the network layer, from the ring and the growable queue up to the
 * typed reader and writer, along with byte-order conversion and the assertion helpers. The
 * containers share one rule that the tests return to often: a refused operation throws and leaves
 * positions and contents as they were. Messages are compared through ErrorOf where the text
 * matters, and exception types are checked elsewhere. A ByteBuffer is either a writer or a reader,
 * depending on how it was constructed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>

#include "net/AssertThat.h"
#include "net/ByteArray.h"
#include "net/ByteBuffer.h"
#include "net/CircularBuffer.h"
#include "net/Converter.h"
#include "net/LuaByteBuffer.h"
#include "platform/engine/PlatformLog.h"
#include "support/ErrorText.h"

using namespace Pelorin;
using Tavrel::AssertThat;
using Tavrel::CircularBuffer;
using Tavrel::State;

namespace {
// Values wrap at 256, so Seq(300) runs from 0 to 255 and then from 0 to 43, and Seq(10, 1) is 1 to
// 10.
Bytes Seq(int n, int from = 0) {
    Bytes b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>(from + i);
    return b;
}
}  // namespace

TEST(CircularBufferTest, CountsByState) {
    // (read position, write position) -> state, readable, writable, in a ring of 10.
    struct Case {
        int r, w;
        State state;
        int canRead, canWrite;
    };
    // One slot stays free so that equal positions can mean empty, which leaves 9 usable slots in a
    // ring of 10. Readable is (w - r + 10) % 10 and writable is 9 minus that: for read 7 and write
    // 2 this gives 5 and 4.
    const Case cases[] = {
        {0, 0, State::WriteEqualRead, 0, 9}, {2, 7, State::WriteAhead, 5, 4}, {7, 2, State::ReadAhead, 5, 4},
        {5, 4, State::ReadAhead, 9, 0},      {0, 9, State::WriteAhead, 9, 0}, {9, 9, State::WriteEqualRead, 0, 9},
    };
    for (const auto& c : cases) {
        CircularBuffer<uint8_t> ring(10);
        // Walk the positions into place through the public moves.
        ring.MoveWritePosition(c.r);
        // Reading cannot pass the written data, so the write position has to move to r first. For
        // (7, 2) both positions reach 7, then the write position moves 5 more and wraps to 2.
        ring.MoveReadPosition(c.r);
        ring.MoveWritePosition((c.w - c.r + 10) % 10);
        ASSERT_EQ(ring.ReadPosition(), c.r);
        ASSERT_EQ(ring.WritePosition(), c.w);
        EXPECT_EQ(ring.EState(), c.state) << c.r << "," << c.w;
        EXPECT_EQ(ring.HowManyCanRead(), c.canRead) << c.r << "," << c.w;
        EXPECT_EQ(ring.HowManyCanWrite(), c.canWrite) << c.r << "," << c.w;
    }
}

TEST(CircularBufferTest, ThousandSlotQueueHolds999) {
    CircularBuffer<Bytes> ring(1000);
    EXPECT_EQ(ring.HowManyCanWrite(), 999);
    EXPECT_EQ(ring.HowManyCanRead(), 0);
    for (int i = 0; i < 999; ++i) {
        // Fills the slot directly through Array and then makes it readable by moving the write
        // position. The order matters to any reader, as a slot counts as data once the position
        // has passed it.
        ring.Array()[static_cast<size_t>(ring.WritePosition())] = Bytes{static_cast<uint8_t>(i % 256)};
        ring.MoveWritePosition(1);
    }
    EXPECT_EQ(ring.HowManyCanWrite(), 0);
    EXPECT_EQ(ring.HowManyCanRead(), 999);
    // The refused move must not change the counts; wrapping onto the read position would make a
    // full ring look empty.
    EXPECT_EQ(ErrorOf([&] { ring.MoveWritePosition(1); }), "Write length large than space");
    EXPECT_EQ(ring.HowManyCanRead(), 999);
    auto all = ring.Read(999);
    ASSERT_EQ(all.size(), 999u);
    EXPECT_EQ(all[998], Bytes{static_cast<uint8_t>(998 % 256)});
}

TEST(CircularBufferTest, FullSizeWriteAndOverflow) {
    CircularBuffer<uint8_t> ring(65536);
    Bytes data = Seq(65535);
    ring.Write(data);
    EXPECT_EQ(ring.Read(65535), data);

    CircularBuffer<uint8_t> other(65536);
    // One byte more than the ring can hold is refused as a whole, so the write position is still 0
    // and no partial data is visible.
    EXPECT_EQ(ErrorOf([&] { other.Write(Seq(65536)); }), "Can not write so many data to array");
    EXPECT_EQ(other.WritePosition(), 0);
    EXPECT_EQ(ErrorOf([&] { other.Read(1); }), "Can not read so many data from array");
    EXPECT_EQ(ErrorOf([&] { other.MoveReadPosition(1); }), "Read length large than data's length");
}

TEST(CircularBufferTest, WriteWrapsAtTheEnd) {
    CircularBuffer<uint8_t> ring(65536);
    // Moves both positions near the end without writing any data, leaving an empty ring whose next
    // write has to wrap.
    ring.MoveWritePosition(65530);
    ring.MoveReadPosition(65530);
    ASSERT_EQ(ring.EState(), State::WriteEqualRead);
    ring.Write(Seq(10, 1));
    // Six bytes fit at 65530..65535 and the other four go to 0..3, so the write position ends at
    // 4, behind the read position.
    EXPECT_EQ(ring.Array()[65530], 1);
    EXPECT_EQ(ring.Array()[65535], 6);
    EXPECT_EQ(ring.Array()[0], 7);
    EXPECT_EQ(ring.Array()[3], 10);
    EXPECT_EQ(ring.EState(), State::ReadAhead);
    EXPECT_EQ(ring.Read(10), Seq(10, 1));
    EXPECT_EQ(ring.EState(), State::WriteEqualRead);
}

TEST(CircularBufferTest, ReadAheadReadsOnlyWhatIsAsked) {
    // A short read in ReadAhead state that does not reach the array's end.
    CircularBuffer<uint8_t> ring(16);
    ring.MoveWritePosition(10);
    ring.MoveReadPosition(10);
    ring.Write(Seq(8, 1));  // 6 at 10..15, 2 at 0..1
    EXPECT_EQ(ring.Read(3), Seq(3, 1));
    // This read crosses the end: values 4 to 6 come from slots 13..15 and values 7 and 8 from
    // slots 0..1.
    EXPECT_EQ(ring.Read(5), Seq(5, 4));
}

TEST(CircularBufferTest, BadCountsAndDisposal) {
    CircularBuffer<uint8_t> ring(8);
    ring.Write(Seq(3));
    // Negative counts are refused before any position moves, so the three bytes stay readable.
    EXPECT_THROW(ring.MoveReadPosition(-5), Tavrel::ArgumentOutOfRangeError);
    EXPECT_THROW(ring.MoveWritePosition(-1), Tavrel::ArgumentOutOfRangeError);
    EXPECT_THROW(ring.Read(-1), Tavrel::ArgumentOutOfRangeError);
    EXPECT_EQ(ring.HowManyCanRead(), 3);
    EXPECT_THROW(CircularBuffer<uint8_t>(0), Tavrel::ArgumentOutOfRangeError);
    ring.Dispose();
    EXPECT_THROW(ring.Read(1), Tavrel::ObjectDisposedError);
    EXPECT_THROW(ring.Write(Seq(1)), Tavrel::ObjectDisposedError);
}

TEST(ByteArrayTest, ReadWriteInsertClear) {
    ByteArray a;
    a.Write(Bytes{1, 2});
    // A read that asks for too much takes nothing, so both bytes are still there.
    EXPECT_EQ(ErrorOf([&] { a.Read(3); }), "length error: don't have so many bytes to read");
    EXPECT_EQ(a.Length(), 2);
    a.Write(Bytes{3, 4, 5});
    EXPECT_EQ(a.Read(2), (Bytes{1, 2}));
    // Insert positions count from the first unread byte. With 3, 4, 5 left, inserting at 0 gives
    // 9, 8, 3, 4, 5, and inserting 7 at 3 puts it before the 4.
    a.Insert(0, Bytes{9, 8});
    a.Insert(3, Bytes{7});
    EXPECT_EQ(a.Read(a.Length()), (Bytes{9, 8, 3, 7, 4, 5}));
    // The array is empty by now, so position 1 lies past its end.
    EXPECT_THROW(a.Insert(1, Bytes{1}), Tavrel::ArgumentOutOfRangeError);
    EXPECT_THROW(a.Read(-1), Tavrel::ArgumentOutOfRangeError);
    a.Write(Bytes{1});
    a.Clear();
    EXPECT_EQ(a.Length(), 0);
}

TEST(ByteArrayTest, LongRunOfSmallReadsKeepsOrder) {
    ByteArray a;
    Bytes all = Seq(20000);
    a.Write(all);
    Bytes back;
    while (a.Length() > 0) {
        auto part = a.Read(std::min(3, a.Length()));
        // The byte is dropped from part as well as put back, so it is counted once when it is read
        // again. With data still left the read returned a full three bytes, so each round keeps at
        // least two and the loop ends. The first round reads 0, 1, 2, puts 2 back and keeps 0, 1.
        if (back.size() % 7 == 0 && a.Length() >= 1) {  // put a byte back now and then
            a.Insert(0, Bytes{part.back()});
            part.pop_back();
        }
        back.insert(back.end(), part.begin(), part.end());
    }
    EXPECT_EQ(back, all);
}

TEST(ByteBufferTest, GoldenBytesBothWays) {
    struct Case {
        const char* name;
        void (*write)(ByteBuffer&);
        Bytes bytes;
        bool (*readBack)(ByteBuffer&);
    };
    // Integers and length prefixes are little-endian, while float and double are big-endian.
    // Strings carry a two-byte count of bytes, not characters, so the single UTF-8 character has a
    // count of 3. Byte arrays carry a four-byte count.
    const Case cases[] = {
        {"int 1", [](ByteBuffer& b) { b.WriteInt(1); }, {1, 0, 0, 0}, [](ByteBuffer& b) { return b.ReadInt() == 1; }},
        {"int -2", [](ByteBuffer& b) { b.WriteInt(-2); }, {0xFE, 0xFF, 0xFF, 0xFF},
         [](ByteBuffer& b) { return b.ReadInt() == -2; }},
        {"byte", [](ByteBuffer& b) { b.WriteByte(0xAB); }, {0xAB}, [](ByteBuffer& b) { return b.ReadByte() == 0xAB; }},
        {"short -1 reads unsigned", [](ByteBuffer& b) { b.WriteShort(-1); }, {0xFF, 0xFF},
         [](ByteBuffer& b) { return b.ReadShort() == 65535; }},
        {"short 258", [](ByteBuffer& b) { b.WriteShort(258); }, {0x02, 0x01},
         [](ByteBuffer& b) { return b.ReadShort() == 258; }},
        {"long", [](ByteBuffer& b) { b.WriteLong(0x0102030405060708LL); }, {8, 7, 6, 5, 4, 3, 2, 1},
         [](ByteBuffer& b) { return b.ReadLong() == 0x0102030405060708LL; }},
        {"float 1.0 big-endian", [](ByteBuffer& b) { b.WriteFloat(1.0f); }, {0x3F, 0x80, 0, 0},
         [](ByteBuffer& b) { return b.ReadFloat() == 1.0f; }},
        {"double 1.0 big-endian", [](ByteBuffer& b) { b.WriteDouble(1.0); }, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0},
         [](ByteBuffer& b) { return b.ReadDouble() == 1.0; }},
        {"string abc", [](ByteBuffer& b) { b.WriteString("abc"); }, {3, 0, 'a', 'b', 'c'},
         [](ByteBuffer& b) { return b.ReadString() == "abc"; }},
        {"string utf-8", [](ByteBuffer& b) { b.WriteString("\xE4\xBD\xA0"); }, {3, 0, 0xE4, 0xBD, 0xA0},
         [](ByteBuffer& b) { return b.ReadString() == "\xE4\xBD\xA0"; }},
        {"bytes", [](ByteBuffer& b) { b.WriteBytes(Bytes{9, 8}); }, {2, 0, 0, 0, 9, 8},
         [](ByteBuffer& b) { return b.ReadBytes() == Bytes{9, 8}; }},
        {"buffer writes its whole array", [](ByteBuffer& b) { b.WriteBuffer(LuaByteBuffer(Bytes{5, 6, 7}, 2)); },
         {3, 0, 0, 0, 5, 6, 7},
         [](ByteBuffer& b) {
             // The written object had Length 2 over three bytes. The whole array is sent, and the
             // reader gets a Length that matches the data received.
             auto v = b.ReadBuffer();
             return v.Length == 3 && v.buffer == Bytes{5, 6, 7};
         }},
    };
    Engine::LogCapture log;
    for (const auto& c : cases) {
        ByteBuffer w;
        c.write(w);
        EXPECT_EQ(w.ToBytes(), c.bytes) << c.name;
        ByteBuffer r(c.bytes);
        EXPECT_TRUE(c.readBack(r)) << c.name;
        // A further read must fail, which proves that the value used up exactly its own bytes.
        EXPECT_THROW(r.ReadByte(), EndOfStreamError) << c.name;
    }
}

TEST(ByteBufferTest, WriteStringLogsTheLengthNotTheText) {
    Engine::LogCapture log;
    ByteBuffer b;
    b.WriteString("secret-token");
    // The text has 12 bytes, and that number is what appears in the log.
    EXPECT_TRUE(log.Contains("+++++++++++12"));
    EXPECT_FALSE(log.Contains("secret-token"));
    // The two-byte prefix can hold at most 65535, so a longer string is refused rather than sent
    // with a truncated count.
    EXPECT_THROW(b.WriteString(std::string(65536, 'x')), Tavrel::ArgumentOutOfRangeError);
}

TEST(ByteBufferTest, HostileCountsFailAndKeepThePosition) {
    struct Case {
        const char* name;
        Bytes data;
        bool readString;
    };
    // Counts are little-endian. The huge one is 0x7FFFFFFF, the largest int, so adding it to the
    // current position would overflow; the check has to compare it with the bytes that remain. The
    // last case does not even have the four bytes of its count.
    const Case cases[] = {
        {"bytes count beyond data", {10, 0, 0, 0, 1, 2}, false},
        {"bytes count negative", {0xFF, 0xFF, 0xFF, 0xFF, 1}, false},
        {"bytes count huge", {0xFF, 0xFF, 0xFF, 0x7F}, false},
        {"string count beyond data", {5, 0, 'a'}, true},
        {"count cut short", {1}, false},
    };
    for (const auto& c : cases) {
        ByteBuffer r(c.data);
        if (c.readString) EXPECT_THROW(r.ReadString(), ProtocolError) << c.name;
        else EXPECT_THROW(r.ReadBytes(), ProtocolError) << c.name;
        EXPECT_EQ(r.ReadByte(), c.data[0]) << c.name;  // nothing consumed by the failed read
    }
}

TEST(ByteBufferTest, RolesAndClose) {
    // A buffer built without data is a writer and one built from bytes is a reader; using the
    // other role throws.
    ByteBuffer w;
    EXPECT_THROW(w.ReadInt(), Tavrel::Error);
    ByteBuffer r(Bytes{1, 2, 3, 4});
    EXPECT_THROW(r.WriteInt(1), Tavrel::Error);
    // Shorts accept -1, written as FF FF, but 65536 has no two-byte form.
    EXPECT_THROW(w.WriteShort(65536), Tavrel::ArgumentOutOfRangeError);
    w.WriteInt(7);
    LuaByteBuffer view(w);
    EXPECT_EQ(view.Length, 4);
    w.Close();
    EXPECT_THROW(w.WriteInt(1), Tavrel::Error);
    EXPECT_THROW(w.ToBytes(), Tavrel::Error);
    // A second Close must be harmless, as an exception here would fail the test.
    w.Close();
}

TEST(LuaByteBufferTest, Constructors) {
    const uint8_t raw[] = {1, 2, 3};
    LuaByteBuffer a(raw, 3);
    EXPECT_EQ(a.buffer, (Bytes{1, 2, 3}));
    EXPECT_EQ(LuaByteBuffer(Bytes{4, 5}).Length, 2);
    // Length may be smaller than the array, as with b below, but not larger.
    EXPECT_THROW(LuaByteBuffer(Bytes{4, 5}, 3), Tavrel::ArgumentOutOfRangeError);
    // The scripts may replace the buffer: what is written is the buffer as it is, never cut to
    // Length nor refused for it.
    LuaByteBuffer b(Bytes{1, 2}, 1);
    for (const Bytes& replaced : {Bytes{7}, Bytes{7, 8, 9, 10}, Bytes{}}) {
        b.buffer = replaced;
        ByteBuffer w;
        w.WriteBuffer(b);
        // The sizes are 1, 4 and 0, so the count fits in the first prefix byte and the other three
        // are zero.
        Bytes expected{static_cast<uint8_t>(replaced.size()), 0, 0, 0};
        expected.insert(expected.end(), replaced.begin(), replaced.end());
        EXPECT_EQ(w.ToBytes(), expected);
    }
}

TEST(ConverterTest, ByteOrders) {
    // The expected values hold on a little-endian machine, where the big-endian calls swap the
    // bytes and the little-endian ones change nothing: 1 becomes 0x01000000, which is 16777216.
    EXPECT_EQ(Converter::GetBigEndian(int32_t{1}), 16777216);
    EXPECT_EQ(Converter::GetLittleEndian(int32_t{1}), 1);
    EXPECT_EQ(Converter::GetBigEndian(uint16_t{0x0102}), 0x0201);
    EXPECT_EQ(Converter::GetLittleEndian(uint16_t{0x0102}), 0x0102);
    EXPECT_EQ(Converter::GetBigEndian(uint32_t{0x01020304}), 0x04030201u);
    EXPECT_EQ(Converter::GetLittleEndian(uint32_t{0x01020304}), 0x01020304u);
    EXPECT_EQ(Converter::GetBigEndian(int64_t{1}), int64_t{1} << 56);
    float f = Converter::GetBigEndian(1.0f);
    uint32_t bits;
    // The swapped float is no meaningful number, so its bits are compared instead. 1.0f is 3F 80
    // 00 00, and reversed it reads 0x0000803F. The double below works the same way: 3F F0 followed
    // by zeros becomes 0xF03F.
    std::memcpy(&bits, &f, 4);
    EXPECT_EQ(bits, 0x803Fu);
    double d = Converter::GetBigEndian(1.0);
    uint64_t dbits;
    std::memcpy(&dbits, &d, 8);
    EXPECT_EQ(dbits, 0xF03Fu);
    EXPECT_EQ(Converter::GetLittleEndian(2.5), 2.5);
}

TEST(AssertThatTest, MessagesAndNotes) {
    int x = 0, y = 0;
    std::string empty, text = "a";
    struct Case {
        std::function<void()> call;
        std::string message;  // empty: passes
    };
    // AreEqual and AreNotEqual compare the pointers: x and y are both 0 yet count as different. A
    // note is added in brackets after the message. A null note is an error of its own, even when
    // the condition holds.
    const Case cases[] = {
        {[] { AssertThat::IsTrue(false); }, "args is false"},
        {[] { AssertThat::IsTrue(true); }, ""},
        {[] { AssertThat::IsFalse(true); }, "args is true"},
        {[] { AssertThat::IsFalse(true, "Already Connected"); }, "args is true[Already Connected]"},
        {[&] { AssertThat::AreEqual(&x, &y); }, "they are not equal"},
        {[&] { AssertThat::AreEqual(&x, &x); }, ""},
        {[&] { AssertThat::AreNotEqual(&x, &x, "n"); }, "they are equal[n]"},
        {[] { AssertThat::IsNotNull(nullptr); }, "args is null"},
        {[] { AssertThat::IsNotNull(nullptr, "iep is null"); }, "args is null[iep is null]"},
        {[&] { AssertThat::IsNull(&x); }, "args is not null"},
        {[&] { AssertThat::IsNotNullOrEmpty(&empty); }, "string is null or empty"},
        {[] { AssertThat::IsNotNullOrEmpty(static_cast<const std::string*>(nullptr)); }, "string is null or empty"},
        {[&] { AssertThat::IsNotNullOrEmpty(&text); }, ""},
        {[&] { AssertThat::IsNullOrEmpty(&text); }, "args is not null or empty"},
        {[] { AssertThat::Fail("boom"); }, "boom"},
        {[] { AssertThat::IsTrue(true, nullptr); }, "info is null"},
    };
    // ErrorOf returns "<no error>" when the call passes, which is what an empty message in the
    // table stands for.
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.call), c.message.empty() ? "<no error>" : c.message);
    EXPECT_THROW(AssertThat::IsNotNull(nullptr), Tavrel::ArgumentNullError);
    EXPECT_THROW(AssertThat::IsTrue(true, nullptr), Tavrel::ArgumentNullError);
}
