#include "tournament/ScrollSnap.h"

#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

namespace tavu::tournament {

ScrollSnap::ScrollSnap(double itemSpacing, QObject* parent) : Component(parent), spacing_(itemSpacing) {}

QVariantList ScrollSnap::displacements() const {
    QVariantList list;
    for (int i = 0; i < count_; ++i)
        list.append(std::clamp((positionOf(i) - value_) / (step() * effectDistance), -1.0, 1.0));
    return list;
}

double ScrollSnap::positionOf(int index) const {
    return index * step();
}

void ScrollSnap::setCount(int count) {
    count_ = std::max(0, count);
    selected_ = std::clamp(selected_, 0, std::max(0, count_ - 1));
    scrolling_ = snapping_ = false;
    emit countChanged();
    setValue(count_ < 2 ? 0.0 : positionOf(selected_));
    emit selectedChanged();
}

void ScrollSnap::setValue(double value) {
    value_ = std::clamp(value, 0.0, 1.0);
    emit valueChanged();
}

void ScrollSnap::TouchBegin() {
    touched_ = true;
    scrolling_ = snapping_ = false;
}

void ScrollSnap::DragBy(double pixels) {
    if (count_ < 2 || spacing_ <= 0)
        return;
    // Dragging right brings the earlier items in.
    setValue(value_ - pixels / (spacing_ * (count_ - 1)));
    updateNearest();
}

void ScrollSnap::DragTo(double value) {
    touched_ = true;
    scrolling_ = snapping_ = false;
    setValue(value);
    updateNearest();
}

void ScrollSnap::TouchEnd() {
    touched_ = false;
}

void ScrollSnap::ClickItem(int index) {
    if (index < 0 || index >= count_)
        return;
    if (index == selected_)
        emit itemClicked(index);
    ScrollTo(index, kClickDuration);
}

void ScrollSnap::JumpTo(int index) {
    if (count_ == 0)
        return;
    scrolling_ = snapping_ = false;
    setValue(positionOf(std::clamp(index, 0, count_ - 1)));
    updateNearest();
}

void ScrollSnap::ScrollTo(int index, double duration) {
    if (index < 0 || index >= count_)
        return;
    snapping_ = false;
    scrolling_ = true;
    scrollFrom_ = value_;
    scrollTo_ = positionOf(index);
    scrollDuration_ = duration;
    scrollElapsed_ = 0.0;
}

void ScrollSnap::updateNearest() {
    const double d = step();
    for (int i = 0; i < count_; ++i) {
        if (std::abs(positionOf(i) - value_) <= d / 2) {
            if (i != selected_) {
                const int old = selected_;
                selected_ = i;
                emit itemDeselected(old);
                emit itemSelected(i);
                emit selectedChanged();
            }
            return;
        }
    }
}

void ScrollSnap::update(double) {
    if (count_ == 0)
        return;
    const double dt = engine().clock().unscaledDeltaTime();
    updateNearest();
    if (touched_)
        return;
    if (!scrolling_ && !snapping_ && std::abs(value_ - positionOf(selected_)) > kSettled) {
        snapping_ = true;
        snapWaited_ = 0.0;
    }
    if (snapping_) {
        snapWaited_ += dt;
        if (snapWaited_ >= kSnapDelay)
            ScrollTo(selected_, kSnapDuration);
        return;
    }
    if (scrolling_) {
        scrollElapsed_ += dt;
        const double t = std::min(1.0, scrollDuration_ > 0 ? scrollElapsed_ / scrollDuration_ : 1.0);
        setValue(scrollFrom_ + (scrollTo_ - scrollFrom_) * (3 * t * t - 2 * t * t * t));
        if (t >= 1.0)
            scrolling_ = false;
        updateNearest();
    }
}

}  // namespace tavu::tournament
