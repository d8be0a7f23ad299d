#pragma once

#include <QApplication>
#include <QTranslator>

// The application object. It carries the program's name, version and icon,
// speaks the user's language in Qt's own texts (the file dialog, the boxes'
// menus), and shows an exception that escapes an event handler in an error
// box, after which the event loop goes on.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // How an escaped exception is shown; the default is a modal error box.
    static void ShowException(const QString& message);

    // Qt's own texts in the language of `locale`, where Qt has them.
    void UseLanguageOf(const QLocale& locale);

private:
    QTranslator qtTranslator_;
    QTranslator editorTranslator_;
};
