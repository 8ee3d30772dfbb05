// One fuzz input: raw bytes read as an HTTP request by the server's parser
// (with its limits), then handled on a database in a temporary folder.
// Shared by the libFuzzer target and the regression test that replays the
// inputs kept in tests/server/regressions/http.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavudb::fuzz {

// Runs one input; aborts (a finding) when an answer is not what the protocol
// allows: a status outside its set, or a JSON answer or event that does not parse.
void runHttpInput(const std::uint8_t* data, std::size_t size);

}  // namespace tavudb::fuzz
