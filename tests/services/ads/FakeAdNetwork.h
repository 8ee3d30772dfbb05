/*
 * Answers the ad service from plain containers, so no ad is fetched or drawn. Commands are logged
 * as text in one ordered list, which lets a test check their order across formats. Readiness is up
 * to the test: load() only counts and logs, so an ad stays unready until the test sets its entry
 * in `ready`.
 */
#pragma once

// An ad network that only records what the ad service asks of it; the test
// plays the network's side by raising its events through `listener`.

#include "platform/ads/AdNetwork.h"

#include <map>
#include <string>
#include <vector>

namespace tavu::testing {

class FakeAdNetwork final : public ads::IAdNetwork {
public:
    void setListener(ads::IAdNetworkListener* l) override { listener = l; }
    void initialise(const ads::AdNetworkConfig& c) override {
        config = c;
        calls.push_back("initialise");
    }
    void createBanner(ads::AdFormat f) override { calls.push_back(std::string("create ") + ads::formatName(f)); }
    void showBanner(ads::AdFormat f) override { calls.push_back(std::string("show ") + ads::formatName(f)); }
    void hideBanner(ads::AdFormat f) override { calls.push_back(std::string("hide ") + ads::formatName(f)); }
    void destroyBanner(ads::AdFormat f) override { calls.push_back(std::string("destroy ") + ads::formatName(f)); }
    void load(ads::AdFormat f) override {
        ++loads[f];
        calls.push_back(std::string("load ") + ads::formatName(f));
    }
    // A format without an entry is not ready, and find() adds none.
    bool isReady(ads::AdFormat f) const override {
        const auto it = ready.find(f);
        return it != ready.end() && it->second;
    }
    // Uses the ad up, so a second show needs `ready` set again.
    void show(ads::AdFormat f) override {
        ready[f] = false;
        calls.push_back(std::string("show ") + ads::formatName(f));
    }

    ads::IAdNetworkListener* listener = nullptr;
    ads::AdNetworkConfig config;
    std::vector<std::string> calls;
    std::map<ads::AdFormat, int> loads;
    std::map<ads::AdFormat, bool> ready;
};

}  // namespace tavu::testing
