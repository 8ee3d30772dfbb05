#pragma once
// The screen objects the match's components move and the QML screen draws:
// a generic tweenable sprite, the beads, the board points and the skip icons.
// Positions of board objects are fractions of the board picture (0..1).

#include "rules/board.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QString>

namespace tavu::match {

class Sprite : public QObject {
    Q_OBJECT
    Q_PROPERTY(QPointF position READ position WRITE setPosition NOTIFY changed)
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY changed)
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity NOTIFY changed)
    Q_PROPERTY(double rotation READ rotation WRITE setRotation NOTIFY changed)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(QString picture READ picture WRITE setPicture NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
public:
    explicit Sprite(QObject* parent = nullptr) : QObject(parent) {}

    QPointF position() const { return position_; }
    void setPosition(QPointF p) { assign(position_, p); }
    double scale() const { return scale_; }
    void setScale(double s) { assign(scale_, s); }
    double opacity() const { return opacity_; }
    void setOpacity(double o) { assign(opacity_, o); }
    double rotation() const { return rotation_; }
    void setRotation(double r) { assign(rotation_, r); }
    bool visible() const { return visible_; }
    void setVisible(bool v) { assign(visible_, v); }
    QColor color() const { return color_; }
    void setColor(const QColor& c) { assign(color_, c); }
    QString picture() const { return picture_; }
    void setPicture(const QString& p) { assign(picture_, p); }
    QString text() const { return text_; }
    void setText(const QString& t) { assign(text_, t); }

signals:
    void changed();

private:
    // Stores a new value and tells QML, only when it differs.
    template <class T>
    void assign(T& field, const T& value) {
        if (value != field) {
            field = value;
            emit changed();
        }
    }

    QPointF position_;
    double scale_ = 1.0;
    double opacity_ = 1.0;
    double rotation_ = 0.0;
    bool visible_ = true;
    QColor color_ = Qt::white;
    QString picture_;
    QString text_;
};

// One bead: tagged "P1" or "P2" (`side`), named "P1_" / "P2_" + its point.
class BeadView : public Sprite {
    Q_OBJECT
    Q_PROPERTY(int side READ side CONSTANT)
    Q_PROPERTY(QString tag READ tag CONSTANT)
    Q_PROPERTY(int point READ point NOTIFY changed)
public:
    BeadView(Seed side, int point, QObject* parent = nullptr);

    int side() const { return int(side_); }
    Seed seed() const { return side_; }
    QString tag() const { return side_ == Seed::P1 ? QStringLiteral("P1") : QStringLiteral("P2"); }
    int point() const { return point_; }
    // Renames the bead after the point it now stands on.
    void setPoint(int point);

private:
    Seed side_;
    int point_;
};

// One board point (anchor): its number, where it sits, its highlight.
class PointView : public QObject {
    Q_OBJECT
    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(QPointF position READ position CONSTANT)
    Q_PROPERTY(bool highlighted READ highlighted NOTIFY highlightedChanged)
public:
    PointView(int id, QPointF position, QObject* parent = nullptr);
    int id() const { return id_; }
    QPointF position() const { return position_; }
    bool highlighted() const { return highlighted_; }
    void setHighlighted(bool on) {
        if (on != highlighted_) {
            highlighted_ = on;
            emit highlightedChanged();
        }
    }

signals:
    void highlightedChanged();

private:
    int id_;
    QPointF position_;
    bool highlighted_ = false;
};

// One icon of a life group: children 0..2 are skips, child 3 shows when a
// side starts with none. `used` is the red state; `text` the penalty shown
// online ("-" + amount).
class SkipIcon : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(bool used READ used NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
public:
    using QObject::QObject;
    bool visible() const { return visible_; }
    bool used() const { return used_; }
    QString text() const { return text_; }
    void setVisible(bool v) {
        if (v != visible_) {
            visible_ = v;
            emit changed();
        }
    }
    void setUsed(bool u) {
        if (u != used_) {
            used_ = u;
            emit changed();
        }
    }
    void setText(const QString& t) {
        if (t != text_) {
            text_ = t;
            emit changed();
        }
    }

signals:
    void changed();

private:
    bool visible_ = true;
    bool used_ = false;
    QString text_;
};

}  // namespace tavu::match
