// House rules that the build itself cannot enforce.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Reads in binary mode so that line ends stay as stored. A file that cannot be opened yields an
// empty string, which matches none of the patterns here.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool IsSourceLike(const fs::path& p)
{
    // The empty entry lets in files without an extension, which for std::filesystem includes dot
    // files such as .gitignore. The comparison is case-sensitive.
    static const char* exts[] = {".h", ".hpp", ".cpp", ".c", ".txt", ".md", ".sh", ".py", ".vld", ".cmake", ""};
    std::string e = p.extension().string();
    for (const char* x : exts)
        if (e == x)
            return true;
    return false;
}

// Calls f with a reference to the path inside the iterator's current entry; f must copy it if it
// wants to keep it beyond the call.
template <class F>
void ForEachProjectFile(F&& f)
{
    fs::path root(VELA_SOURCE_DIR);
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        std::string name = p.filename().string();
        if (it->is_directory()) {
            // Skipped folders are pruned before the iterator advances, so nothing below them is
            // visited. The rfind test matches the prefix "build-" at position 0.
            if (name == ".git" || name == "build" || name == "shared" || name.rfind("build-", 0) == 0 ||
                name == "corpus")
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && IsSourceLike(p))
            f(p);
    }
}

}  // namespace

TEST(Hygiene, EngineIncludesNoQtHeader)
{
    // Matches a name with a capital Q and a letter after the bracket or quote, as in <QString>,
    // but not <queue>.
    std::regex qtInclude(R"(#\s*include\s*[<"]Q[A-Za-z])");
    fs::path engine = fs::path(VELA_SOURCE_DIR) / "engine";
    for (const auto& e : fs::recursive_directory_iterator(engine)) {
        if (!e.is_regular_file())
            continue;
        EXPECT_FALSE(std::regex_search(ReadAll(e.path()), qtInclude)) << e.path();
    }
}

TEST(Hygiene, TheControlModelIncludesNoShape)
{
    // Shapes register themselves as the engine starts; the base below them never names one.
    std::regex shapeInclude(R"(#\s*include\s*[<"]VelaControls/)");
    fs::path base = fs::path(VELA_SOURCE_DIR) / "engine" / "VelaBase";
    for (const auto& e : fs::recursive_directory_iterator(base)) {
        if (!e.is_regular_file())
            continue;
        EXPECT_FALSE(std::regex_search(ReadAll(e.path()), shapeInclude)) << e.path();
    }
}

TEST(Hygiene, NoFileSpeaksOfTheDocumentThatDescribesTheSystem)
{
    // Assembled from pieces so that this file does not match itself.
    const std::string part = std::string("Pa") + "rt [0-9]\\.[0-9]";
    const std::string file = std::string("sp") + "ec\\.md";
    const std::string word = std::string("the sp") + "ec(ification)?\\b";
    std::regex pattern("\\b(" + part + "|" + file + "|" + word + ")", std::regex::icase);
    // The whole text is searched, comments and these tests included, and case is ignored. A new
    // comment anywhere in the project can therefore make this test fail.
    ForEachProjectFile([&](const fs::path& p) {
        std::string text = ReadAll(p);
        // The match points into text, so text has to be a named variable that lives as long as m.
        std::smatch m;
        EXPECT_FALSE(std::regex_search(text, m, pattern)) << p << ": " << m.str();
    });
}
