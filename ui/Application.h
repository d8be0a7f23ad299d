#pragma once

#include <QApplication>
#include <QTranslator>

// The application object. It carries the program's name, version and icon,
// speaks the user's language in Qt's own texts (the file dialog, the boxes'
// menus), and is the one place that shows an exception in an error box,
// after which the program goes on.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    // The last resort for an exception that reaches the event loop; the
    // program's own requests catch theirs before they get back into Qt.
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the exception being handled in a modal error box. Call it only
    // from inside a catch block.
    static void HandleException();

    // Qt's own texts in the language of `locale`, where Qt has them.
    void UseLanguageOf(const QLocale& locale);

private:
    static void ShowException(const QString& message);

    QTranslator qtTranslator_;
    QTranslator editorTranslator_;
};
