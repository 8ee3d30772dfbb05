/*
 * Gives QML access to the texts of LanguageManager and makes bindings follow a change of language.
 * Look-ups run from the script function in t_ through text() to the manager, while changes come
 * back through the subscription, which raises languageChanged.
 */
#include "services/localization/TranslationBinding.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace tavu::MLS {
namespace {

// Wraps text() so that QML calls it as Lang.t(key, fallback).
constexpr auto kTranslateFunction = R"((function (binding) {
  return function (key, fallback) {
    return binding.text(String(key), fallback === undefined || fallback === null ? "" : String(fallback));
  };
}))";

}  // namespace

TranslationBinding::TranslationBinding(QJSEngine* engine, QObject* parent) : QObject(parent) {
    // The outer script function is called once with this object and returns the closure kept in
    // t_. Without an engine t_ stays undefined.
    if (engine)
        t_ = engine->evaluate(QString::fromLatin1(kTranslateFunction)).call({engine->newQObject(this)});
    subscription_ = LanguageManager::subscribe([this] {
        // The function in t_ remains the same value; it is the signal that makes QML evaluate the
        // bindings that read t again. The counter goes up first, so they already see the new
        // revision.
        ++revision_;
        emit languageChanged();
    });
}

TranslationBinding* TranslationBinding::create(QQmlEngine* /*qmlEngine*/, QJSEngine* jsEngine) {
    return new TranslationBinding(jsEngine);
}

QString TranslationBinding::currentLanguage() const {
    const LanguageManager* manager = LanguageManager::instance();
    return manager ? manager->currentLanguage() : QString();
}

QString TranslationBinding::text(const QString& key, const QString& fallback) const {
    const LanguageManager* manager = LanguageManager::instance();
    // With no manager the caller's fallback is shown, so a screen still has its default texts.
    return manager ? manager->getString(key, fallback) : fallback;
}

void TranslationBinding::selectLanguage(const QString& language) {
    if (LanguageManager* manager = LanguageManager::instance())
        manager->SelectLanguage(language);
}

}  // namespace tavu::MLS
