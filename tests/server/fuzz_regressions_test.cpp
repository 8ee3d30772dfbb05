// Replays the kept fuzz inputs (seeds, past findings and the merged corpus) of
// every fuzzer in every build: tests/server/regressions/<fuzzer>/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "http_input.h"
#include "rules_input.h"

namespace {

namespace fs = std::filesystem;

using Runner = void (*)(const std::uint8_t*, std::size_t);

struct Fuzzer {
    const char* folder;
    Runner run;
};
const Fuzzer kFuzzers[] = {{"http", tavudb::fuzz::runHttpInput}, {"rules", tavudb::fuzz::runRulesInput}};

struct KeptInput {
    const Fuzzer* fuzzer;
    std::string name;
};

std::vector<KeptInput> keptInputs() {
    std::vector<KeptInput> out;
    for (const Fuzzer& fuzzer : kFuzzers) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(fs::path(TAVU_DB_REGRESSIONS) / fuzzer.folder))
            if (e.is_regular_file())
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        for (auto& name : names)
            out.push_back({&fuzzer, std::move(name)});
    }
    return out;
}

class FuzzRegression : public ::testing::TestWithParam<KeptInput> {};

TEST_P(FuzzRegression, RunsCleanly) {
    const KeptInput& kept = GetParam();
    std::ifstream in(fs::path(TAVU_DB_REGRESSIONS) / kept.fuzzer->folder / kept.name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(bytes.empty());
    kept.fuzzer->run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(FuzzRegressions, EveryFuzzerKeepsInputs) {
    for (const Fuzzer& fuzzer : kFuzzers)
        EXPECT_FALSE(fs::is_empty(fs::path(TAVU_DB_REGRESSIONS) / fuzzer.folder)) << fuzzer.folder;
}

INSTANTIATE_TEST_SUITE_P(Kept, FuzzRegression, ::testing::ValuesIn(keptInputs()), [](const auto& info) {
    std::string name = std::string(info.param.fuzzer->folder) + "_" + info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

}  // namespace
