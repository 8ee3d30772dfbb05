/*
 * Turns one language of an XML table into an in-memory map from key to text and answers look-ups
 * from that map. SetLocalLanguage walks the children of the root element until one bears the
 * requested name, then readStrings fills XML_Strings from it; the XML is not consulted again after
 * that. Problems while loading are logged instead of thrown, so a damaged or missing language
 * leaves a partly filled or empty map, and getString covers the gaps with the caller's fallback.
 */
#include "services/localization/LanguageReader.h"

#include "services/localization/LocalizationLog.h"

#include <QXmlStreamReader>

namespace tavu::MLS {

Q_LOGGING_CATEGORY(lcLang, "tavu.lang")

namespace {

QString withLineBreaks(QString text) {
    // The first literal is two characters, a backslash and an n: the four characters a\nb become
    // a, a real line break and b.
    return text.replace(QLatin1String("\\n"), QLatin1String("\n"));
}

// Reads the <string> children of the language element the reader stands on.
void readStrings(QXmlStreamReader& xml, const QString& language, QHash<QString, QString>& table) {
    // Gives false at the closing tag of the language element, which confines the loop to that
    // language, and also on a parse error.
    while (xml.readNextStartElement()) {
        // The name has to be taken before readElementText, which moves the reader on to the
        // closing tag, where the attributes are gone.
        const QString key = xml.attributes().value(QLatin1String("name")).toString();
        // IncludeChildElements folds the text of nested tags into the result; the default mode
        // would raise an error on them.
        const QString text = withLineBreaks(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        if (xml.hasError())
            return;  // a text cut off by broken markup is not kept
        if (key.isEmpty()) {
            qCWarning(lcLang, "A text without a name in language %s is ignored", qUtf8Printable(language));
        } else if (table.contains(key)) {
            qCWarning(lcLang, "Key %s appears twice in language %s; keeping the first text",
                      qUtf8Printable(key), qUtf8Printable(language));
        } else {
            table.insert(key, text);
        }
    }
}

}  // namespace

LanguageReader::LanguageReader(const QString& xmlText, const QString& language) {
    SetLocalLanguage(xmlText, language);
}

void LanguageReader::SetLocalLanguage(const QString& xmlText, const QString& language) {
    XML_Strings.clear();
    language_ = language;

    QXmlStreamReader xml(xmlText);
    bool found = false;
    if (xml.readNextStartElement()) {
        while (!found && xml.readNextStartElement()) {
            if (xml.name() == language) {
                found = true;
                readStrings(xml, language, XML_Strings);
            } else {
                // Jumps over the whole subtree, so the next readNextStartElement gives a sibling
                // and not a <string> inside another language.
                xml.skipCurrentElement();
            }
        }
    }
    // Texts read before the error stay usable. Parsing stops after the wanted element, so broken
    // markup further down goes unnoticed.
    if (xml.hasError()) {
        qCWarning(lcLang, "Language table for %s is malformed at line %lld: %s; %lld texts read",
                  qUtf8Printable(language), static_cast<long long>(xml.lineNumber()),
                  qUtf8Printable(xml.errorString()), static_cast<long long>(XML_Strings.size()));
    }
    if (!found)
        qCCritical(lcLang, "The specified language does not exist: %s", qUtf8Printable(language));
}

QString LanguageReader::getString(const QString& key, const QString& fallback) const {
    const auto it = XML_Strings.constFind(key);
    // An entry whose text is empty counts as found and is returned as it is; only an absent key
    // leads to the fallback.
    if (it != XML_Strings.constEnd())
        return *it;
    qCWarning(lcLang, "This string is not present in the XML file where you're reading: %s",
              qUtf8Printable(key));
    return fallback;
}

std::string LanguageReader::text(std::string_view key, std::string_view fallback) const {
    const auto toQ = [](std::string_view s) {
        return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    };
    return getString(toQ(key), toQ(fallback)).toStdString();
}

}  // namespace tavu::MLS
