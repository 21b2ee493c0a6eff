// The binary form: record layout, the shared dictionary and its trims, every value type, the
// filer's switching, and records that lie about their sizes.
#include "../VelaBase/HeapPeak.h"

#include "VelaFormat/Filer.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

#include <unistd.h>

namespace {

const std::string kSignature = "velabinary\r\n";

// Records built by hand, as a foreign or damaged writer would lay them out.
struct TRecords {
    std::string Bytes = kSignature;
    TRecords& Raw(uint16_t kind, uint16_t items, uint32_t size, const std::string& body)
    {
        char h[8];
        std::memcpy(h, &kind, 2);
        std::memcpy(h + 2, &items, 2);
        std::memcpy(h + 4, &size, 4);
        Bytes.append(h, 8).append(body);
        return *this;
    }
    TRecords& Add(uint16_t kind, uint16_t items, const std::string& body)
    {
        return Raw(kind, items, uint32_t(8 + body.size()), body);
    }
};

std::string Text(const std::string& s) { return std::string(1, '\x01') + char(s.size()) + s; }
std::string Ref(uint8_t n) { return std::string(1, '\x05') + char(n); }
std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// Bytes that come as from a pipe: a few at a time, from a stream that cannot tell its size, so
// that every record crosses the filer's buffer.
class TTrickleStream : public TStream {
public:
    TTrickleStream(std::string bytes, int64_t step) : FBytes(std::move(bytes)), FStep(step) {}
    int64_t Read(void* buffer, int64_t count) override
    {
        const int64_t n = std::min({count, FStep, int64_t(FBytes.size()) - FPos});
        std::memcpy(buffer, FBytes.data() + FPos, size_t(n));
        FPos += n;
        return n;
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t, TSeekOrigin) override { return -1; }

private:
    std::string FBytes;
    int64_t FStep, FPos = 0;
};

// A filer that reads bytes as the panel reads a document's body: statements after the header,
// from memory or trickling in.
struct TReader {
    std::unique_ptr<TStream> Stream;
    TVelaFiler Filer;
    explicit TReader(std::string bytes, bool trickle = false)
        : Stream(trickle ? std::unique_ptr<TStream>(new TTrickleStream(std::move(bytes), 7))
                         : std::unique_ptr<TStream>(new TMemoryStream(std::move(bytes)))),
          Filer(Stream.get())
    {
    }
};

// Writes with a binary filer and answers the bytes after the signature.
template <class Write>
std::string WriteBinary(Write&& write)
{
    TMemoryStream s;
    TVelaFiler f(&s);
    f.SetBinary(true);
    write(f);
    f.Flush();
    EXPECT_EQ(s.Data().substr(0, kSignature.size()), kSignature);
    return s.Data().substr(kSignature.size());
}

}  // namespace

TEST(BinaryData, NamesAreSharedThroughTheDictionary)
{
    const std::string bytes = WriteBinary([](TVelaFiler& f) {
        f.BeginObject("Box1", "TVelaBox");
        f.WriteEnd();
        f.BeginObject("", "TVelaBox");
        f.WriteEnd();
        f.BeginProperty("tvelabox");
    });
    // First names as text (entries 1 and 2); the second box's empty name is entry 0 and its class
    // a one-byte reference (flags 5, then the number); a name differing in case only is new text.
    const std::string want = std::string("\x04\x00\x02\x00\x18\x00\x00\x00", 8) + Text("Box1") + Text("TVelaBox") +
                             std::string("\x07\x00\x00\x00\x08\x00\x00\x00", 8) +
                             std::string("\x04\x00\x02\x00\x0C\x00\x00\x00", 8) + Ref(0) + Ref(2) +
                             std::string("\x07\x00\x00\x00\x08\x00\x00\x00", 8) +
                             std::string("\x06\x00\x01\x00\x12\x00\x00\x00", 8) + Text("tvelabox");
    EXPECT_EQ(bytes, want);
}

