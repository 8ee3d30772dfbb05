// libFuzzer entry: rules files and expressions, parsed and evaluated.
#include "rules_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavudb::fuzz::runRulesInput(data, size);
    return 0;
}
