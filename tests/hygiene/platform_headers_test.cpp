// The platform's public headers stay Qt-free; only its private qt/ folder and .cpp files see Qt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

TEST(Hygiene, PlatformPublicHeadersIncludeNoQt)
{
    namespace fs = std::filesystem;
    std::regex qtInclude(R"(#\s*include\s*[<"]Q[A-Za-z])");
    fs::path root = fs::path(VELA_SOURCE_DIR) / "platform";
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || e.path().extension() != ".h")
            continue;
        if (e.path().parent_path().filename() == "qt")
            continue;
        std::ifstream in(e.path());
        std::stringstream ss;
        ss << in.rdbuf();
        EXPECT_FALSE(std::regex_search(ss.str(), qtInclude)) << e.path();
    }
}