TEST(BinaryData, ValuesComeBackAsTheyWere)
{
    std::vector<uint8_t> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    const struct {
        const char* name;
        TVariant value;
        TVelaValueForm form;
        uint32_t code;  // the type code written
    } cases[] = {
        {"Int", TVariant(int32_t(-40000)), vfSimple, 3},
        {"Min", TVariant(int32_t(INT32_MIN)), vfSimple, 3},
        {"Unsigned", TVariant(uint32_t(3000000000u)), vfSimple, 19},  // not read back as negative
        {"Max", TVariant(uint32_t(UINT32_MAX)), vfSimple, 19},
        {"On", TVariant(true), vfSimple, 11},
        {"Off", TVariant(false), vfSimple, 11},
        {"Tenth", TVariant(0.1), vfSimple, 5},
        {"Long", TVariant(0.12345678901234567), vfSimple, 5},  // beyond the text form's 15 digits
        {"Huge", TVariant(-1e300), vfSimple, 5},
        {"Str", TVariant("a = 'b'"), vfSimple, 256},
        {"Lines", TVariant("two\r\nlines"), vfSimple, 256},  // the text form cannot carry these
        {"Ansi", TVariant("Caf\xC3\xA9 \xE2\x82\xAC"), vfSimple, 256},
        {"Empty", TVariant(), vfSimple, 0},
        {"Set", TVariant("fsBold,fsItalic"), vfSet, 256},
        {"List", TVariant(std::vector<std::string>{"a", "", "b\nc", "\xC3\xBC"}), vfStrList, 512},
        {"NoList", TVariant(), vfStrList, 512},
        {"Data", TVariant(bytes), vfData, 513},
        {"NoData", TVariant(), vfData, 513},
    };
    TMemoryStream s;
    {
        TVelaFiler f(&s);
        f.SetBinary(true);
        for (const auto& c : cases)
            f.WriteValue(c.name, c.value, c.form);
        f.SetBinary(false);
    }
    for (bool trickle : {false, true}) {
        TReader reader(s.Data(), trickle);
        TVelaFiler& r = reader.Filer;
        std::string signature;
        ASSERT_TRUE(r.ReadLine(signature));
        ASSERT_TRUE(r.Binary());
        TVelaBinaryData& data = *r.BinaryData();
        for (const auto& c : cases) {
            ASSERT_TRUE(data.Next()) << c.name;
            EXPECT_EQ(data.Kind(), rkValue);
            EXPECT_EQ(data.GetString(0), c.name);
            TVariant v;
            EXPECT_EQ(data.ReadValue(v), int(c.code)) << c.name;
            TVariant want = c.value;
            if (c.form == vfSet)
                want = TVariant("[" + c.value.AsString() + "]");
            EXPECT_TRUE(v == want) << c.name << " trickling " << trickle << ": " << (v.IsArray() ? "array" : v.AsString());
        }
        EXPECT_FALSE(data.Next());  // the end-of-data record
        EXPECT_FALSE(r.Binary());   // and the filer reads text again
        TVelaStatement st;
        EXPECT_FALSE(r.ReadStatement(st));
    }
}

TEST(BinaryData, OnePropertyStatementInAndOut)
{
    // A saved value (as the history keeps one): a statement into bytes and back, in either form.
    for (bool binary : {false, true}) {
        TMemoryStream s;
        {
            TVelaFiler f(&s);
            f.SetBinary(binary);
            f.BeginProperty("Font");
            f.WriteValue("Size", TVariant(12.5));
            f.WriteEnd();
            f.SetBinary(false);
        }
        s.SetPosition(0);
        TVelaFiler r(&s);
        TVelaStatement st;
        ASSERT_TRUE(r.ReadStatement(st));
        EXPECT_EQ(st.Kind, skProperty);
        EXPECT_EQ(st.Name, "Font");
        ASSERT_TRUE(r.ReadStatement(st));
        EXPECT_EQ(st.Kind, skValue);
        EXPECT_EQ(st.Name, "Size");
        EXPECT_EQ(r.ReadValue(st).Value.AsDouble(), 12.5);
        ASSERT_TRUE(r.ReadStatement(st));
        EXPECT_EQ(st.Kind, skEnd);
        EXPECT_FALSE(r.ReadStatement(st));
        EXPECT_FALSE(r.Binary());
    }
}

