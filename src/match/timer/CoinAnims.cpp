/*
 * Animates coins from a fixed pool per side. start() makes the hidden sprites, fly() takes them
 * out one by one and hands each to a tween, and the tween's end puts the coin back for reuse. The
 * pools must be filled before a flight is started, or no coin appears.
 */
#include "match/timer/CoinAnims.h"

#include "cpu/random_source.h"
#include "engine/Engine.h"

namespace tavu::match {

// The random source is held by reference and must outlive this object.
CoinFlights::CoinFlights(cpu::RandomSource& random, QObject* parent) : Component(parent), random_(random) {}

void CoinFlights::start() {
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < maxCoins; ++i) {
            auto* coin = new Sprite(this);
            coin->setObjectName(QStringLiteral("Coin%1_%2").arg(side + 1).arg(i));
            coin->setPicture(QStringLiteral("qrc:/UI/coin.png"));
            coin->setPosition(side == 0 ? player1Origin : player2Origin);
            coin->setVisible(false);
            pool_[side].append(coin);
        }
    }
    emit coinsMade();
}

QList<QObject*> CoinFlights::coinObjects() const {
    QList<QObject*> all;
    for (const auto& pool : pool_)
        for (Sprite* coin : pool)
            all.append(coin);
    // Coins in flight have left their pool but are still children, so this second pass adds them
    // to the list.
    for (QObject* child : children())
        if (auto* coin = qobject_cast<Sprite*>(child); coin && !all.contains(coin))
            all.append(coin);
    return all;
}

int CoinFlights::flying() const {
    int n = 0;
    for (QObject* child : children())
        if (auto* coin = qobject_cast<Sprite*>(child); coin && coin->visible())
            ++n;
    return n;
}

// Makes one launch attempt every 0.1 s. If the pool is empty the turn passes without a coin, but
// the wait remains. The task ends before the last coin lands.
engine::Task CoinFlights::fly(int side) {
    for (int i = 0; i < maxCoins; ++i) {
        if (!pool_[side].isEmpty()) {
            Sprite* coin = pool_[side].takeFirst();
            const QPointF origin = side == 0 ? player1Origin : player2Origin;
            const double shift = spread * (random_.Range(-1000, 1001) / 1000.0);
            coin->setPosition(origin + QPointF(shift, 0));
            coin->setVisible(true);
            // A draw of 250 gives 0.5 + 0.4 * 0.25 = 0.6 s.
            const double duration =
                minAnimDuration + (maxAnimDuration - minAnimDuration) * (random_.Range(0, 1001) / 1000.0);
            // The callback can run after this coroutine has ended, so it takes copies of the
            // pointers and no references to locals.
            auto* pool = &pool_[side];
            engine().tweens().start({.target = coin,
                                     .property = "position",
                                     .to = side == 0 ? player1Target : player2Target,
                                     .duration = duration,
                                     .ease = easeType,
                                     .onComplete = [coin, pool] {
                                         coin->setVisible(false);
                                         pool->append(coin);
                                     }});
        }
        co_await engine::WaitSeconds{0.1};
    }
}

engine::Task CoinFlights::ShowPlayer1CoinAnim(double waitTime) {
    co_await engine::WaitSeconds{waitTime};
    co_await fly(0);
}

engine::Task CoinFlights::ShowPlayer2CoinAnim(double waitTime) {
    co_await engine::WaitSeconds{waitTime};
    co_await fly(1);
}

// Both sides fly at the same time as separate tasks, and this one ends without waiting for them.
engine::Task CoinFlights::ShowCoinAnimation(double waitTime) {
    co_await engine::WaitSeconds{waitTime};
    startTask(fly(0));
    startTask(fly(1));
}

CoinSkipAnim::CoinSkipAnim(cpu::RandomSource& random, QObject* parent) : CoinFlights(random, parent) {
    setObjectName(QStringLiteral("CoinSkipAnim"));
    instance_ = this;
}

CoinSkipAnim::~CoinSkipAnim() {
    if (instance_ == this)
        instance_ = nullptr;
}

CoinBoxAnim::CoinBoxAnim(cpu::RandomSource& random, QObject* parent) : CoinFlights(random, parent) {
    setObjectName(QStringLiteral("CoinBoxAnim"));
    player1Target = player2Target = QPointF(0.5, 0.5);
}

// Hides the base method, which is not virtual: a call through a CoinFlights pointer would move the
// coins but leave potFull unset.
engine::Task CoinBoxAnim::ShowCoinAnimation(double waitTime) {
    co_await engine::WaitSeconds{waitTime};
    startTask(fly(0));
    startTask(fly(1));
    co_await engine::WaitSeconds{0.2};
    potFull = true;
    emit potChanged();
}

}  // namespace tavu::match
