#pragma once
// The snapping carousel under the tournament and stage cards. Items sit at
// normalised positions i × d (d = 1 / (count − 1), 1 for fewer than two
// items) along a scroll value of 0..1. The nearest item is the selected one;
// once the screen is let go the value snaps to it (after 0.15 s, a 0.25 s
// smooth-step scroll in real time); a click on an item scrolls to it. QML
// draws the items at the value and hands touches and drags here.

#include "engine/Component.h"
#include "engine/SnapMotion.h"

#include <QObject>
#include <QVariantList>

namespace tavu::tournament {

class ScrollSnap : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedChanged)
    Q_PROPERTY(double itemSpacing READ itemSpacing CONSTANT)
    // Per item, (position − value) / (d × effectDistance), limited to −1..1;
    // the screen's effects (scale, fade) read it.
    Q_PROPERTY(QVariantList displacements READ displacements NOTIFY valueChanged)
public:
    static constexpr double kSnapDelay = 0.15;
    static constexpr double kSnapDuration = 0.25;
    static constexpr double kClickDuration = 0.35;
    static constexpr double kSettled = 0.001;

    // `itemSpacing`: the pixels between two items' centres on the screen.
    explicit ScrollSnap(double itemSpacing, QObject* parent = nullptr);

    double value() const { return motion_.value(); }
    int count() const { return motion_.count(); }
    int selectedIndex() const { return selected_; }
    double itemSpacing() const { return spacing_; }
    QVariantList displacements() const;
    double effectDistance = 1.0;

    // Sets the carousel up over `count` new items; the value stays on the
    // selected item where it can.
    void setCount(int count);
    double positionOf(int index) const { return motion_.positionOf(index); }

    Q_INVOKABLE void TouchBegin() { motion_.hold(); }
    // The finger moved `pixels` to the right.
    Q_INVOKABLE void DragBy(double pixels);
    Q_INVOKABLE void TouchEnd() { motion_.release(); }
    // The finger's drag put the value at `value` (0..1).
    Q_INVOKABLE void DragTo(double value);
    // A click on item `index`: the selected item fires itemClicked; every
    // clicked item is scrolled to.
    Q_INVOKABLE void ClickItem(int index);
    Q_INVOKABLE void Previous() { ScrollTo(selected_ - 1, kClickDuration); }
    Q_INVOKABLE void Next() { ScrollTo(selected_ + 1, kClickDuration); }
    void JumpTo(int index);
    void ScrollTo(int index, double duration);

    void update(double deltaTime) override;

signals:
    void valueChanged();
    void countChanged();
    void selectedChanged();
    void itemSelected(int index);
    void itemDeselected(int index);
    void itemClicked(int index);

private:
    void updateNearest();

    double spacing_;
    int selected_ = 0;
    engine::SnapMotion motion_{{kSnapDelay, kSnapDuration, kSettled, engine::Ease::SmoothStep, true}};
};

}  // namespace tavu::tournament