TEST(BinaryData, NamesFromOneBufferAreTakenByWhatItHoldsAtEachWrite)
{
    // The writer knows names by the places they come from; a buffer that holds another text at
    // the next write, of the same length or with characters beyond ASCII whose ANSI bytes equal
    // an earlier text's, still writes the text it holds.
    const char* const texts[] = {"Left", "Lift", "Left", "Caf\xC3\xA9", "Caf\xC3\x83\xC2\xA9", "Caf\xC3\xA9",
                                 "A name longer than sixteen bytes", "A name longer than sixteen bytez",
                                 "A name longer than sixteen bytes", "\xC3\xA9", "\xC3\x83\xC2\xA9", "\xC3\xA9"};
    TMemoryStream s;
    {
        TVelaFiler f(&s);
        f.SetBinary(true);
        std::string buffer;
        buffer.reserve(64);
        for (const char* t : texts) {
            buffer.assign(t);
            f.WriteValue(buffer, TVariant(buffer));
            f.BeginObject(buffer, buffer);
            f.WriteEnd();
        }
        f.SetBinary(false);
    }
    s.SetPosition(0);
    TVelaFiler r(&s);
    TVelaStatement st;
    for (const char* t : texts) {
        ASSERT_TRUE(r.ReadStatement(st));
        EXPECT_EQ(st.Name, t);
        EXPECT_EQ(r.ReadValue(st).Value.AsString(), t);
        ASSERT_TRUE(r.ReadStatement(st));
        EXPECT_EQ(st.Kind, skObject);
        EXPECT_EQ(st.Name, t);
        EXPECT_EQ(st.ClassName, t);
        ASSERT_TRUE(r.ReadStatement(st));
        EXPECT_EQ(st.Kind, skEnd);
    }
    EXPECT_FALSE(r.ReadStatement(st));
}

TEST(BinaryData, TheWriterTrimsItsDictionaryAsTheReaderDoes)
{
    // More distinct strings than the dictionary holds: trims keep both sides' numbers equal.
    const int n = 150000;
    TMemoryStream s;
    {
        TVelaFiler f(&s);
        TVelaFiler::TWriteScope batch(f);
        f.SetBinary(true);
        for (int i = 0; i < n; ++i) {
            f.WriteValue(i % 3 ? "Name" : "Other", TVariant("value " + std::to_string(i % 100000)));
            if (i % 1000 == 0)
                f.BeginObject("Object" + std::to_string(i), i % 2000 ? "TA" : "TB");
        }
        f.SetBinary(false);
    }
    s.SetPosition(0);
    TVelaFiler r(&s);
    std::string line;
    ASSERT_TRUE(r.ReadLine(line));
    TVelaBinaryData& data = *r.BinaryData();
    int trims = 0;
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(data.Next());
        while (data.Kind() == rkTrim) {
            ++trims;
            ASSERT_TRUE(data.Next());
        }
        ASSERT_EQ(data.GetString(0), i % 3 ? "Name" : "Other") << i;
        TVariant v;
        data.ReadValue(v);
        ASSERT_EQ(v.AsString(), "value " + std::to_string(i % 100000)) << i;
        if (i % 1000 == 0) {
            ASSERT_TRUE(data.Next());
            while (data.Kind() == rkTrim) {
                ++trims;
                ASSERT_TRUE(data.Next());
            }
            ASSERT_EQ(data.GetString(0), "Object" + std::to_string(i));
            ASSERT_EQ(data.GetString(1), i % 2000 ? "TA" : "TB");
        }
    }
    EXPECT_GE(trims, 4);
}

TEST(BinaryData, TheFilerSwitchesAtTheSignatureAndBackAtTheEnd)
{
    // A writer switched on writes the signature before its first record, and the end-of-data
    // record when switched off; switched on and off without a record, it writes nothing.
    TMemoryStream none;
    {
        TVelaFiler f(&none);
        f.SetBinary(true);
        f.SetBinary(false);
    }
    EXPECT_EQ(none.Data(), "");

    // Text, a binary section, and text again after its end.
    TMemoryStream s;
    {
        TVelaFiler f(&s);
        f.WriteValue("Before", TVariant(1));
        f.SetBinary(true);
        f.WriteValue("Inside", TVariant(2));
        f.SetBinary(false);
        f.WriteValue("After", TVariant(3));
    }
    s.SetPosition(0);
    TVelaFiler r(&s);
    TVelaStatement st;
    std::vector<std::string> seen;
    while (r.ReadStatement(st)) {
        seen.push_back(std::string(st.Name) + (r.Binary() ? " binary" : " text"));
        r.ReadValue(st);
    }
    // The signature line switches the reader; the end-of-data record ends the binary statements
    // and the reader goes on in text.
    EXPECT_EQ(seen, (std::vector<std::string>{"Before text", "Inside binary"}));
    ASSERT_TRUE(r.ReadStatement(st));
    EXPECT_EQ(st.Name, "After");
    EXPECT_FALSE(r.Binary());
    EXPECT_EQ(s.Data().substr(0, 11), "Before = 1\r");
}

