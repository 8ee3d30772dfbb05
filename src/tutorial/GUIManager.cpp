/*
 * Switches panels purely by visibility, with the constructor and start() both applying the stored
 * page.
 */
#include "tutorial/GUIManager.h"

namespace tavu::tutorial {

GUIManager::GUIManager(QList<match::Sprite*> pages, int currentPage, QObject* parent)
    : Component(parent), guiCanvas(std::move(pages)), _currentPage(currentPage) {
    setObjectName(QStringLiteral("GUIManager"));
    EnableCanvas(_currentPage);  // shown at once, so the first frame draws the right page
}

void GUIManager::start() {
    EnableCanvas(_currentPage);
}

void GUIManager::EnableCanvas(int activeIndex) {
    for (match::Sprite* panel : guiCanvas)
        panel->setVisible(false);
    if (activeIndex >= 0 && activeIndex < guiCanvas.size())
        guiCanvas[activeIndex]->setVisible(true);
    // An index out of range is stored as well: with two panels, 5 hides both and currentPage reads
    // 5.
    if (_currentPage != activeIndex) {
        _currentPage = activeIndex;
        emit changed();
    }
}

// Leaves _currentPage alone; EnableCanvas brings back the single page.
void GUIManager::EnableAllCanvas() {
    for (match::Sprite* panel : guiCanvas)
        panel->setVisible(true);
}

}  // namespace tavu::tutorial
