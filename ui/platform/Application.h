#pragma once

#include <QApplication>
#include <QString>
#include <QTranslator>

#include <exception>
#include <functional>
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

// What the user is told of an expected condition, not a failure: it shows
// in an information box.
class TNotice : public TShownError {
public:
    using TShownError::TShownError;
};

// A box that would hold more than it can: it shows the file in part.
class TBoxFull : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Held while the window's application object starts: a window system that
// cannot start, with no display to open, ends the program with one line on
// standard error and status 2, where Qt would abort with its list of
// plugins. What Qt says meanwhile is held back, and said once it started.
class TWindowSystemStart {
protected:
    TWindowSystemStart();
    void Started();
};

// The application object. It carries the program's name, version and icon,
// speaks French in Qt's own texts too (the file and print dialogs, the
// boxes' menus), and knows how each failure is shown, after which the program goes
// on.
class TApplication : private TWindowSystemStart, public QApplication {
public:
    TApplication(int& argc, char** argv);

    // The last resort for an exception that reaches the event loop. Unwinding
    // through Qt is undefined behaviour, so nothing of ours relies on this:
    // requests catch theirs where they enter (the window's door), and
    // handlers of ours that Qt calls run through Guarded.
    bool notify(QObject* receiver, QEvent* event) override;

    // Hands a failure in a handler that Qt called to be shown once it has
    // returned: to the window's door, or from the event loop when there is
    // no window. A modal box inside the handler would run an event loop in
    // the middle of whatever called it.
    static void Fail(std::exception_ptr failure);
    // Where Fail hands failures, for as long as `owner` does not say
    // otherwise; the last owner to call it is heard.
    static void ShowFailuresThrough(const void* owner, std::function<void(std::exception_ptr)> sink);
    static void StopShowingFailuresThrough(const void* owner);
    // Shows a failure in a modal box over `over`: an error box, or an
    // information box for a notice.
    static void ShowFailure(std::exception_ptr failure, QWidget* over);

private:
    // Qt's own texts, beside the program's French ones, are French too,
    // whatever the system's language.
    void SpeakFrench();

    QTranslator qtTranslator_;
    QTranslator editorTranslator_;
};

// Runs code of ours that Qt calls (a slot, an event handler, a lambda) and
// has what it throws shown once it has returned (TApplication::Fail),
// instead of letting it unwind through Qt. A handler that returns something
// gives its default then.
template<typename TAction> std::invoke_result_t<TAction> Guarded(TAction&& action) noexcept
{
    using TResult = std::invoke_result_t<TAction>;
    try {
        return action();
    } catch (...) {
        TApplication::Fail(std::current_exception());
    }
    if constexpr (!std::is_void_v<TResult>)
        return TResult {};
}
