#pragma once

#include <QUrl>

namespace tavu::shell {

// Opens addresses outside the game: web pages in the system browser, a
// mail in the mail program, a messaging app's link in that app. The desktop
// opener asks the system; tests install their own.
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    // False when the system could not open it.
    virtual bool OpenURL(const QUrl& url) = 0;
    // Whether the system has a program for the address's scheme (web pages
    // and mails always do).
    virtual bool CanOpen(const QUrl& url) const = 0;

    // The opener in use; the desktop's until another is installed.
    static IUrlOpener& Instance();
    // nullptr puts the desktop's back. The caller keeps `opener` alive.
    static void setInstance(IUrlOpener* opener);
};

// The messaging app's share link with `text`, "whatsapp://send?text=...".
QUrl MessagingShareUrl(const QString& text);
// A new mail with `text` as its body, "mailto:?subject=Tavu&body=...".
QUrl MailShareUrl(const QString& text);

}  // namespace tavu::shell
