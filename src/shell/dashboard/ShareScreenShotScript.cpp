/*
 * Prepares a share text and a picture of the screen, offers both in a panel, and counts shares
 * made from a separate dashboard button. In the panel, ShareAfterFrame() fills the text, the
 * picture flag and the messaging flag once, and the copy, mail and messaging handlers work from
 * those stored values. WhatsAppShare builds its text anew on each click, keeps its count in the
 * store, and pays the reward from Refresh(). Both classes report their results through the same
 * log line.
 */
#include "shell/dashboard/ShareScreenShotScript.h"

#include "accounts/SSTools.h"
#include "engine/Engine.h"
#include "match/session/GameSession.h"
#include "shell/dashboard/UrlOpener.h"
#include "shell/settings/Settings.h"
#include "shell/startup/SCENE_CONSTANTS.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <QStandardPaths>

#include <algorithm>

Q_LOGGING_CATEGORY(lcShare, "tavu.share")

namespace tavu::shell {

namespace {
// One grabber serves every share panel; while it is empty no picture is taken.
ShareScreenShotScript::ScreenGrabber g_grabber;

void LogShareResult(const QString& result, const QString& target) {
    qCInfo(lcShare).noquote() << "Share result: " + result + ", selected app: " + target;
}
}  // namespace

QString ShareText() {
    const auto settings = GetCachedSettings();
    const AboutUs about = settings ? settings->aboutUs : AboutUs{};
    QString message = QString::fromStdString(about.shareGameMsg);
    // Only the test trims; a message with text is sent with its own spaces. The install line
    // follows without a separator, so a line break before it must come from the message.
    if (message.trimmed().isEmpty())
        message = QString::fromLatin1(CONSTANTS::GAME_SHARE_MSG);
    return message + QStringLiteral("Install Tavu:\nGoogle Play : ") + QString::fromStdString(about.playstoreLink);
}

// --- ShareScreenShotScript ---

ShareScreenShotScript::ShareScreenShotScript(QObject* parent) : QObject(parent) {}

void ShareScreenShotScript::setScreenGrabber(ScreenGrabber grabber) {
    g_grabber = std::move(grabber);
}

QString ShareScreenShotScript::ScreenshotPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Succeeds also when the folder already exists. If it cannot be created, the later save
    // reports the failure.
    QDir().mkpath(folder);
    return QDir(folder).filePath(QString::fromLatin1(kScreenshotName));
}

QString ShareScreenShotScript::screenshotUrl() const {
    if (!picture_)
        return {};
    // Each picture overwrites the same file, so only the number tells QML that the image is new:
    // "?1" becomes "?2" after the next shot.
    return QUrl::fromLocalFile(ScreenshotPath()).toString() + QStringLiteral("?") + QString::number(shot_);
}

void ShareScreenShotScript::ShareScreenShotClick() {
    // Without a running engine there is no frame to wait for, and the panel does not open.
    if (auto* engine = engine::Engine::current())
        engine->tasks().start(this, ShareAfterFrame());
}

engine::Task ShareScreenShotScript::ShareAfterFrame() {
    // Waits until the frame is finished. shown_ is raised only after the grab, so a panel that was
    // closed does not appear in its own picture.
    co_await engine::WaitEndOfFrame{};
    // Cleared first, so a failed grab or save cannot offer the file of an earlier share.
    picture_ = false;
    if (g_grabber) {
        const QImage screen = g_grabber().convertToFormat(QImage::Format_RGB888);
        // A null image stays null through the conversion and is caught here.
        picture_ = !screen.isNull() && screen.save(ScreenshotPath(), "PNG");
        if (!picture_)
            qCWarning(lcShare).noquote() << "the screen could not be kept in" << ScreenshotPath();
        ++shot_;
    }
    text_ = ShareText();
    // Asked with the real link, and remembered so that MessagingClick() follows the same answer as
    // the button.
    messaging_ = IUrlOpener::Instance().CanOpen(MessagingShareUrl(text_));
    shown_ = true;
    emit changed();
}

