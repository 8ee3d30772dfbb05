/*
 * Names beads and board points after their point numbers, keeping a bead's object name in step
 * with its position.
 */
#include "match/controller/Sprite.h"

namespace tavu::match {

BeadView::BeadView(Seed side, int point, QObject* parent) : Sprite(parent), side_(side), point_(point) {
    setPoint(point);
}

// Moving to point 5 gives a name ending in "_5"; listeners are told afterwards.
void BeadView::setPoint(int point) {
    point_ = point;
    setObjectName(tag() + QLatin1Char('_') + QString::number(point));
    emit changed();
}

PointView::PointView(int id, QPointF position, QObject* parent)
    : QObject(parent), id_(id), position_(position) {
    setObjectName(QStringLiteral("Point_%1").arg(id));
}

}  // namespace tavu::match
