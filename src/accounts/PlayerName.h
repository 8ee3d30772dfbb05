#pragma once

#include <QString>

#include <optional>

namespace tavu::accounts {

// What a player may type as his name (the profile panel, the guest name
// panel): 3 to 16 characters once the spaces around it are dropped, made of
// letters, digits, single spaces and "_", "-", ".". The server's rules refuse
// a changed name outside the length and with markup characters.
struct PlayerName {
    PlayerName() = delete;
    static constexpr int kMinLength = 3;
    static constexpr int kMaxLength = 16;
    // A name suggested in the name quiz: at most this many characters.
    static constexpr int kMaxSuggestionLength = 30;

    // The key of the text that says why `name` is refused, or nothing when
    // it is a valid name. `name` is taken as it will be stored (trimmed).
    static std::optional<const char*> Refusal(const QString& name);
    // The refusal's text in the current language.
    static QString RefusalText(const char* key);
};

}  // namespace tavu::accounts
