#pragma once
// Where the computer opponent's diagnostic lines go. The match screen points
// it at the platform log; an empty sink drops them.

#include <functional>
#include <string_view>

namespace tavu::cpu {

using DiagnosticLog = std::function<void(std::string_view line)>;

}  // namespace tavu::cpu
