// Replays the kept fuzz inputs of every fuzzer in every build:
// tests/server/regressions/<fuzzer>/ holds named inputs (seeds, and the
// findings, each a test of its own) and the corpus that `-merge=1` kept,
// named by their SHA-1 and replayed together.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "http_input.h"
#include "support/test_server.h"
#include "rules_input.h"

namespace {

namespace fs = std::filesystem;

using Runner = void (*)(const std::uint8_t*, std::size_t);

struct Fuzzer {
    const char* folder;
    Runner run;
};
const Fuzzer kFuzzers[] = {{"http", tavudb::fuzz::runHttpInput}, {"rules", tavudb::fuzz::runRulesInput}};

// How gtest names a parameter (its default prints the bytes, addresses included).
void PrintTo(const Fuzzer& fuzzer, std::ostream* out) {
    *out << fuzzer.folder;
}

fs::path folderOf(const Fuzzer& fuzzer) {
    return fs::path(TAVU_DB_REGRESSIONS) / fuzzer.folder;
}

std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A file libFuzzer named when it merged the input into the corpus.
bool isMerged(const std::string& name) {
    static const std::regex sha1("[0-9a-f]{40}");
    return std::regex_match(name, sha1);
}

std::vector<std::string> keptNames(const Fuzzer& fuzzer, bool merged) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folderOf(fuzzer)))
        if (e.is_regular_file() && isMerged(e.path().filename().string()) == merged)
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct KeptInput {
    const Fuzzer* fuzzer;
    std::string name;
};

void PrintTo(const KeptInput& kept, std::ostream* out) {
    *out << kept.fuzzer->folder << "/" << kept.name;
}

std::vector<KeptInput> namedInputs() {
    std::vector<KeptInput> out;
    for (const Fuzzer& fuzzer : kFuzzers)
        for (auto& name : keptNames(fuzzer, false))
            out.push_back({&fuzzer, std::move(name)});
    return out;
}

class FuzzRegression : public ::testing::TestWithParam<KeptInput> {};

TEST_P(FuzzRegression, RunsCleanly) {
    const KeptInput& kept = GetParam();
    const std::string bytes = contentOf(folderOf(*kept.fuzzer) / kept.name);
    ASSERT_FALSE(bytes.empty());
    kept.fuzzer->run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

class FuzzCorpus : public ::testing::TestWithParam<Fuzzer> {};

TEST_P(FuzzCorpus, RunsCleanly) {
    const Fuzzer& fuzzer = GetParam();
    const auto names = keptNames(fuzzer, true);
    EXPECT_FALSE(names.empty()) << "no merged corpus in " << folderOf(fuzzer);
    for (const auto& name : names) {
        // A finding aborts the run: the last name printed is the input to look at.
        std::fprintf(stderr, "%s/%s\n", fuzzer.folder, name.c_str());
        const std::string bytes = contentOf(folderOf(fuzzer) / name);
        fuzzer.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Merged, FuzzCorpus, ::testing::ValuesIn(kFuzzers),
                         [](const auto& info) { return std::string(info.param.folder); });

INSTANTIATE_TEST_SUITE_P(Kept, FuzzRegression, ::testing::ValuesIn(namedInputs()), [](const auto& info) {
    std::string name = std::string(info.param.fuzzer->folder) + "_" + info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

}  // namespace
