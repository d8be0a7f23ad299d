#include "form/FileDrops.h"

#include "platform/Application.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {
// The one local file that a drag carries, or an empty name when it carries
// anything else: several files, a link, text.
QString DraggedFile(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return {};
    return urls.front().toLocalFile();
}
} // namespace

TFileDrops::TFileDrops(QWidget& window, TDropped dropped)
    : QObject(&window), window_(window), dropped_(std::move(dropped))
{
    window.setAcceptDrops(true);
    Watch(&window);
}

void TFileDrops::Watch(QObject* widget)
{
    widget->installEventFilter(this);
}

bool TFileDrops::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        Guarded([&] { Take(static_cast<QDropEvent*>(event)); });
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

void TFileDrops::Take(QDropEvent* event)
{
    const QString file = DraggedFile(event->mimeData());
    if (file.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (event->type() == QEvent::Drop) {
        // After the drop has returned, so that the program the file came
        // from is not kept waiting while the file loads; from the window's
        // own queue, like its other calls.
        QMetaObject::invokeMethod(
            &window_, [this, file] { dropped_(file); }, Qt::QueuedConnection);
    }
}
