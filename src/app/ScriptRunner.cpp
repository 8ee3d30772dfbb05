/*
 * Turns the text of an automation script into checked steps and plays them one after another
 * against the Qt Quick window. Parsing rejects the whole script at its first bad line, so playing
 * starts from a complete list. The run is a coroutine: each step suspends it while frames pass and
 * reports trouble through an optional message, and the first message ends the run with exit code
 * 1. Steps look items up by name when they need them, since screens come and go while the script
 * plays.
 */
#include "ScriptRunner.h"

#include "engine/Engine.h"
#include "services/connectivity/Alerts.h"
#include "services/connectivity/NetworkConnection.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

namespace tavu::app {

namespace {

// How long tap/drag/type wait for their item to appear, and expect for its
// value, in wall-clock seconds: start-up and network answers do not follow
// --time-scale, so a fast script must still give them their time.
constexpr qint64 kWaitMs = 10000;
// A drag moves one step a frame: over 120 pixels that is 10 pixels a frame, so handlers see a
// movement and not a jump.
constexpr int kDragSteps = 12;

// One row of the grammar. minArgs includes the free-text last argument, so "expect" with 3 and -1
// takes two single words and then the rest of the line.
struct Command {
    const char* name;
    ScriptStep::Kind kind;
    int minArgs;
    int maxArgs;  // -1: the rest of the line is the last argument
};

constexpr Command kCommands[] = {
    {"wait", ScriptStep::Kind::Wait, 1, 1},   {"tap", ScriptStep::Kind::Tap, 1, 1},
    {"type", ScriptStep::Kind::Type, 2, -1},  {"drag", ScriptStep::Kind::Drag, 2, 2},
    {"back", ScriptStep::Kind::Back, 0, 0},   {"expect", ScriptStep::Kind::Expect, 3, -1},
    {"shot", ScriptStep::Kind::Shot, 1, -1},  {"network", ScriptStep::Kind::Network, 1, 1},
    {"alert", ScriptStep::Kind::Alert, 1, 1}, {"quit", ScriptStep::Kind::Quit, 0, 0},
};

// Objects that are not items have no visibility of their own and count as visible.
bool isVisibleItem(QObject* o) {
    auto* item = qobject_cast<QQuickItem*>(o);
    return !item || item->isVisible();
}

// Depth-first search in which the first match wins. It walks two trees: the visual children of an
// item, then the plain QObject children, which the visual tree does not contain.
QObject* search(QObject* root, const QString& name, bool visibleOnly) {
    if (!root)
        return nullptr;
    if (root->objectName() == name && (!visibleOnly || isVisibleItem(root)))
        return root;
    if (auto* item = qobject_cast<QQuickItem*>(root)) {
        // A child of a hidden item is not visible either, so the whole branch can be skipped.
        if (visibleOnly && !item->isVisible())
            return nullptr;
        for (QQuickItem* child : item->childItems())
            if (QObject* found = search(child, name, visibleOnly))
                return found;
    }
    for (QObject* child : root->children()) {
        if (qobject_cast<QQuickItem*>(child))
            continue;  // visual children were searched above
        if (QObject* found = search(child, name, visibleOnly))
            return found;
    }
    return nullptr;
}

// Gives scene coordinates, which is what the pointer events below take. An item 25 wide at x 10
// has its middle at 22.5, rounded to 23.
QPoint centreOf(QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

}  // namespace

// An empty result alone does not mean failure, as a script of blank lines and comments gives one
// too; the caller tells them apart by `error`.
std::vector<ScriptStep> parseScript(const QString& source, QString* error) {
    std::vector<ScriptStep> steps;
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString text = lines[i].trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        const auto fail = [&](const QString& why) {
            // The text and the reason go in with one call, so a percent sign in the script line is
            // not taken for a placeholder.
            if (error)
                *error = QStringLiteral("line %1: %2: %3").arg(i + 1).arg(text, why);
            return std::vector<ScriptStep>{};
        };
        const QString word = text.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        const Command* command = nullptr;
        for (const Command& c : kCommands)
            if (word == QLatin1String(c.name))
                command = &c;
        if (!command)
            return fail(QStringLiteral("unknown command \"%1\"").arg(word));

        QStringList args;
        QString rest = text.mid(word.size()).trimmed();
        // Counts the single-word arguments before the free text: 1 for "type", 2 for "expect", and
        // 0 for "shot", whose file name may therefore contain spaces.
        const int fixed = command->maxArgs < 0 ? command->minArgs - 1 : command->maxArgs;
        for (int a = 0; a < fixed && !rest.isEmpty(); ++a) {
            const int space = rest.indexOf(QRegularExpression(QStringLiteral("\\s")));
            args << (space < 0 ? rest : rest.left(space));
            rest = space < 0 ? QString() : rest.mid(space).trimmed();
        }
        if (command->maxArgs < 0 && !rest.isEmpty()) {
            args << rest;
            rest.clear();
        }
        // Text left over here means too many arguments: "tap a b" takes "a" and fails because of
        // "b".
        if (args.size() < command->minArgs || !rest.isEmpty())
            return fail(QStringLiteral("expected %1 argument(s)").arg(command->minArgs));
        // Checked while parsing, so that step() can convert the number again without looking for
        // errors.
        if (command->kind == ScriptStep::Kind::Wait) {
            bool ok = false;
            const double s = args[0].toDouble(&ok);
            if (!ok || s < 0)
                return fail(QStringLiteral("wait needs a number of seconds"));
        }
        if (command->kind == ScriptStep::Kind::Network && args[0] != QLatin1String("on") &&
            args[0] != QLatin1String("off"))
            return fail(QStringLiteral("network is on or off"));
        steps.push_back(ScriptStep{command->kind, i + 1, text, args});
    }
    if (error)
        error->clear();
    return steps;
}

ScriptRunner::ScriptRunner(QQuickWindow* window, std::vector<ScriptStep> steps, QString fileName,
                           QObject* parent)
    : QObject(parent), window_(window), steps_(std::move(steps)), fileName_(std::move(fileName)) {}

// A visible item wins over a hidden one of the same name. The second pass still returns a hidden
// one, so an expectation can read its properties; whoever needs it visible must check that, as
// waitForItem() does.
QObject* ScriptRunner::findByName(QQuickWindow* window, const QString& name) {
    if (!window)
        return nullptr;
    if (QObject* o = search(window->contentItem(), name, true))
        return o;
    return search(window->contentItem(), name, false);
}

QString ScriptRunner::where(const ScriptStep& s) const {
    return QStringLiteral("%1:%2: %3").arg(QFileInfo(fileName_).fileName()).arg(s.line).arg(s.text);
}

engine::Task ScriptRunner::run() {
    // The steps are passed on by reference and used across suspensions, so steps_ must not change
    // while the script runs.
    for (const ScriptStep& s : steps_) {
        std::optional<QString> failure;
        co_await step(s, failure);
        if (failure) {
            emit finished(1, where(s) + QStringLiteral(": ") + *failure);
            co_return;
        }
        if (s.kind == ScriptStep::Kind::Quit)
            break;
    }
    emit finished(0, {});
}

// The answer comes back through `item`, null after a timeout. An item without width or height is
// not accepted yet, as it has no area to press.
engine::Task ScriptRunner::waitForItem(const QString& name, QQuickItem*& item) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // Looked up afresh each frame, because the item may have been replaced since the last one.
        item = qobject_cast<QQuickItem*>(findByName(window_, name));
        if (item && item->isVisible() && item->width() > 0 && item->height() > 0)
            co_return;
        if (waited.elapsed() >= kWaitMs) {
            item = nullptr;
            co_return;
        }
        co_await engine::WaitFrames{1};
    }
}

