// libFuzzer entry: raw HTTP requests through the parser and the handler.
#include "http_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavudb::fuzz::runHttpInput(data, size);
    return 0;
}
