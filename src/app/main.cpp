/*
 * Runs either a notice check under a core application, ending with its result, or the full game
 * under a GUI application. The exit code is 2 for a bad command line, 1 when the game cannot
 * start, otherwise the event loop's.
 */
#include "TavuApplication.h"
#include "platform/diagnostics/LeakSuppressions.h"

#include <QGuiApplication>
#include <QQmlExtensionPlugin>

#include <cstdio>
#include <cstring>

Q_IMPORT_QML_PLUGIN(Tavu_ServicesPlugin)
Q_IMPORT_QML_PLUGIN(Tavu_AdsPlugin)

int main(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--show-due-notice") == 0) {
            QCoreApplication app(argc, argv);
            QCoreApplication::setApplicationName(QStringLiteral("Tavu"));
            QCoreApplication::setOrganizationName(QStringLiteral("Tavu"));
            return tavu::app::showDueNotice(QCoreApplication::arguments());
        }
    }
    // The platform is chosen before the application object exists.
    for (int i = 1; i < argc; ++i) {
        // QGuiApplication reads the platform name in its constructor, so setting it any later
        // would have no effect.
        if (std::strcmp(argv[i], "--offscreen") == 0) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            qputenv("QT_QUICK_BACKEND", "software");
        }
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tavu"));
    QGuiApplication::setOrganizationName(QStringLiteral("Tavu"));
    QGuiApplication::setApplicationVersion(QStringLiteral(TAVU_VERSION));

    QString error;
    auto options = tavu::app::parseOptions(QCoreApplication::arguments(), &error);
    if (!options) {
        std::fprintf(stderr, "tavu: %s\n", qPrintable(error));
        return 2;
    }
    // Declared after app, so it is destroyed first, while Qt's application object still exists.
    tavu::app::TavuApplication game(*options);
    if (!game.start())
        return 1;
    return QGuiApplication::exec();
}
