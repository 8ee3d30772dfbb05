#pragma once

#include <QColor>
#include <QObject>
#include <QVariantList>

#include <vector>

namespace tavu::shell {

class EquipmentsScript;

// The store tab: its tab buttons and their pages (boards, beads). Showing
// the panel selects tab 0. The selected tab button stands taller, in the
// selected colours, with a larger label.
class StorePanelScript : public QObject {
    Q_OBJECT
    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY changed)
    Q_PROPERTY(QVariantList tabHeights READ tabHeights NOTIFY changed)
    Q_PROPERTY(QVariantList tabFontSizes READ tabFontSizes NOTIFY changed)
    Q_PROPERTY(QList<QObject*> tabPages READ tabPageObjects CONSTANT)
    Q_PROPERTY(QColor tabDefaultColor MEMBER tabDefaultColor CONSTANT)
    Q_PROPERTY(QColor tabSelectedColor MEMBER tabSelectedColor CONSTANT)
    Q_PROPERTY(QColor tabDefaultTextColor MEMBER tabDefaultTextColor CONSTANT)
    Q_PROPERTY(QColor tabSelectedTextColor MEMBER tabSelectedTextColor CONSTANT)
public:
    static constexpr int kTabHeight = 120;
    static constexpr int kSelectedTabHeight = 150;
    static constexpr int kTabFontSize = 46;
    static constexpr int kSelectedTabFontSize = 60;

    explicit StorePanelScript(QObject* parent = nullptr);

    std::vector<EquipmentsScript*> tabPages;  // in tab order: boards, beads
    QColor tabDefaultColor{0x2E, 0x3D, 0x75};
    QColor tabSelectedColor{0xF5, 0xB8, 0x3D};
    QColor tabDefaultTextColor{0xFF, 0xF4, 0xE0};
    QColor tabSelectedTextColor{0x23, 0x30, 0x5E};

    // The store tab opened: tab 0.
    void Show() { TabItemClick(0); }
    Q_INVOKABLE void TabItemClick(int index);

    int selectedTab() const { return selectedTab_; }
    QVariantList tabHeights() const;
    QVariantList tabFontSizes() const;

signals:
    void changed();

private:
    QList<QObject*> tabPageObjects() const;

    int selectedTab_ = 0;
};

}  // namespace tavu::shell
