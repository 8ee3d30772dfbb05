/*
 * Keeps one language table loaded and announces each load twice, first to a process-wide listener
 * list and then through the Qt signal. A selection is saved, then loaded: the old table is
 * dropped, the resource read, a new reader built, and the listeners called last. Start-up takes
 * the same loading path after reading the saved name. Listeners are held by id, and the
 * Subscription owning that id removes its entry when it is reset or destroyed.
 */
#include "services/localization/LanguageManager.h"

#include "services/localization/LocalizationLog.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include <QFile>

#include <algorithm>
#include <utility>
#include <vector>

namespace tavu::MLS {
namespace {

const QString kDefaultLanguage = QStringLiteral("English");

LanguageManager* gInstance = nullptr;

struct Listener {
    std::uint64_t id;
    LanguageManager::LanguageChange callback;
};

// A function-local static is built on first use, so subscribing works even during static
// initialisation of another source file.
std::vector<Listener>& listeners() {
    static std::vector<Listener> list;
    return list;
}

// Starts at 1 because 0 marks a Subscription that holds nothing.
std::uint64_t gNextListenerId = 1;

bool isSubscribed(std::uint64_t id) {
    const auto& list = listeners();
    return std::any_of(list.begin(), list.end(), [id](const Listener& l) { return l.id == id; });
}

}  // namespace

const QStringList LanguageManager::available_languages = {QStringLiteral("English"), QStringLiteral("French"),
                                                          QStringLiteral("German"), QStringLiteral("Spanish"),
                                                          QStringLiteral("Italian")};

const QStringList LanguageManager::available_languages_local = {
    QStringLiteral("English"), QStringLiteral("Français"), QStringLiteral("Deutsch"),
    QStringLiteral("Español"), QStringLiteral("Italiano")};

LanguageManager::Subscription& LanguageManager::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // Ends the subscription held so far before taking over the other one; otherwise its
        // listener would stay in the list with no owner to remove it. The other side is left at 0,
        // so its destructor does nothing.
        reset();
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void LanguageManager::Subscription::reset() {
    // Makes a repeated reset, or the destruction of an empty or moved-from Subscription, harmless.
    if (id_ == 0)
        return;
    auto& list = listeners();
    list.erase(std::remove_if(list.begin(), list.end(), [this](const Listener& l) { return l.id == id_; }),
               list.end());
    id_ = 0;
}

LanguageManager::LanguageManager(QObject* parent) : QObject(parent) {
    if (gInstance) {
        // Deletion waits for the event loop because the object is still under construction.
        // active_ stays false, which turns its loading methods into no-ops until then.
        deleteLater();
        return;
    }
    // Both members are set before loading: SetLanguage and OpenLocalXML return at once while
    // active_ is false, and listeners called during the load can already reach instance().
    gInstance = this;
    active_ = true;
    SetLanguage();
    OpenLocalXML(currentLanguage_);
}

LanguageManager::~LanguageManager() {
    // A duplicate being destroyed must not clear the pointer to the manager in service.
    if (gInstance == this)
        gInstance = nullptr;
}

LanguageManager* LanguageManager::instance() {
    return gInstance;
}

LanguageManager::Subscription LanguageManager::subscribe(LanguageChange listener) {
    const std::uint64_t id = gNextListenerId++;
    listeners().push_back({id, std::move(listener)});
    return Subscription(id);
}

void LanguageManager::SelectLanguage(const QString& language) {
    if (!active_ || language == currentLanguage_)
        return;
    // Saved before loading, so listeners that read the stored setting during the load see the new
    // name.
    SaveLoadData::SetString(SHA_PREF::USER_LANGUAGE, language.toStdString());
    OpenLocalXML(language);
}

void LanguageManager::SetLanguage() {
    if (!active_)
        return;
    if (!SaveLoadData::HasKeyExits(SHA_PREF::USER_LANGUAGE))
        SaveLoadData::SetString(SHA_PREF::USER_LANGUAGE, kDefaultLanguage.toStdString());
    currentLanguage_ = QString::fromStdString(SaveLoadData::GetString(SHA_PREF::USER_LANGUAGE));
}

QString LanguageManager::resourceFor(const QString& language) {
    if (available_languages.contains(language))
        return QStringLiteral(":/Lang/%1.xml").arg(language);
    qCWarning(lcLang, "This language doesn't exist: %s", qUtf8Printable(language));
    return QStringLiteral(":/Lang/%1.xml").arg(kDefaultLanguage);
}

void LanguageManager::OpenLocalXML(const QString& requested) {
    if (!active_)
        return;
    const QString language = requested;  // `requested` may be currentLanguage_ itself, cleared below
    langReader_.reset();
    currentLanguage_.clear();

    const QString resource = resourceFor(language);
    // The element has to follow the same fallback as the resource: for an unknown name both the
    // file and the element are the English ones.
    const QString element = available_languages.contains(language) ? language : kDefaultLanguage;
    QFile file(resource);
    QString text;
    if (file.open(QIODevice::ReadOnly)) {
        text = QString::fromUtf8(file.readAll());
    } else {
        // Loading continues with empty text, so a reader is still created and the change is still
        // announced.
        qCCritical(lcLang, "Language table %s is missing from the build", qUtf8Printable(resource));
    }

    langReader_ = std::make_unique<LanguageReader>(text, element);
    // Set before the announcement so that listeners see the new name together with the new table.
    // The requested name is kept even when the English table stands in for it.
    currentLanguage_ = language;
    raiseLanguageChange();
    emit OnLanguageChange();
}

QString LanguageManager::getString(const QString& key, const QString& fallback) const {
    // The reader is null between the reset and the rebuild in OpenLocalXML, and in a duplicate,
    // which loads nothing.
    return langReader_ ? langReader_->getString(key, fallback) : fallback;
}

void LanguageManager::raiseLanguageChange() {
    // A listener may subscribe or unsubscribe others while this runs: iterate a
    // copy and skip those that left in the meantime.
    const std::vector<Listener> snapshot = listeners();
    for (const Listener& listener : snapshot) {
        // Looked up again before each call: if the first listener drops the second one's
        // subscription, the second is still in the copy but is skipped. One added during the loop
        // is not in the copy and first hears of the next change.
        if (isSubscribed(listener.id) && listener.callback)
            listener.callback();
    }
}

}  // namespace tavu::MLS
