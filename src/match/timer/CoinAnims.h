#pragma once
// Coins that fly between two points to show money moving (display only):
// the skip coins of an online match and the pot of the matchmaking screen.

#include "engine/Component.h"
#include "engine/Tween.h"
#include "match/controller/Sprite.h"

#include <QList>
#include <QPointF>

namespace tavu::cpu {
class RandomSource;
}

namespace tavu::match {

// Pools of coin sprites per side, each flying from the side's origin to its
// target. Positions are fractions of the screen.
class CoinFlights : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> coins READ coinObjects NOTIFY coinsMade)
public:
    CoinFlights(cpu::RandomSource& random, QObject* parent = nullptr);

    int maxCoins = 8;
    double spread = 0.04;
    double minAnimDuration = 0.5;
    double maxAnimDuration = 0.9;
    engine::Ease easeType = engine::Ease::InOutQuad;
    QPointF player1Origin{0.2, 0.85}, player1Target{0.5, 0.06};
    QPointF player2Origin{0.2, 0.15}, player2Target{0.5, 0.06};

    void start() override;

    engine::Task ShowPlayer1CoinAnim(double waitTime);
    engine::Task ShowPlayer2CoinAnim(double waitTime);
    engine::Task ShowCoinAnimation(double waitTime);

    // Coins in the air now, for tests.
    int flying() const;

signals:
    // The pools were made (the first frame).
    void coinsMade();

protected:
    engine::Task fly(int side);
    QList<Sprite*> pool_[2];

private:
    QList<QObject*> coinObjects() const;
    cpu::RandomSource& random_;
};

// Skip coins of an online match screen; one instance while it lives.
class CoinSkipAnim : public CoinFlights {
    Q_OBJECT
public:
    CoinSkipAnim(cpu::RandomSource& random, QObject* parent = nullptr);
    ~CoinSkipAnim() override;
    static CoinSkipAnim* instance() { return instance_; }

private:
    inline static CoinSkipAnim* instance_ = nullptr;
};

// The pot of the matchmaking screen: both sides fly to one target, the pot
// turns full 0.2 s after the flights begin.
class CoinBoxAnim : public CoinFlights {
    Q_OBJECT
    Q_PROPERTY(bool potFull MEMBER potFull NOTIFY potChanged)
public:
    CoinBoxAnim(cpu::RandomSource& random, QObject* parent = nullptr);
    bool potFull = false;
    engine::Task ShowCoinAnimation(double waitTime);

signals:
    void potChanged();
};

}  // namespace tavu::match
