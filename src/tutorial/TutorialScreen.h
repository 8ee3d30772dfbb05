#pragma once
// The screen object of a lesson (tag "TUTORIAL"): one per lesson screen,
// created by the screen's factory. It makes the board's points and beads, the
// hint beads, the lesson's controller, the page switcher and the board input,
// and leads on to the next lesson or the dashboard. The four lesson screens
// differ only in the lesson number.

#include "match/controller/Sprite.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QUrl>

namespace tavu::engine {
class ScreenManager;
}

namespace tavu::tutorial {

class GUIManager;
class TutorialScript;
class TDragControlUnitScript;
class TDragAndDropCellScript;
class TDragAndDropItemScript;

inline constexpr int kLessonCount = 4;

class TutorialScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* tutorialScript READ scriptObject CONSTANT)
    Q_PROPERTY(QObject* gui READ guiObject CONSTANT)
    Q_PROPERTY(QObject* lessonPanel READ lessonPanelObject CONSTANT)
    Q_PROPERTY(QObject* dragIcon READ dragIconObject CONSTANT)
    Q_PROPERTY(QString screenName READ screenName CONSTANT)
    Q_PROPERTY(QString boardImage READ boardImage CONSTANT)
    Q_PROPERTY(int lesson READ lesson CONSTANT)
    Q_PROPERTY(bool hasNextLesson READ hasNextLesson CONSTANT)
    Q_PROPERTY(QString tag READ tag CONSTANT)
public:
    // The screen object's tag, by which the board input finds the controller
    // (the screen manager names the object after the screen).
    static constexpr const char* TAG = "TUTORIAL";
    QString tag() const { return QLatin1String(TAG); }

    TutorialScreen(int lesson, QObject* parent = nullptr);
    ~TutorialScreen() override;

    // "TutorialScene1" .. "TutorialScene4".
    static QString ScreenName(int lesson);
    // Opens the first lesson (after a new account's login, and from settings).
    static void StartLessons(engine::ScreenManager& screens);

    TutorialScript* script = nullptr;
    GUIManager* gui = nullptr;
    TDragControlUnitScript* dragControl = nullptr;
    QList<TDragAndDropCellScript*> cells;
    QList<TDragAndDropItemScript*> items;
    match::Sprite* lessonPanel = nullptr;  // page 0: the lesson's title and text
    match::Sprite* dragIcon = nullptr;     // the floating copy under the finger

    int lesson() const { return lesson_; }
    bool hasNextLesson() const { return lesson_ < kLessonCount; }
    QString screenName() const { return ScreenName(lesson_); }
    QString boardImage() const;

    // ---- Pointer input forwarded by the QML screen (as on the match screen).
    Q_INVOKABLE bool beginDrag(const QString& beadName);
    Q_INVOKABLE void moveDrag(QPointF position);
    Q_INVOKABLE void dropOn(int cellId);
    Q_INVOKABLE void endDrag();

    // ---- The chain: `tutorialNextBtn`, `tutorialSkipBtn`, `tutorialDoneBtn`.
    Q_INVOKABLE void next();
    Q_INVOKABLE void skip();
    Q_INVOKABLE void done();

private:
    QObject* scriptObject() const;
    QObject* guiObject() const;
    QObject* lessonPanelObject() const { return lessonPanel; }
    QObject* dragIconObject() const { return dragIcon; }
    void openDashboard();

    int lesson_;
};

// Registers "TutorialScene1" .. "TutorialScene4", all on the one QML lesson
// screen at `qml`.
void registerTutorialScreens(engine::ScreenManager& screens, const QUrl& qml);

}  // namespace tavu::tutorial
