#pragma once

#include "services/localization/LanguageManager.h"

#include <QJSValue>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace tavu::MLS {

// Translated texts for QML, as the singleton `Lang` of the module Tavu.Services.
//
//   import Tavu.Services
//   Text { text: Lang.t("YOUR_TURN", "Your Turn") }
//
// `t` is a function-valued property that changes with the language, so every
// binding that calls it is evaluated again when the language changes (the
// behaviour of a translated text on a screen). `text()` is the same look-up
// without the dependency, for handlers. Lists: `keys.map(k => Lang.t(k, ""))`.
class TranslationBinding : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Lang)
    QML_SINGLETON
    Q_PROPERTY(QJSValue t READ t NOTIFY languageChanged)
    Q_PROPERTY(int revision READ revision NOTIFY languageChanged)
    Q_PROPERTY(QString currentLanguage READ currentLanguage NOTIFY languageChanged)
    Q_PROPERTY(QStringList availableLanguages READ availableLanguages CONSTANT)
    Q_PROPERTY(QStringList availableLanguagesLocal READ availableLanguagesLocal CONSTANT)

public:
    explicit TranslationBinding(QJSEngine* engine, QObject* parent = nullptr);

    static TranslationBinding* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    QJSValue t() const { return t_; }
    // Counts the language loads seen; changes together with `t`.
    int revision() const { return revision_; }
    QString currentLanguage() const;
    QStringList availableLanguages() const { return LanguageManager::available_languages; }
    QStringList availableLanguagesLocal() const { return LanguageManager::available_languages_local; }

    // The text of `key` in the current language, or `fallback`.
    Q_INVOKABLE QString text(const QString& key, const QString& fallback = {}) const;
    // The language list's click (a language-select item): switches the language.
    Q_INVOKABLE void selectLanguage(const QString& language);

signals:
    void languageChanged();

private:
    QJSValue t_;
    int revision_ = 0;
    LanguageManager::Subscription subscription_;
};

}  // namespace tavu::MLS
