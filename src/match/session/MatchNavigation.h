#pragma once

#include <functional>

namespace tavu::match {

// How a match screen leaves: to the dashboard, or again from the start. The
// app routes both through its scene navigation (which may show an
// interstitial first); unset, the match opens the screen itself.
struct MatchNavigation {
    static inline std::function<void()> toDashboard;
    static inline std::function<void()> reload;
};

}  // namespace tavu::match