TEST(BinaryData, RecordsReadAsLinesAndLinesWriteAsRecords)
{
    TMemoryStream s;
    {
        TVelaFiler f(&s);
        f.SetBinary(true);
        f.WriteLine("document My plan");
        f.WriteLine("  object Box 1: TVelaBox");
        f.WriteValue("Hint", TVariant(std::vector<std::string>{"one", "two words"}), vfStrList);
        f.WriteValue("Points", TVariant(std::vector<uint8_t>{1, 2, 255}), vfData);
        f.WriteValue("Caption", TVariant(" padded"));
        f.WriteLine("property Brush");
        f.WriteLine("end");
        f.WriteLine("end");
        f.WriteLine("end");
        EXPECT_THROW(f.WriteLine("object NoClass"), EWriteError);
        EXPECT_THROW(f.WriteLine("Width = 5"), EWriteError);
        f.SetBinary(false);
    }
    s.SetPosition(0);
    TVelaFiler r(&s);
    std::vector<std::string> lines;
    std::string line;
    while (r.ReadLine(line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"velabinary", "document My plan", "object Box 1: TVelaBox", "Hint = (",
                                               "'one'", "'two words' )", "Points = {", "0102FF }",
                                               "Caption = ' padded'", "property Brush", "end", "end", "end"}));
    EXPECT_FALSE(r.Binary());

    // SkipIfBlock counts records in binary.
    s.SetPosition(0);
    TVelaFiler k(&s);
    ASSERT_TRUE(k.ReadLine(line));
    ASSERT_TRUE(k.ReadLine(line));
    ASSERT_TRUE(k.ReadLine(line));
    EXPECT_TRUE(k.SkipIfBlock(line));
    ASSERT_TRUE(k.ReadLine(line));
    EXPECT_EQ(line, "end");  // the document's
}

TEST(BinaryData, TheReaderToleratesWhatTheFormLeavesOpen)
{
    // A value without a type code is passed by; an unknown code reads as Empty; records of free
    // kinds and headers inside a block are passed by; strings may stay out of the dictionary.
    TRecords recs;
    recs.Add(5, 1, Text("NoCode") + "\x03\x00")
        .Add(5, 1, Text("Unknown") + U32(99) + "junk")
        .Add(4096, 1, Text("free"))
        .Add(1, 1, Text("inner"))
        .Add(5, 2, Text("S") + std::string("\x09\x03", 2) + "hid" + U32(256) + U32(1))
        .Add(5, 1, Ref(2) + U32(512))          // a list without a count: empty
        .Add(5, 1, Ref(2) + U32(256) + U32(7))  // a string item that is not there: ""
        .Add(8, 0, U32(1000000))                 // trims everything but entry 0
        .Add(5, 1, Text("Again") + U32(3) + U32(7));
    for (bool trickle : {false, true}) {
        TReader r(recs.Bytes, trickle);
        std::string line;
        ASSERT_TRUE(r.Filer.ReadLine(line));
        TVelaStatement st;
        std::vector<std::string> got;
        while (r.Filer.ReadStatement(st)) {
            if (st.Kind != skValue) {
                got.push_back("other");
                continue;
            }
            TVelaValue v = r.Filer.ReadValue(st);
            got.push_back(std::string(st.Name) + "=" + (v.Value.IsEmpty() ? "Empty" : v.Value.AsString()));
        }
        EXPECT_EQ(got, (std::vector<std::string>{"other", "Unknown=Empty", "other", "other", "S=hid", "Unknown=Empty",
                                                 "Unknown=", "other", "Again=7"}))
            << "trickling " << trickle;
    }
}

