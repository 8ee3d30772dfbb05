#pragma once

#include "services/localization/LanguageReader.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace tavu::MLS {

// The language service: keeps the chosen language (SHA_PREF::USER_LANGUAGE),
// loads its table from the built-in resource ":/Lang/<Language>.xml" and
// announces every load.
//
// App-wide: the first LanguageManager created becomes instance() and lives for
// the run; a later one marks itself inactive and deletes itself (deleteLater),
// so create it with new. Main thread only.
class LanguageManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentLanguage READ currentLanguage NOTIFY OnLanguageChange)

public:
    // Names stored and passed to SelectLanguage, and the names shown in the
    // language list, in the same order.
    static const QStringList available_languages;
    static const QStringList available_languages_local;

    // Listener of the class-level language-change event (LanguageChange).
    using LanguageChange = std::function<void()>;

    // Keeps a listener subscribed for as long as it lives.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription() { reset(); }
        void reset();
        explicit operator bool() const { return id_ != 0; }

    private:
        friend class LanguageManager;
        explicit Subscription(std::uint64_t id) : id_(id) {}
        std::uint64_t id_ = 0;
    };

    // Starts the service: becomes instance() unless one exists, then loads the
    // saved language (SetLanguage, OpenLocalXML).
    explicit LanguageManager(QObject* parent = nullptr);
    ~LanguageManager() override;

    static LanguageManager* instance();

    // Subscribes to every language change, whichever manager raises it. Listeners
    // run inside OpenLocalXML, after the new table is in place.
    [[nodiscard]] static Subscription subscribe(LanguageChange listener);

    // False for a duplicate that is about to delete itself.
    bool isActive() const { return active_; }

    const QString& currentLanguage() const { return currentLanguage_; }
    // The loaded table; null while a language is being loaded.
    const LanguageReader* langReader() const { return langReader_.get(); }

    // Switches to `language` when it differs from the current one: stores it
    // and loads it. Selecting the current language does nothing.
    Q_INVOKABLE void SelectLanguage(const QString& language);
    // Loads `language` (an unknown name loads English, with a warning) and
    // raises OnLanguageChange.
    Q_INVOKABLE void OpenLocalXML(const QString& language);
    // Reads the saved language into currentLanguage, storing "English" first
    // when nothing is saved.
    void SetLanguage();

    // The text of `key` in the current language, or `fallback` (also when no
    // table is loaded).
    QString getString(const QString& key, const QString& fallback) const;

signals:
    void OnLanguageChange();

private:
    static QString resourceFor(const QString& language);
    static void raiseLanguageChange();

    std::unique_ptr<LanguageReader> langReader_;
    QString currentLanguage_ = QStringLiteral("English");
    bool active_ = false;
};

}  // namespace tavu::MLS