std::optional<QString> ScriptRunner::checkExpectation(const ScriptStep& s) const {
    QObject* o = findByName(window_, s.args[0]);
    if (!o)
        return QStringLiteral("no item named \"%1\"").arg(s.args[0]);
    const QVariant value = o->property(s.args[1].toUtf8().constData());
    if (!value.isValid())
        return QStringLiteral("\"%1\" has no property \"%2\"").arg(s.args[0], s.args[1]);
    // Values are compared as text: a bool matches "true" or "false", and the number 3 matches "3".
    if (value.toString() != s.args[2])
        return QStringLiteral("expected \"%1\", found \"%2\"").arg(s.args[2], value.toString());
    return std::nullopt;
}

engine::Task ScriptRunner::step(const ScriptStep& s, std::optional<QString>& failure) {
    using Kind = ScriptStep::Kind;
    switch (s.kind) {
        case Kind::Wait:
            co_await engine::WaitRealSeconds{s.args[0].toDouble()};
            break;
        case Kind::Tap: {
            QQuickItem* item = nullptr;
            co_await waitForItem(s.args[0], item);
            if (!item) {
                failure = QStringLiteral("no visible item named \"%1\"").arg(s.args[0]);
                break;
            }
            const QPoint at = centreOf(item);
            QTest::mousePress(window_, Qt::LeftButton, {}, at);
            // The frame between press and release lets the window react to the pressed state
            // before the click completes.
            co_await engine::WaitFrames{1};
            QTest::mouseRelease(window_, Qt::LeftButton, {}, at);
            co_await engine::WaitFrames{1};
            break;
        }
        case Kind::Type: {
            QQuickItem* item = nullptr;
            co_await waitForItem(s.args[0], item);
            if (!item) {
                failure = QStringLiteral("no visible item named \"%1\"").arg(s.args[0]);
                break;
            }
            // Key events are sent to the window, which passes them to the item with active focus,
            // so focus has to come first.
            item->forceActiveFocus(Qt::OtherFocusReason);
            for (const QChar ch : s.args[1])
                QTest::sendKeyEvent(QTest::Click, window_, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            co_await engine::WaitFrames{1};
            break;
        }
        case Kind::Drag: {
            QQuickItem* from = nullptr;
            QQuickItem* to = nullptr;
            co_await waitForItem(s.args[0], from);
            // The second wait starts when the first has ended, so a drag can wait up to twenty
            // seconds in total.
            co_await waitForItem(s.args[1], to);
            if (!from || !to) {
                failure = QStringLiteral("no visible item named \"%1\"").arg(from ? s.args[1] : s.args[0]);
                break;
            }
            const QPoint a = centreOf(from);
            const QPoint b = centreOf(to);
            QTest::mousePress(window_, Qt::LeftButton, {}, a);
            co_await engine::WaitFrames{1};
            for (int i = 1; i <= kDragSteps; ++i) {
                // Multiplying before dividing keeps rounding errors from adding up: over 100
                // pixels the first step lands on 8, and the twelfth exactly on the target.
                const QPoint p = a + (b - a) * i / kDragSteps;
                QTest::mouseMove(window_, p);
                co_await engine::WaitFrames{1};
            }
            QTest::mouseRelease(window_, Qt::LeftButton, {}, b);
            co_await engine::WaitFrames{1};
            break;
        }
        case Kind::Back:
            QTest::keyClick(window_, Qt::Key_Back);
            co_await engine::WaitFrames{1};
            break;
        case Kind::Expect: {
            // Screens change and answers arrive over time: the value may settle
            // within the wait; the last mismatch is reported.
            QElapsedTimer waited;
            waited.start();
            for (;;) {
                // Each try overwrites the last result, so a value that settles in time also clears
                // the earlier mismatch.
                failure = checkExpectation(s);
                if (!failure || waited.elapsed() >= kWaitMs)
                    break;
                co_await engine::WaitFrames{1};
            }
            break;
        }
        case Kind::Shot: {
            const QImage image = window_->grabWindow();
            // The format is PNG whatever the file's extension says.
            if (image.isNull() || !image.save(s.args[0], "PNG"))
                failure = QStringLiteral("could not write the screenshot \"%1\"").arg(s.args[0]);
            break;
        }
        case Kind::Network:
            if (s.args[0] == QLatin1String("on"))
                NetworkConnection::setReachability({});  // the device's own report again
            else
                NetworkConnection::setReachability([] { return false; });
            break;
        case Kind::Alert:
            if (!Alerts::Show(s.args[0]))
                failure = QStringLiteral("no alert template named \"%1\"").arg(s.args[0]);
            co_await engine::WaitFrames{1};
            break;
        // Nothing to do here: run() leaves its loop after this step and reports success.
        case Kind::Quit:
            break;
    }
}

}  // namespace tavu::app
