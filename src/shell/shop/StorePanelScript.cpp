/*
 * Builds the board and bead pages and tracks which tab is selected. A tab click stores the index,
 * tells that page it is shown and emits changed, upon which the tab heights and font sizes are
 * worked out again from the index.
 */
#include "shell/shop/StorePanelScript.h"

#include "shell/shop/EquipmentsScript.h"

namespace tavu::shell {

StorePanelScript::StorePanelScript(QObject* parent) : QObject(parent) {
    tabPages = {new EquipmentsScript(EQUIPMENT_MODE::BOARD, this), new EquipmentsScript(EQUIPMENT_MODE::BEAD, this)};
}

void StorePanelScript::TabItemClick(int index) {
    if (index < 0 || index >= int(tabPages.size()))
        return;
    selectedTab_ = index;
    tabPages[std::size_t(index)]->OnShown();
    emit changed();
}

QVariantList StorePanelScript::tabHeights() const {
    QVariantList heights;
    for (int i = 0; i < int(tabPages.size()); ++i)
        heights.append(i == selectedTab_ ? kSelectedTabHeight : kTabHeight);
    return heights;
}

QVariantList StorePanelScript::tabFontSizes() const {
    QVariantList sizes;
    for (int i = 0; i < int(tabPages.size()); ++i)
        sizes.append(i == selectedTab_ ? kSelectedTabFontSize : kTabFontSize);
    return sizes;
}

QList<QObject*> StorePanelScript::tabPageObjects() const {
    QList<QObject*> pages;
    for (EquipmentsScript* page : tabPages)
        pages.append(page);
    return pages;
}

}  // namespace tavu::shell
