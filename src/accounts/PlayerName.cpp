/*
 * Checks a player's name against the naming rules and words the outcome: Refusal gives the key of
 * the first rule broken, and RefusalText turns that key into a message.
 */
#include "accounts/PlayerName.h"

#include "match/session/GameSession.h"

namespace tavu::accounts {

namespace {

bool allowed(QChar c) {
    return c.isLetterOrNumber() || c.isMark() || c == u' ' || c == u'_' || c == u'-' || c == u'.';
}

}  // namespace

std::optional<const char*> PlayerName::Refusal(const QString& name) {
    // Lengths are in UTF-16 units, so a letter stored as a surrogate pair counts as two.
    if (name.size() < kMinLength)
        return "NAME_TOO_SHORT";
    if (name.size() > kMaxLength)
        return "NAME_TOO_LONG";
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // The two halves are judged as one code point, and the extra ++i skips the second. A lone
        // half falls through to allowed and is refused.
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            if (!QChar::isLetterOrNumber(QChar::surrogateToUcs4(c, name.at(i + 1))))
                return "NAME_BAD_CHARACTERS";
            ++i;
            continue;
        }
        if (!allowed(c))
            return "NAME_BAD_CHARACTERS";
        // Only doubled spaces are caught; outer ones must be trimmed beforehand.
        if (c == u' ' && i > 0 && name.at(i - 1) == u' ')
            return "NAME_BAD_CHARACTERS";
    }
    return std::nullopt;
}

QString PlayerName::RefusalText(const char* key) {
    const QString key_ = QString::fromLatin1(key);
    if (key_ == QLatin1String("NAME_TOO_SHORT"))
        return match::Localised(key, QStringLiteral("The name needs at least %1 characters").arg(kMinLength));
    if (key_ == QLatin1String("NAME_TOO_LONG"))
        return match::Localised(key, QStringLiteral("The name can have at most %1 characters").arg(kMaxLength));
    return match::Localised(key, QStringLiteral("Use letters, digits, spaces and _ - . only"));
}

}  // namespace tavu::accounts