void ShareScreenShotScript::CopyClick() {
    // Has no parent because the clipboard takes ownership in setMimeData().
    auto* mime = new QMimeData;
    mime->setText(text_);
    if (picture_) {
        // Offered both as image data and as a file address, since programs differ in which one
        // they can paste.
        mime->setImageData(QImage(ScreenshotPath()));
        mime->setUrls({QUrl::fromLocalFile(ScreenshotPath())});
    }
    QGuiApplication::clipboard()->setMimeData(mime);
    accounts::SSTools::ShowMessage(match::Localised("COPIED", QStringLiteral("Copied")),
                                   accounts::SSTools::Position::bottom, accounts::SSTools::Time::twoSecond);
    Completed(QStringLiteral("copied"), QStringLiteral("clipboard"));
}

void ShareScreenShotScript::EmailClick() {
    const bool opened = IUrlOpener::Instance().OpenURL(MailShareUrl(text_));
    Completed(opened ? QStringLiteral("opened") : QStringLiteral("failed"), QStringLiteral("mail"));
}

void ShareScreenShotScript::MessagingClick() {
    if (!messaging_)
        return;
    const bool opened = IUrlOpener::Instance().OpenURL(MessagingShareUrl(text_));
    Completed(opened ? QStringLiteral("opened") : QStringLiteral("failed"), QString::fromLatin1(kMessagingApp));
}

void ShareScreenShotScript::CloseClick() {
    shown_ = false;
    emit changed();
}

void ShareScreenShotScript::Completed(const QString& result, const QString& target) {
    // Panel shares are only logged; they do not raise the WhatsAppShare count.
    LogShareResult(result, target);
}

// --- WhatsAppShare ---

WhatsAppShare::WhatsAppShare(std::function<void(int)> reward, QObject* parent)
    : QObject(parent), reward_(std::move(reward)) {}

void WhatsAppShare::Refresh() {
    // -1 marks that no count was ever stored.
    totalShareCount = SaveLoadData::HasKeyExits(SHA_PREF::WHATSAPP_SHARE_COUNT)
                          ? SaveLoadData::GetInt(SHA_PREF::WHATSAPP_SHARE_COUNT)
                          : -1;
    const int count = std::min(totalShareCount, kShares);
    // A count of 3 gives 0.6 and "3/5"; the -1 of a missing count gives 0.0 and "0/5".
    fill_ = count <= 0 ? 0.0 : count * 0.2;
    countText_ = QString::number(std::max(count, 0)) + QStringLiteral("/5");
    emit changed();
    if (count == kShares) {
        if (reward_)
            reward_(kReward);
        // The zero must be stored before the nested Refresh(), which reads it back and ends there.
        // With 5 still stored it would pay again and never stop.
        SaveLoadData::SetInt(SHA_PREF::WHATSAPP_SHARE_COUNT, 0);
        Refresh();
    }
}

void WhatsAppShare::Click() {
    auto& opener = IUrlOpener::Instance();
    const QUrl link = MessagingShareUrl(ShareText());
    // When no program takes the link, nothing is opened or counted.
    if (!opener.CanOpen(link))
        return;
    const bool opened = opener.OpenURL(link);
    ShareCompleted(opened ? QStringLiteral("opened") : QStringLiteral("failed"),
                   QString::fromLatin1(ShareScreenShotScript::kMessagingApp));
}

void WhatsAppShare::ShareCompleted(const QString& result, const QString& target) {
    LogShareResult(result, target);
    // Counts up from the member, not the store, so Refresh() must have run before. Otherwise the
    // initial -1 would replace a stored 3 with 1. A count of 4 becomes 5, and Refresh() then pays
    // the reward.
    SaveLoadData::SetInt(SHA_PREF::WHATSAPP_SHARE_COUNT, totalShareCount == -1 ? 1 : totalShareCount + 1);
    Refresh();
}

}  // namespace tavu::shell
