#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QDropEvent;
class QWidget;

// Files dropped on the window or on a widget it watches: one local file is
// taken, and heard after the drop has returned; anything else (several
// files, a link, text) is refused, also by a box, whose editor would insert
// the dragged text.
class TFileDrops : public QObject {
    Q_OBJECT

public:
    using TDropped = std::function<void(const QString& file)>;
    // Watches the window, which it belongs to.
    TFileDrops(QWidget& window, TDropped dropped);
    void Watch(QObject* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Take(QDropEvent* event);

    QWidget& window_;
    TDropped dropped_;
};
