/*
 * Creates small QML objects that take their texts from Lang and checks that these follow
 * LanguageManager. A switch in the manager makes the bindings run again, and the tests read the
 * results back as ordinary object properties. Lang.t takes part in this, while Lang.text is a
 * single look-up. A screen may also be created before a manager exists and then shows its fallback
 * texts.
 */
#include "LanguageFixture.h"
#include "services/localization/TranslationBinding.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// In a static build nothing else refers to the module's plugin, so it has to be pulled in by name
// for the import of Tavu.Services to work.
Q_IMPORT_QML_PLUGIN(Tavu_ServicesPlugin)

namespace tavu::MLS {
namespace {

using testing::LanguageFixture;

// A screen's texts as QML writes them.
constexpr auto kScreen = R"(
import QtQml
import Tavu.Services

QtObject {
  property string turnLabel: Lang.t("YOUR_TURN", "Your Turn")
  property string missing: Lang.t("NOT_IN_ANY_TABLE", "Laid out text")
  property string difficulty: ["EASY", "MEDIUM", "HARD"].map(k => Lang.t(k, "")).join("/")
  property string once: Lang.text("YOUR_TURN", "")
  property string language: Lang.currentLanguage
  property int languages: Lang.availableLanguagesLocal.length
}
)";

class TranslationBindingTest : public LanguageFixture {
protected:
    // create() returns null when the QML has an error. The expectation here reports the reason but
    // does not stop the test, so callers assert on the result before reading properties.
    std::unique_ptr<QObject> loadScreen() {
        QQmlComponent component(&engine_);
        component.setData(kScreen, QUrl(QStringLiteral("qrc:/test/Screen.qml")));
        std::unique_ptr<QObject> screen(component.create());
        EXPECT_NE(screen, nullptr) << component.errorString().toStdString();
        return screen;
    }
    static std::string text(const std::unique_ptr<QObject>& screen, const char* property) {
        return screen->property(property).toString().toStdString();
    }

    // As a member it outlives the screens, which are locals of the tests, and it is destroyed
    // before the base fixture deletes the managers.
    QQmlEngine engine_;
};

TEST_F(TranslationBindingTest, TextsFollowTheLanguage) {
    LanguageManager* manager = start();
    const auto screen = loadScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(text(screen, "turnLabel"), "Your Turn");
    EXPECT_EQ(text(screen, "difficulty"), "Easy/Medium/Hard");
    EXPECT_EQ(screen->property("languages").toInt(), 5);

    manager->SelectLanguage(QStringLiteral("French"));
    EXPECT_EQ(text(screen, "turnLabel"), "À toi de jouer");
    // The look-ups sit inside a function passed to map(), and the binding must still notice that
    // they depend on the language.
    EXPECT_EQ(text(screen, "difficulty"), "Facile/Moyen/Difficile");
    EXPECT_EQ(text(screen, "language"), "French");
    EXPECT_EQ(text(screen, "once"), "Your Turn");  // a one-off look-up keeps its language

    // The second switch shows that a binding stays connected after it has run again once.
    manager->SelectLanguage(QStringLiteral("German"));
    EXPECT_EQ(text(screen, "turnLabel"), "Du bist dran");
}

TEST_F(TranslationBindingTest, AMissingKeyShowsTheLaidOutText) {
    start();
    const auto screen = loadScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(text(screen, "missing"), "Laid out text");
}

TEST_F(TranslationBindingTest, TextsShowTheFallbackUntilTheServiceStarts) {
    // Spanish differs from the English fallback, so the change after start() is visible. With
    // English, both states would read "Your Turn".
    saveLanguage("Spanish");
    const auto screen = loadScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(text(screen, "turnLabel"), "Your Turn");

    start();
    EXPECT_EQ(text(screen, "turnLabel"), "Tu turno");
}

TEST_F(TranslationBindingTest, TheLanguageListSwitchesTheLanguage) {
    LanguageManager* manager = start();
    QQmlComponent component(&engine_);
    // Component.onCompleted runs within create(), so the language has already been switched when
    // create() returns.
    component.setData(
        "import QtQml\nimport Tavu.Services\nQtObject { Component.onCompleted: "
        "Lang.selectLanguage(\"Italian\") }",
        QUrl(QStringLiteral("qrc:/test/LanguageItem.qml")));
    std::unique_ptr<QObject> item(component.create());
    ASSERT_NE(item, nullptr) << component.errorString().toStdString();
    EXPECT_EQ(manager->currentLanguage(), QStringLiteral("Italian"));
    EXPECT_EQ(savedLanguage(), "Italian");
}

}  // namespace
}  // namespace tavu::MLS
