/*
 * Keeps a scroll value and a selected item in step. Drags and jumps change the value through the
 * motion object, announce it, then let updateNearest pick the selection, while clicks only start a
 * scroll that update carries on frame by frame. That advance uses the unscaled clock, not the
 * delta passed in, so scaled game time does not slow a snap.
 */
#include "tournament/ScrollSnap.h"

#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

namespace tavu::tournament {

ScrollSnap::ScrollSnap(double itemSpacing, QObject* parent) : Component(parent), spacing_(itemSpacing) {}

QVariantList ScrollSnap::displacements() const {
    QVariantList list;
    for (int i = 0; i < count(); ++i)
        list.append(std::clamp((positionOf(i) - value()) / (motion_.step() * effectDistance), -1.0, 1.0));
    return list;
}

void ScrollSnap::setCount(int count) {
    motion_.setCount(count);
    selected_ = std::clamp(selected_, 0, std::max(0, motion_.count() - 1));
    emit countChanged();
    motion_.jumpTo(motion_.count() < 2 ? 0 : selected_);
    emit valueChanged();
    emit selectedChanged();
}

// The row spans spacing × (count − 1) pixels: with five items 200 apart, a 100 pixel drag moves
// the value by 100 / 800 = 0.125, half an item.
void ScrollSnap::DragBy(double pixels) {
    if (count() < 2 || spacing_ <= 0)
        return;
    // Dragging right brings the earlier items in.
    motion_.dragTo(value() - pixels / (spacing_ * (count() - 1)));
    emit valueChanged();
    updateNearest();
}

void ScrollSnap::DragTo(double value) {
    motion_.hold();
    motion_.dragTo(value);
    emit valueChanged();
    updateNearest();
}

void ScrollSnap::ClickItem(int index) {
    if (index < 0 || index >= count())
        return;
    // Tested before the scroll starts, so clicking a side item only brings it in and does not fire
    // itemClicked.
    if (index == selected_)
        emit itemClicked(index);
    ScrollTo(index, kClickDuration);
}

void ScrollSnap::JumpTo(int index) {
    if (count() == 0)
        return;
    motion_.jumpTo(index);
    emit valueChanged();
    updateNearest();
}

void ScrollSnap::ScrollTo(int index, double duration) {
    motion_.scrollTo(index, duration);
}

void ScrollSnap::updateNearest() {
    const int i = motion_.nearest(selected_);
    if (i == selected_)
        return;
    const int old = selected_;
    // Stored before the signals go out, so their handlers already read the new selectedIndex.
    selected_ = i;
    emit itemDeselected(old);
    emit itemSelected(i);
    emit selectedChanged();
}

void ScrollSnap::update(double) {
    if (count() == 0)
        return;
    updateNearest();
    if (motion_.advance(engine().clock().unscaledDeltaTime(), selected_)) {
        emit valueChanged();
        updateNearest();
    }
}

}  // namespace tavu::tournament
