// The velart program as users call it: its exit status, its output files and its messages.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the velart program through the shell and judges it from outside, by its exit status, its
// captured output and the files it leaves. The fixture empties a scratch folder before each test,
// and Velart keeps its two capture files there too. The tests expect status 0 for success, 1 for a
// document that fails to load and 2 for wrong usage.
const std::string kProgram = VELA_TEST_OUT "/../velart";
const std::string kOut = VELA_TEST_OUT "/velart_cli";

// Status stays -1 unless the program ended by exiting, so a crash matches none of the expected
// statuses.
struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Binary mode keeps line ends as they are, so comparisons cover every byte. A file that cannot be
// opened reads as an empty string, which is why a run's status is asserted before its output is
// compared.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the next program run. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The text must not contain a single quote itself, as that would end the quoting early.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The arguments go into the shell line as they stand, so callers quote their paths. Each run
// overwrites both capture files, so they are read into the result before returning.
TRun Velart(const std::string& args)
{
    std::string out = kOut + "/stdout.txt", err = kOut + "/stderr.txt";
    std::string cmd = Quote(kProgram) + " " + args + " >" + Quote(out) + " 2>" + Quote(err);
    int raw = std::system(cmd.c_str());
    TRun r;
    // std::system returns a wait status, not the exit status: on Linux, an exit with 2 arrives as
    // 512.
    r.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.Out = ReadAll(out);
    r.Err = ReadAll(err);
    return r;
}

class VelartCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(fs::exists(kProgram)) << "build the velart program first: " << kProgram;
        fs::remove_all(kOut);
        fs::create_directories(kOut);
    }
};

}  // namespace

TEST_F(VelartCli, HelpAndUsage)
{
    TRun r = Velart("--help");
    EXPECT_EQ(r.Status, 0);
    EXPECT_NE(r.Out.find("convert [--binary] IN OUT"), std::string::npos);
    EXPECT_NE(r.Out.find("dump IN"), std::string::npos);
    EXPECT_EQ(Velart("").Status, 2);
    EXPECT_EQ(Velart("frobnicate x").Status, 2);
    EXPECT_EQ(Velart("convert onlyone").Status, 2);
}

TEST_F(VelartCli, ConvertRoundTripsByteForByte)
{
    std::string a = kOut + "/a.vld", b = kOut + "/b.vld";
    TRun r = Velart("convert " + Quote(VELA_TEST_DATA "/sample.vld") + " " + Quote(a));
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    // Converting the output once more shows that the written form is stable, apart from whether it
    // matches the sample.
    ASSERT_EQ(Velart("convert " + Quote(a) + " " + Quote(b)).Status, 0);
    EXPECT_EQ(ReadAll(b), ReadAll(a));
    EXPECT_EQ(ReadAll(a), ReadAll(VELA_TEST_DATA "/sample.vld"));  // the sample is in written form
}

TEST_F(VelartCli, ConvertToBinaryAndBack)
{
    // The input's form is seen from its content; the output is text unless --binary is given.
    std::string bin = kOut + "/a.vlb", bin2 = kOut + "/b.vlb", text = kOut + "/a.vld";
    ASSERT_EQ(Velart("convert --binary " + Quote(VELA_TEST_DATA "/sample.vld") + " " + Quote(bin)).Status, 0);
    // With a start position of 0, rfind can match only at the very beginning, so this tests a
    // prefix.
    EXPECT_EQ(ReadAll(bin).rfind("velabinary\r\n", 0), 0u);
    ASSERT_EQ(Velart("convert --binary " + Quote(bin) + " " + Quote(bin2)).Status, 0);
    EXPECT_EQ(ReadAll(bin2), ReadAll(bin));
    ASSERT_EQ(Velart("convert " + Quote(bin) + " " + Quote(text)).Status, 0);
    EXPECT_EQ(ReadAll(text), ReadAll(VELA_TEST_DATA "/sample.vld"));
    // dump reads both forms alike.
    TRun fromBinary = Velart("dump " + Quote(bin));
    ASSERT_EQ(fromBinary.Status, 0) << fromBinary.Err;
    EXPECT_EQ(fromBinary.Out, Velart("dump " + Quote(VELA_TEST_DATA "/sample.vld")).Out);
}

TEST_F(VelartCli, DumpPrintsTheTree)
{
    TRun r = Velart("dump " + Quote(VELA_TEST_DATA "/sample.vld"));
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out.rfind("TVelaSchemes Sample ID=1 Height=240000 Version=170 Width=320000\n", 0), 0u) << r.Out;
    // The line break and the spaces after it fix the depth, two spaces to a level: Title is two
    // levels below the root and Caption three.
    EXPECT_NE(r.Out.find("\n  TVelaLayer Background ID=2 Visible=True\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("\n    TVelaControl Title ID=10 Height=20000 Hint=('Click to sort','by this column') "
                         "Layer=Foreground Left=10000 Top=5000 Width=200000\n"),
              std::string::npos)
        << r.Out;
    EXPECT_NE(r.Out.find("\n      TVelaControl Caption ID=11 "), std::string::npos) << r.Out;
}

TEST_F(VelartCli, FailedLoadsWriteNothing)
{
    std::string bad = kOut + "/bad.vld", out = kOut + "/out.vld";
    WriteAll(bad, "clipboard\r\nend\r\n");
    TRun r = Velart("convert " + Quote(bad) + " " + Quote(out));
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("Data format error"), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(Velart("dump " + Quote(bad)).Status, 1);

    // An existing output stays as it was; no temporary file is left beside it.
    WriteAll(out, "old");
    std::string deep = "document\r\n  object S: TVelaScheme\r\n";
    // None of the thousand objects is closed, so the error must come from the depth limit and not
    // from the text ending early.
    for (int i = 0; i < 1000; ++i)
        deep += "object X: TVelaControl\r\n";
    WriteAll(bad, deep);
    r = Velart("convert " + Quote(bad) + " " + Quote(out));
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("nested deeper"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadAll(out), "old");

    r = Velart("convert " + Quote(kOut + "/missing.vld") + " " + Quote(out));
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("missing.vld"), std::string::npos) << r.Err;

    // A binary document cut short.
    const std::string binary = kOut + "/cut.vlb";
    ASSERT_EQ(Velart("convert --binary " + Quote(VELA_TEST_DATA "/sample.vld") + " " + Quote(binary)).Status, 0);
    // The argument is read in full before WriteAll opens and empties the same file. The first 100
    // bytes keep the 12-byte header, so the file is still taken for a binary document and fails
    // further in.
    WriteAll(binary, ReadAll(binary).substr(0, 100));
    r = Velart("convert --binary " + Quote(binary) + " " + Quote(out));
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("cut.vlb: Stream read error"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadAll(out), "old");
    EXPECT_EQ(Velart("dump " + Quote(binary)).Status, 1);
    fs::remove(binary);
    // The two capture files are left out by their extension. A leftover temporary file with an
    // extension other than .txt would raise the count above 2.
    int files = 0;
    for (const auto& e : fs::directory_iterator(kOut))
        files += e.path().extension() != ".txt";
    EXPECT_EQ(files, 2);  // bad.vld and out.vld
}