TEST(BinaryData, RecordsThatLieAboutTheirSizesAreReadErrors)
{
    const std::string doc = Text("D");
    const struct {
        const char* name;
        TRecords recs;
        size_t cut = 0;  // bytes taken off the end
    } cases[] = {
        {"size below the header", TRecords().Raw(5, 0, 7, "")},
        {"size past the end", TRecords().Raw(5, 1, 0x7FFFFFFF, Text("W"))},
        {"size past the end by one", TRecords().Raw(5, 1, 8 + 4, Text("W"))},
        {"more items than bytes", TRecords().Add(5, 40, Text("W"))},
        {"item past the record", TRecords().Raw(5, 2, 8 + 3, Text("W") + Text("X"))},
        {"size code 0", TRecords().Add(5, 1, std::string("\x00\x01W", 3))},
        {"text past the record", TRecords().Add(5, 1, std::string("\x01\x09W", 3))},
        {"reference past the dictionary", TRecords().Add(5, 1, Ref(1))},
        {"four-byte reference", TRecords().Add(5, 1, std::string("\x07\xFF\xFF\xFF\xFF", 5))},
        {"trim without its count", TRecords().Add(8, 0, "\x01")},
        {"header cut short", TRecords().Add(6, 1, Text("P")).Raw(7, 0, 8, ""), 3},
        {"item cut short", TRecords().Add(6, 1, Text("Pen")), 2},
        {"value shorter than its type", TRecords().Add(5, 1, Text("W") + U32(3) + "\x01\x02")},
        {"double cut short", TRecords().Add(5, 1, Text("W") + U32(5) + "1234567")},
        {"list count too big", TRecords().Add(5, 1, Text("W") + U32(512) + U32(0xFFFFFFFF))},
        {"list string past the end", TRecords().Add(5, 1, Text("W") + U32(512) + U32(1) + U32(100) + "ab")},
        {"64-bit integer", TRecords().Add(5, 1, Text("W") + U32(20) + std::string(8, '\0'))},
    };
    // From a stream that tells its size and from one that cannot, which meets the lies only as
    // the bytes run out.
    for (const auto& c : cases) {
        for (bool trickle : {false, true}) {
            std::string bytes = c.recs.Bytes;
            bytes.resize(bytes.size() - c.cut);
            TReader r(bytes, trickle);
            std::string line;
            ASSERT_TRUE(r.Filer.ReadLine(line));
            TVelaStatement st;
            try {
                while (r.Filer.ReadStatement(st))
                    if (st.Kind == skValue)
                        r.Filer.ReadValue(st);
                ADD_FAILURE() << c.name << " trickling " << trickle << ": read without an error";
            } catch (const EReadError& e) {
                EXPECT_EQ(std::string(e.what()).rfind("Stream read error", 0), 0u) << c.name << ": " << e.what();
            }
        }
    }
}

TEST(BinaryData, TheReadersDictionaryIsBoundedAsTheWritersIs)
{
    TRecords recs;
    for (int i = 1; i < 65536; ++i)
        recs.Add(5, 1, Text(std::to_string(i) + "n") + U32(0));
    TReader full(recs.Bytes);
    std::string line;
    ASSERT_TRUE(full.Filer.ReadLine(line));
    TVelaStatement st;
    int read = 0;
    while (full.Filer.ReadStatement(st))
        ++read;
    EXPECT_EQ(read, 65535);  // 65536 entries with the empty string: as many as a writer keeps

    recs.Add(5, 1, Text("one too many") + U32(0));
    TReader over(recs.Bytes);
    ASSERT_TRUE(over.Filer.ReadLine(line));
    EXPECT_THROW(
        while (over.Filer.ReadStatement(st)) {}, EReadError);
}

TEST(BinaryData, TheWriterRefusesARecordTooLargeForTheForm)
{
    // Nothing of a refused record is written, not even the signature that would precede it.
    TMemoryStream s;
    TVelaFiler f(&s);
    f.SetBinary(true);
    EXPECT_THROW(f.WriteValue("Text", TVariant(std::string(size_t(1073741824), 'x'))), EWriteError);
    EXPECT_EQ(s.Size(), 0);
    EXPECT_THROW(f.WriteValue("Big", TVariant(int64_t(1) << 40)), EWriteError);
    EXPECT_EQ(s.Size(), 0);
    // The dictionary took nothing from them: the next record's name is new text.
    f.WriteValue("Text", TVariant(1));
    EXPECT_EQ(s.Data().substr(kSignature.size() + 8, 6), Text("Text"));
}

