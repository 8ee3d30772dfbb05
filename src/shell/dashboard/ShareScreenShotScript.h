#pragma once

#include "engine/Task.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

namespace tavu::shell {

// The text every share sends: the operators' share message (the built-in
// one when theirs is blank), then the install line with the store address.
QString ShareText();

// The share panel of the settings screen. A desktop has no share sheet, so
// the panel offers the share text and a picture of the screen ("TAVU.png" in
// the cache folder) to copy, to mail, or to send with the messaging app when
// the system has a program for its links.
class ShareScreenShotScript : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool sharePanel READ sharePanel NOTIFY changed)
    Q_PROPERTY(QString shareText READ shareText NOTIFY changed)
    Q_PROPERTY(QString screenshotUrl READ screenshotUrl NOTIFY changed)
    Q_PROPERTY(bool messagingButton READ messagingButton NOTIFY changed)
public:
    using ScreenGrabber = std::function<QImage()>;
    static constexpr const char* kScreenshotName = "TAVU.png";
    static constexpr const char* kMessagingApp = "com.whatsapp";

    explicit ShareScreenShotScript(QObject* parent = nullptr);

    // What reads the whole screen; the window sets it. Without one the
    // panel shares the text alone.
    static void setScreenGrabber(ScreenGrabber grabber);
    // The picture's file: the cache folder's "TAVU.png".
    static QString ScreenshotPath();

    // At the end of the frame: the screen into "TAVU.png", then the panel.
    Q_INVOKABLE void ShareScreenShotClick();
    // The text and the picture to the clipboard.
    Q_INVOKABLE void CopyClick();
    Q_INVOKABLE void EmailClick();
    Q_INVOKABLE void MessagingClick();
    Q_INVOKABLE void CloseClick();

    bool sharePanel() const { return shown_; }
    QString shareText() const { return text_; }
    QString screenshotUrl() const;
    bool messagingButton() const { return messaging_; }

signals:
    void changed();

private:
    engine::Task ShareAfterFrame();
    void Completed(const QString& result, const QString& target);

    bool shown_ = false;
    bool messaging_ = false;
    bool picture_ = false;
    unsigned shot_ = 0;  // bumps the picture's address so QML reloads it
    QString text_;
};

// The share counter of the dashboard: five shares with the messaging app
// (each opened share counts, also one the player cancels there) give 500
// coins, and the count starts again.
class WhatsAppShare : public QObject {
    Q_OBJECT
    Q_PROPERTY(double fillCountImage READ fill NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
public:
    static constexpr int kShares = 5;
    static constexpr int kReward = 500;

    // `reward` grants coins from the counter's button. The owner calls
    // Refresh() when the button starts.
    explicit WhatsAppShare(std::function<void(int coins)> reward, QObject* parent = nullptr);

    int totalShareCount = -1;

    // The stored count (at most 5) shown; at 5 the reward and a new count.
    void Refresh();
    Q_INVOKABLE void Click();
    void ShareCompleted(const QString& result, const QString& target);

    double fill() const { return fill_; }
    QString countText() const { return countText_; }

signals:
    void changed();

private:
    std::function<void(int)> reward_;
    double fill_ = 0;
    QString countText_ = QStringLiteral("0/5");
};

}  // namespace tavu::shell
