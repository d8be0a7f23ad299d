#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

// Closes every message box that comes up, for as long as it lives, and
// counts them; `atEach` runs first, while the box is up. A box blocks the
// call that shows it, so the watch is set up before that call.
class TMessageBoxWatch {
public:
    explicit TMessageBoxWatch(std::function<void()> atEach = {})
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this, atEach] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++Shown;
                LastText = box->text();
                if (atEach)
                    atEach();
                box->close();
            }
        });
        timer_.start();
    }

    int Shown = 0;
    QString LastText;

private:
    QTimer timer_;
};
