/*
 * Drives LanguageManager through start-up, language switches, unknown names and a second instance,
 * and after each step compares the saved preference, the texts served and the change events.
 * Managers come from start(): the fixture deletes the active ones, while an inactive one goes by a
 * deferred delete. Where the event counter is created matters, since one built before start() also
 * counts the first load and one built after it counts only later switches.
 */
#include "LanguageFixture.h"
#include "shell/LogCapture.h"

#include <QPointer>

namespace tavu::MLS {
namespace {

using tavu::testing::LogCapture;
using testing::LanguageFixture;

// Counts the language-change events of both kinds: the class-level listeners
// and the Qt signal of the instance.
class LanguageEvents {
public:
    LanguageEvents() : subscription_(LanguageManager::subscribe([this] { ++listenerCalls; })) {}
    // The connection has no context object, so it ends with the manager and not with this counter.
    // The counter therefore has to stay in scope for as long as the test switches languages.
    void watch(LanguageManager* manager) {
        QObject::connect(manager, &LanguageManager::OnLanguageChange, [this] { ++signalCalls; });
    }
    int listenerCalls = 0;
    int signalCalls = 0;

private:
    LanguageManager::Subscription subscription_;
};

class LanguageManagerTest : public LanguageFixture {};

TEST_F(LanguageManagerTest, FirstStartStoresEnglishAndLoadsIt) {
    // Built before start() so that the load done during start-up is counted. This works because
    // subscribe() is static and needs no manager, unlike watch().
    LanguageEvents events;
    LanguageManager* manager = start();
    EXPECT_EQ(LanguageManager::instance(), manager);
    EXPECT_EQ(savedLanguage(), "English");
    EXPECT_EQ(manager->currentLanguage(), QStringLiteral("English"));
    ASSERT_NE(manager->langReader(), nullptr);
    EXPECT_EQ(manager->getString(QStringLiteral("YOUR_TURN"), {}), QStringLiteral("Your Turn"));
    EXPECT_EQ(events.listenerCalls, 1);
}

TEST_F(LanguageManagerTest, StartLoadsTheSavedLanguage) {
    saveLanguage("German");
    LanguageManager* manager = start();
    EXPECT_EQ(manager->currentLanguage(), QStringLiteral("German"));
    EXPECT_EQ(manager->getString(QStringLiteral("YOUR_TURN"), {}), QStringLiteral("Du bist dran"));
    EXPECT_EQ(savedLanguage(), "German");
}

TEST_F(LanguageManagerTest, SelectingTheCurrentLanguageNeitherReloadsNorRaisesTheEvent) {
    LanguageManager* manager = start();
    LanguageEvents events;
    events.watch(manager);
    // The reader's address stands for the loaded table: the same pointer after the call shows that
    // no new table took its place.
    const LanguageReader* before = manager->langReader();

    manager->SelectLanguage(QStringLiteral("English"));

    EXPECT_EQ(manager->langReader(), before);
    EXPECT_EQ(events.listenerCalls, 0);
    EXPECT_EQ(events.signalCalls, 0);
}

TEST_F(LanguageManagerTest, SelectingAnotherLanguageStoresItLoadsItAndRaisesTheEventOnce) {
    LanguageManager* manager = start();
    LanguageEvents events;
    events.watch(manager);
    QString textSeenByListener;
    // Looks up a text from inside the event, which shows that the new table is in place before
    // listeners run. If the event came first, the listener would still see the English "Play".
    const auto subscription = LanguageManager::subscribe(
        [&] { textSeenByListener = LanguageManager::instance()->getString(QStringLiteral("PLAY"), {}); });

    manager->SelectLanguage(QStringLiteral("Italian"));

    EXPECT_EQ(savedLanguage(), "Italian");
    EXPECT_EQ(manager->currentLanguage(), QStringLiteral("Italian"));
    EXPECT_EQ(textSeenByListener, QStringLiteral("Gioca"));
    EXPECT_EQ(events.listenerCalls, 1);
    EXPECT_EQ(events.signalCalls, 1);
}

TEST_F(LanguageManagerTest, AnUnknownLanguageFallsBackToEnglishWithAWarning) {
    LanguageManager* manager = start();
    LogCapture log;
    manager->OpenLocalXML(QStringLiteral("Klingon"));
    EXPECT_TRUE(log.contains(QtWarningMsg, "This language doesn't exist: Klingon"));
    // The requested name is kept although the texts come from English, so currentLanguage() does
    // not tell which table is in use.
    EXPECT_EQ(manager->currentLanguage(), QStringLiteral("Klingon"));
    EXPECT_EQ(manager->getString(QStringLiteral("YOUR_TURN"), {}), QStringLiteral("Your Turn"));
}

TEST_F(LanguageManagerTest, AnUnknownSavedLanguageStartsInEnglish) {
    saveLanguage("Esperanto");
    // Must exist before start(), because the warning is logged while the new manager loads the
    // saved name.
    LogCapture log;
    LanguageManager* manager = start();
    EXPECT_TRUE(log.contains(QtWarningMsg, "This language doesn't exist: Esperanto"));
    EXPECT_EQ(manager->getString(QStringLiteral("PLAY"), {}), QStringLiteral("Play"));
}

TEST_F(LanguageManagerTest, AMissingKeyGivesTheCallersFallback) {
    LanguageManager* manager = start();
    LogCapture log;
    EXPECT_EQ(manager->getString(QStringLiteral("NOT_A_KEY"), QStringLiteral("Shown anyway")),
              QStringLiteral("Shown anyway"));
    EXPECT_TRUE(log.contains(QtWarningMsg,
                             "This string is not present in the XML file where you're reading: NOT_A_KEY"));
}

TEST_F(LanguageManagerTest, ALaterManagerDestroysItselfAndTheFirstStaysTheInstance) {
    LanguageManager* first = start();
    first->SelectLanguage(QStringLiteral("Spanish"));
    LanguageEvents events;

    // The inactive manager is not added to the fixture's list, so nothing there deletes it.
    // QPointer turns null once its own deferred delete has run, which makes the destruction
    // visible.
    QPointer<LanguageManager> second = start();
    EXPECT_FALSE(second->isActive());
    EXPECT_EQ(LanguageManager::instance(), first);
    // Selecting through an inactive manager must change nothing: no event is raised and the saved
    // language stays Spanish.
    second->SelectLanguage(QStringLiteral("French"));
    EXPECT_EQ(events.listenerCalls, 0);
    EXPECT_EQ(savedLanguage(), "Spanish");

    // A deferred delete normally waits for an event loop; sending the posted events by hand
    // completes it at this point.
    processDeletions();
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(LanguageManager::instance(), first);
    EXPECT_EQ(first->currentLanguage(), QStringLiteral("Spanish"));
}

TEST_F(LanguageManagerTest, AListenerRemovedDuringTheEventIsNotCalled) {
    LanguageManager* manager = start();
    int laterCalls = 0;
    LanguageManager::Subscription later;
    // The first listener drops the later one while the event is being delivered. A dispatch that
    // walked a plain copy of the listener list would still call it and leave laterCalls at 1.
    const auto first = LanguageManager::subscribe([&] { later.reset(); });
    later = LanguageManager::subscribe([&] { ++laterCalls; });

    manager->SelectLanguage(QStringLiteral("French"));

    EXPECT_EQ(laterCalls, 0);
    EXPECT_FALSE(later);
}

TEST_F(LanguageManagerTest, TheLanguageListsMatchInOrder) {
    // The two lists are parallel: index 2 is "German" here and "Deutsch" in the local names. A new
    // language has to enter both at the same position.
    EXPECT_EQ(LanguageManager::available_languages,
              (QStringList{"English", "French", "German", "Spanish", "Italian"}));
    EXPECT_EQ(LanguageManager::available_languages_local,
              (QStringList{"English", QStringLiteral("Français"), "Deutsch", QStringLiteral("Español"),
                           "Italiano"}));
}

}  // namespace
}  // namespace tavu::MLS
