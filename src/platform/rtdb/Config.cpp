/*
 * Scans the command line for a server address and checks it before it replaces the default. The
 * last valid option wins, the first bad one stops the scan with a message, and other arguments are
 * ignored.
 */
#include "platform/rtdb/Config.h"

#include <QUrl>

namespace tavu::rtdb {

ConnectionConfig::Selection ConnectionConfig::fromArguments(const QStringList& arguments) {
    Selection selection;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString value;
        const QString& arg = arguments[i];
        if (arg == "--server") {
            if (i + 1 >= arguments.size()) {
                selection.error = "--server needs a URL";
                return selection;
            }
            value = arguments[++i];
        } else if (arg.startsWith("--server=")) {
            // 9 is the length of "--server=", so the rest is the address.
            value = arg.mid(9);
        } else {
            continue;
        }
        const QUrl url(value, QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty()) {
            selection.error =
                "--server needs an http:// or https:// URL, not \"" + value.toStdString() + "\"";
            return selection;
        }
        selection.config.serverUrl = value.toStdString();
    }
    return selection;
}

}  // namespace tavu::rtdb
