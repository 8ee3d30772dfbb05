/*
 * Loads the protocol scenarios from a JSON file and replays one against a target. A step opens a
 * stream, reads expected events from one, or sends a request and checks the reply. ETags and names
 * saved from replies are put into later steps where `$name` stands, so the steps depend on their
 * order. A failed ASSERT check leaves the scenario at once, while a failed EXPECT check lets the
 * remaining steps run.
 */
#include "scenario.h"
#include "support/test_server.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tavudb::test {
namespace {

using nlohmann::json;

std::string substitute(std::string text, const std::map<std::string, std::string>& saved) {
    // Longest names first, so "$ab" is not taken for "$a" followed by "b".
    std::vector<std::pair<std::string, std::string>> ordered(saved.begin(), saved.end());
    std::sort(ordered.begin(), ordered.end(),
              [](auto& a, auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [name, value] : ordered) {
        const std::string token = "$" + name;
        // The search resumes after the inserted value, so a value that contains its own token is
        // not replaced again without end.
        for (std::size_t at = text.find(token); at != std::string::npos;
             at = text.find(token, at + value.size()))
            text.replace(at, token.size(), value);
    }
    return text;
}

json parseOrString(const std::string& text) {
    json j = json::parse(text, nullptr, false);
    // Text that does not parse becomes a JSON string, so oops turns into "<not JSON> oops" and a
    // failed comparison shows what came back.
    if (j.is_discarded())
        return json("<not JSON> " + text);
    return j;
}

}  // namespace

const std::vector<Scenario>& protocolScenarios() {
    static const std::vector<Scenario> scenarios = [] {
        std::vector<Scenario> out;
        std::ifstream in(TAVU_DB_SCENARIOS);
        json file = json::parse(in, nullptr, false);
        // A missing or broken file yields one scenario without steps, which runScenario() rejects,
        // so the suite fails visibly instead of having no tests.
        if (file.is_discarded()) {
            out.push_back(Scenario{"scenario_file_is_not_valid_json", json::array()});
            return out;
        }
        for (const auto& s : file["scenarios"])
            out.push_back(Scenario{s["name"].get<std::string>(), s["steps"]});
        return out;
    }();
    return scenarios;
}

std::string scenarioName(const Scenario& s) {
    return s.name;
}

void runScenario(const Scenario& scenario, ScenarioTarget& target) {
    ASSERT_FALSE(scenario.steps.empty()) << "scenario without steps";
    std::map<std::string, std::string> saved;
    int index = 0;
    for (const json& step : scenario.steps) {
        ++index;
        SCOPED_TRACE("step " + std::to_string(index) + ": " + step.dump());
        if (step.contains("listen")) {
            ASSERT_TRUE(target.listen(step["listen"], substitute(step["path"], saved)));
            continue;
        }
        if (step.contains("events")) {
            const std::string name = step["events"];
            // Each expectation is a pair of event name and data, and the events must arrive in
            // this order.
            for (const json& expected : step["expect"]) {
                auto e = target.nextEvent(name);
                ASSERT_TRUE(e.has_value())
                    << "no event on stream " << name << ", expected " << expected.dump();
                EXPECT_EQ(e->event, expected[0].get<std::string>());
                // Substituting in the dumped text reaches placeholders at any depth; comparing
                // parsed values makes spacing irrelevant.
                EXPECT_EQ(parseOrString(e->data), json::parse(substitute(expected[1].dump(), saved)));
            }
            continue;
        }
        std::vector<std::pair<std::string, std::string>> headers;
        if (step.contains("headers"))
            for (auto it = step["headers"].begin(); it != step["headers"].end(); ++it)
                headers.emplace_back(it.key(), substitute(it.value().get<std::string>(), saved));
        std::string body;
        // rawBody goes out exactly as written, without substitution, so it can carry malformed
        // JSON.
        if (step.contains("rawBody"))
            body = step["rawBody"].get<std::string>();
        else if (step.contains("body"))
            body = substitute(step["body"].dump(), saved);
        const TargetReply reply =
            target.request(step["method"], substitute(step["path"], saved), body, headers);

        EXPECT_EQ(reply.status, step["status"].get<int>()) << reply.body;
        if (step.contains("responseText")) {
            EXPECT_EQ(reply.body, step["responseText"].get<std::string>());
        }
        if (step.contains("response")) {
            EXPECT_EQ(parseOrString(reply.body), json::parse(substitute(step["response"].dump(), saved)));
        }
        if (step.contains("error")) {
            const json body = parseOrString(reply.body);
            ASSERT_TRUE(body.is_object() && body.contains("error") && body["error"].is_string())
                << reply.body;
            // The expected text needs to be only a part of the error message.
            EXPECT_NE(body["error"].get<std::string>().find(step["error"].get<std::string>()),
                      std::string::npos)
                << body["error"];
        }
        // Compared before saveEtag below, so a step with both checks against the value saved
        // earlier.
        if (step.contains("etag")) {
            EXPECT_EQ(reply.etag, substitute(step["etag"], saved));
        }
        if (step.contains("saveEtag")) {
            ASSERT_FALSE(reply.etag.empty()) << "no ETag header";
            saved[step["saveEtag"]] = reply.etag;
        }
        if (step.contains("saveName")) {
            const json body = parseOrString(reply.body);
            ASSERT_TRUE(body.is_object() && body.contains("name") && body["name"].is_string()) << reply.body;
            const std::string key = body["name"];
            EXPECT_EQ(key.size(), 20u);
            saved[step["saveName"]] = key;
        }
    }
}

}  // namespace tavudb::test
