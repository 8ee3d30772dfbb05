#pragma once

// What the ad views in QML bind to (module Tavu.Ads):
//
//   import Tavu.Ads
//   Image { source: Ads.network.bannerImage; visible: Ads.network.bannerShown }
//   BannerAdHeight { id: offset; screenWidth: Window.width }   // panel top: offset.height * Ads.unitPixels
//   LoadBannerAd { shown: panel.visible; bannerAdArea: mrecFrame }

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace tavu {

class AdViews : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Ads)
    QML_SINGLETON
    // The ad network's view state (HouseAdNetwork), or null without ads.
    Q_PROPERTY(QObject* network READ network NOTIFY networkChanged)
    // Design pixels of the 1080-wide stage per banner unit.
    Q_PROPERTY(int unitPixels READ unitPixels CONSTANT)
public:
    static constexpr int kUnitPixels = 3;

    AdViews();
    ~AdViews() override;
    static AdViews* create(QQmlEngine*, QJSEngine*);
    static void setNetwork(QObject* network);

    QObject* network() const;
    int unitPixels() const { return kUnitPixels; }

signals:
    void networkChanged();
};

// Moves a panel down by the top banner's height: 25 units on a screen at
// most 720 pixels wide, 45 units on a wider one.
class BannerAdHeight : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(int screenWidth READ screenWidth WRITE setScreenWidth NOTIFY heightChanged)
    Q_PROPERTY(int height READ height NOTIFY heightChanged)
public:
    static constexpr int kNarrowScreenPixels = 720;
    static constexpr int kNarrowHeight = 25;
    static constexpr int kWideHeight = 45;
    static int HeightFor(int screenWidthPixels);

    int screenWidth() const { return screenWidth_; }
    void setScreenWidth(int width);
    int height() const { return HeightFor(screenWidth_); }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void heightChanged();

private:
    int screenWidth_ = 0;
};

// Shows the medium-rectangle ad while its panel is shown, framed by
// `bannerAdArea` when there is one.
class LoadBannerAd : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(QObject* bannerAdArea READ bannerAdArea WRITE setBannerAdArea NOTIFY shownChanged)
public:
    ~LoadBannerAd() override;
    bool shown() const { return shown_; }
    void setShown(bool shown);
    QObject* bannerAdArea() const { return bannerAdArea_; }
    void setBannerAdArea(QObject* area) { bannerAdArea_ = area; }

signals:
    void shownChanged();

private:
    void OnEnable();
    void OnDisable();
    bool shown_ = false;
    QPointer<QObject> bannerAdArea_;
};

}  // namespace tavu
