// Replays the protocol scenarios of scenarios/protocol.json against a target:
// the request handler in-process, or a real server over loopback.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tavudb::test {

struct Scenario {
    std::string name;
    nlohmann::json steps;
};

// Every scenario of the file; the file is named at build time.
const std::vector<Scenario>& protocolScenarios();

struct TargetReply {
    int status = 0;
    std::string body;
    std::string etag;
};

struct TargetEvent {
    std::string event;
    std::string data;
};

class ScenarioTarget {
public:
    virtual ~ScenarioTarget() = default;
    virtual TargetReply request(const std::string& method, const std::string& path, const std::string& body,
                                const std::vector<std::pair<std::string, std::string>>& headers) = 0;
    virtual bool listen(const std::string& name, const std::string& path) = 0;
    // The next event of stream `name`, waiting at most a few seconds.
    virtual std::optional<TargetEvent> nextEvent(const std::string& name) = 0;
};

// Runs every step with GoogleTest assertions.
void runScenario(const Scenario& scenario, ScenarioTarget& target);

// For INSTANTIATE_TEST_SUITE_P names.
std::string scenarioName(const Scenario& s);

}  // namespace tavudb::test
