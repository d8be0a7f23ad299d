#pragma once

#include <QApplication>

// The application object. An exception that escapes an event handler is
// shown in an error box, and the event loop goes on.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // How an escaped exception is shown; the default is a modal error box.
    static void ShowException(const QString& message);
};
