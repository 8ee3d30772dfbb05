#pragma once

#include <QHash>
#include <QString>

#include <string>
#include <string_view>

namespace tavu::MLS {

// One language of a language table, read into a key-to-text table.
//
// Table layout: a root element whose child element named after the language
// (<English>, <French>, ...) holds <string name="KEY">text</string> elements.
// In a text, a backslash followed by 'n' stands for a line break. A repeated
// key keeps its first text (with a warning). A missing language element gives
// an empty table, so every look-up falls back.
class LanguageReader {
public:
    LanguageReader() = default;
    // Parses `xmlText` for `language` (SetLocalLanguage).
    LanguageReader(const QString& xmlText, const QString& language);

    void SetLocalLanguage(const QString& xmlText, const QString& language);

    // The text of `key`; when the table lacks the key, logs the warning
    // "This string is not present in the XML file where you're reading: KEY"
    // and gives `fallback`.
    QString getString(const QString& key, const QString& fallback) const;
    // The same for plain C++ callers (UTF-8).
    std::string text(std::string_view key, std::string_view fallback) const;

    bool contains(const QString& key) const { return XML_Strings.contains(key); }
    const QString& language() const { return language_; }

    QHash<QString, QString> XML_Strings;

private:
    QString language_;
};

}  // namespace tavu::MLS