namespace {

// The read end of a pipe that a thread fills with bytes.
class TPipe : public TStream {
public:
    explicit TPipe(std::string bytes)
    {
        int fds[2];
        if (pipe(fds) != 0)
            throw std::runtime_error("no pipe");
        FIn = std::make_unique<TFileStream>("/dev/fd/" + std::to_string(fds[0]), TFileMode::fmOpenRead);
        close(fds[0]);
        FWriter = std::thread([fd = fds[1], bytes = std::move(bytes)] {
            for (size_t at = 0; at < bytes.size();) {
                const ssize_t n = write(fd, bytes.data() + at, std::min<size_t>(bytes.size() - at, 1 << 16));
                if (n <= 0)
                    break;  // the reader has gone
                at += size_t(n);
            }
            close(fd);
        });
    }
    ~TPipe() override
    {
        FIn.reset();  // a writer still writing meets a closed pipe
        FWriter.join();
    }
    int64_t Read(void* buffer, int64_t count) override { return FIn->Read(buffer, count); }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override { return FIn->Seek(offset, origin); }

private:
    std::unique_ptr<TFileStream> FIn;
    std::thread FWriter;
};

}  // namespace

TEST(BinaryData, ALyingRecordThroughAPipeIsRefusedHoldingLittle)
{
    // A pipe cannot tell how much it holds, so a record's size cannot be checked against the rest:
    // a record that claims 4 GB is read as far as the bytes go and refused where they end, holding
    // what a value needs and no more, and nothing at all for a record that is passed by.
    struct sigaction ignore{}, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    constexpr uint32_t kClaim = 0xFFFFFFF0u;
    const struct {
        const char* name;
        uint16_t kind;
        std::string items;
        size_t bytes;      // what the pipe carries after the record's items
        size_t mostHeld;   // the memory the reading may take for it
    } cases[] = {
        {"a record of a free kind, passed by", 4096, Text("free"), 48u << 20, 4u << 20},
        {"a value record, read", 5, Text("Data") + U32(513), 3u << 20, 8u << 20},
    };
    for (const auto& c : cases) {
        TRecords recs;
        recs.Add(1, 1, Text("D")).Raw(c.kind, 1, kClaim, c.items);
        recs.Bytes.append(c.bytes, '\x5A');
        TPipe pipe(std::move(recs.Bytes));
        THeapPeak heap;
        {
            TVelaFiler filer(&pipe);
            std::string line;
            ASSERT_TRUE(filer.ReadLine(line));
            ASSERT_TRUE(filer.ReadLine(line));
            EXPECT_EQ(line, "document D");
            TVelaStatement st;
            try {
                while (filer.ReadStatement(st))
                    if (st.Kind == skValue)
                        filer.ReadValue(st);
                ADD_FAILURE() << c.name << ": read without an error";
            } catch (const EReadError& e) {
                EXPECT_STREQ(e.what(), "Stream read error: the stream ends inside a record") << c.name;
            }
        }
        if (THeapPeak::Measured())
            EXPECT_LE(heap.Peak(), int64_t(c.mostHeld)) << c.name;
    }

    // A true record of several megabytes comes through whole.
    std::vector<uint8_t> data(5u << 20);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 13 + i / 4099);
    TMemoryStream written;
    {
        TVelaFiler f(&written);
        f.SetBinary(true);
        f.WriteValue("Data", TVariant(data), vfData);
        f.SetBinary(false);
    }
    TPipe pipe(written.Data());
    TVelaFiler filer(&pipe);
    std::string line;
    ASSERT_TRUE(filer.ReadLine(line));
    TVelaStatement st;
    ASSERT_TRUE(filer.ReadStatement(st));
    ASSERT_EQ(st.Kind, skValue);
    EXPECT_TRUE(filer.ReadValue(st).Value == TVariant(data));
    EXPECT_FALSE(filer.ReadStatement(st));
    sigaction(SIGPIPE, &old, nullptr);
}
