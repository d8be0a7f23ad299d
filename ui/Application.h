#pragma once

#include <QApplication>
#include <QString>
#include <QTranslator>

#include <stdexcept>
#include <type_traits>

// A failure of the program's own, with its message for the error box as it
// stands: what() of other exceptions is in the system's 8-bit code page,
// which on Windows cannot hold every character of a French message or of a
// file's name.
class TShownError : public std::runtime_error {
public:
    explicit TShownError(const QString& message) : std::runtime_error(message.toStdString()), Message(message)
    {
    }
    QString Message;
};

// The application object. It carries the program's name, version and icon,
// speaks the user's language in Qt's own texts (the file dialog, the boxes'
// menus), and is the one place that shows an exception in an error box,
// after which the program goes on.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    // The last resort for an exception that reaches the event loop. Unwinding
    // through Qt is undefined behaviour, so nothing of ours relies on this:
    // requests catch theirs where they enter (TForm1::Ask), and handlers of
    // ours that Qt calls run through Guarded.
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

// Runs code of ours that Qt calls (a slot, an event handler, a lambda) and
// shows what it throws in the error box, instead of letting it unwind
// through Qt. A handler that returns something gives its default then.
template<typename TAction> std::invoke_result_t<TAction> Guarded(TAction&& action) noexcept
{
    using TResult = std::invoke_result_t<TAction>;
    try {
        return action();
    } catch (...) {
        TApplication::HandleException();
    }
    if constexpr (!std::is_void_v<TResult>)
        return TResult {};
}
