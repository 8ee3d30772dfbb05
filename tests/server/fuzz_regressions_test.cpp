// Replays the kept fuzz inputs (seeds and past findings) in every build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "http_input.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> keptInputs() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(TAVU_DB_REGRESSIONS))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class FuzzRegression : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzRegression, RunsCleanly) {
    std::ifstream in(fs::path(TAVU_DB_REGRESSIONS) / GetParam(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(bytes.empty());
    tavudb::fuzz::runHttpInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Kept, FuzzRegression, ::testing::ValuesIn(keptInputs()), [](const auto& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

}  // namespace
