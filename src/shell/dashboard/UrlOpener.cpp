/*
 * Hands links to the desktop and builds two share links. Callers reach the opener through
 * IUrlOpener::Instance(), which picks the installed one or else the desktop's. The desktop opener
 * accepts web and mail schemes at once and asks xdg-mime about the others. The share builders
 * percent-encode the text and open nothing themselves.
 */
#include "shell/dashboard/UrlOpener.h"

#include <QDesktopServices>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

namespace tavu::shell {

namespace {

class DesktopUrlOpener final : public IUrlOpener {
public:
    bool OpenURL(const QUrl& url) override { return QDesktopServices::openUrl(url); }

    bool CanOpen(const QUrl& url) const override {
        const QString scheme = url.scheme();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
            scheme == QLatin1String("mailto"))
            return true;
        // A yes or a no is kept until the program ends, so the lookup blocks once per scheme and a
        // handler installed later goes unnoticed.
        auto known = handlers_.constFind(scheme);
        if (known == handlers_.cend())
            known = handlers_.insert(scheme, HasHandler(scheme));
        return *known;
    }

private:
    // The freedesktop registry of scheme handlers.
    static bool HasHandler(const QString& scheme) {
        const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        if (query.isEmpty())
            return false;
        QProcess process;
        process.start(query, {QStringLiteral("query"), QStringLiteral("default"),
                              QStringLiteral("x-scheme-handler/") + scheme});
        // Blocks the caller for up to two seconds; a failed start or a timeout counts as no
        // handler.
        if (!process.waitForFinished(2000))
            return false;
        // The query can succeed and print nothing when no default is set, so some output is
        // required too.
        return process.exitCode() == 0 && !process.readAllStandardOutput().trimmed().isEmpty();
    }

    mutable QHash<QString, bool> handlers_;  // asked once per run
};

IUrlOpener* g_opener = nullptr;

}  // namespace

IUrlOpener& IUrlOpener::Instance() {
    static DesktopUrlOpener desktop;
    return g_opener ? *g_opener : desktop;
}

void IUrlOpener::setInstance(IUrlOpener* opener) {
    g_opener = opener;
}

namespace {
QString encoded(const QString& text) {
    // Separators are escaped as well: "a&b" becomes "a%26b", so the text cannot add a query field.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
}  // namespace

QUrl MessagingShareUrl(const QString& text) {
    QUrl url(QStringLiteral("whatsapp://send"));
    url.setQuery(QStringLiteral("text=") + encoded(text), QUrl::StrictMode);
    return url;
}

QUrl MailShareUrl(const QString& text) {
    QUrl url(QStringLiteral("mailto:"));
    url.setQuery(QStringLiteral("subject=Tavu&body=") + encoded(text), QUrl::StrictMode);
    return url;
}

}  // namespace tavu::shell
