// One rules fuzz input: a rules file or a single expression, then the request
// it is checked against. Shared by the libFuzzer target and the regression
// test that replays the inputs kept in tests/server/regressions/rules.
//
//     {"rules": {...}}          a rules file, or one expression (which becomes
//                               the .read, .write and .validate of /$a/$b)
//     %%
//     /users/alice              the path (missing or bad: the root for a
//                               file, /x/y for an expression)
//     {"uid": "alice", "provider": "guest"}    the caller (else anonymous)
//     {"users": {...}}          the stored tree
//     {"id": "alice"}           the value written at the path (null: removed)
//
// Every line after "%%" may be left out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavudb::fuzz {

// Runs one input; aborts (a finding) when the rules break a promise: a parse
// error without a line and column inside the text, an expression whose error
// points outside it, one accepted alone but refused in a rules file (or the
// reverse), or a read refused below a location whose read was granted.
void runRulesInput(const std::uint8_t* data, std::size_t size);

}  // namespace tavudb::fuzz
