#pragma once

#include "engine/Task.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QQuickWindow;
class QQuickItem;

namespace tavu::app {

// One line of an automation script.
struct ScriptStep {
    enum class Kind { Wait, Tap, Type, Drag, Back, Expect, Shot, Network, Alert, Quit };
    Kind kind;
    int line = 0;  // 1-based line number in the file
    QString text;  // the line as written, for messages
    QStringList args;
};

// Parses the script language: one command a line, `#` starts a comment.
//   wait S | tap NAME | type NAME TEXT | drag NAME NAME | back
//   expect NAME PROPERTY VALUE | shot FILE | network on|off | alert TEMPLATE | quit
// `network` sets what the device reports about its network from then on;
// `alert` shows a built-in alert template (to look at it).
// Returns the steps, or fills `error` with "line N: ..." for the first bad line.
std::vector<ScriptStep> parseScript(const QString& source, QString* error);

// Plays a script against the window: taps and drags are real pointer events
// at the items' centres, found by objectName. tap, drag and type wait for
// their items to appear and expect waits for its value, each up to ten
// seconds of wall-clock time. Finishes with exitCode 0, or 1 with `failure`
// naming the line that failed.
class ScriptRunner : public QObject {
    Q_OBJECT
public:
    ScriptRunner(QQuickWindow* window, std::vector<ScriptStep> steps, QString fileName,
                 QObject* parent = nullptr);

    engine::Task run();

    // Finds a live, visible item by objectName anywhere in the window.
    static QObject* findByName(QQuickWindow* window, const QString& name);

signals:
    void finished(int exitCode, const QString& failure);

private:
    engine::Task step(const ScriptStep& s, std::optional<QString>& failure);
    engine::Task waitForItem(const QString& name, QQuickItem*& item);
    // Why the expectation does not hold now, or nothing when it does.
    std::optional<QString> checkExpectation(const ScriptStep& s) const;
    QString where(const ScriptStep& s) const;

    QQuickWindow* window_;
    std::vector<ScriptStep> steps_;
    QString fileName_;
};

}  // namespace tavu::app
