/*
 * Starts the window's application object and brings exceptions caught at the boundary with Qt to a
 * message box. A private base installs a message handler before QApplication's constructor runs,
 * and Started puts the former one back once that constructor has returned. From then on, Fail
 * takes what notify and Guarded catch, and passes it to the registered sink or queues ShowFailure
 * on the event loop. The held messages, the former handler and the sink are function-local statics
 * that these steps share.
 */
#include "platform/Application.h"

#include <QIcon>
#include <QMessageBox>

#include "platform/Console.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
// The category is copied because the context's pointer need not outlive the handler's call.
struct THeldMessage {
    QtMsgType Type;
    QByteArray Category;
    QString Text;
};

std::vector<THeldMessage>& HeldMessages()
{
    static std::vector<THeldMessage> held;
    return held;
}

QtMessageHandler& HandlerBeforeStart()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        HeldMessages().push_back({type, QByteArray(context.category), text});
        return;
    }
    // The only failure here that is not a bug: no display. Qt says it in
    // several lines around a list of plugins, then aborts.
    const QByteArray display = qgetenv("DISPLAY");
    std::string said = "cfgview: no display could be opened";
    if (!display.isEmpty())
        said += " (DISPLAY is " + display.toStdString() + ")";
    else
        said += " (DISPLAY is not set)";
    said += "; --diff and --table need none\n";
    UseParentConsole();
    std::fputs(said.c_str(), stderr);
    std::fflush(stderr);
    // Leaves at once, with QApplication half built: no destructors or exit handlers run, and Qt's
    // own abort is never reached.
    std::_Exit(2);
}
} // namespace

TWindowSystemStart::TWindowSystemStart()
{
    // Being the first base of TApplication, this runs before QApplication's constructor.
    HandlerBeforeStart() = qInstallMessageHandler(HoldOrEnd);
}

void TWindowSystemStart::Started()
{
    // Restored before the replay, or the messages would go straight back into the held list.
    qInstallMessageHandler(HandlerBeforeStart());
    std::vector<THeldMessage> held;
    held.swap(HeldMessages());
    for (const THeldMessage& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.Category.constData());
        qt_message_output(message.Type, context, message.Text);
    }
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    Started();
    // The icon lives in this library; naming it here keeps the linker from
    // leaving it out of the program.
    Q_INIT_RESOURCE(cfgview);
    Q_INIT_RESOURCE(translations);
    setApplicationName(QStringLiteral("cfgview"));
    setApplicationVersion(QStringLiteral(CFGVIEW_VERSION));
    setWindowIcon(QIcon(QStringLiteral(":/cfgview/cfgview.ico")));
    SpeakFrench();
}

void TApplication::SpeakFrench()
{
    // Each translation stands alone: if one fails to load, the other is still tried.
    if (qtTranslator_.load(QStringLiteral(":/cfgview/translations/qtbase_fr.qm")))
        installTranslator(&qtTranslator_);
    if (editorTranslator_.load(QStringLiteral(":/cfgview/translations/qscintilla_fr.qm")))
        installTranslator(&editorTranslator_);
}

namespace {
// Owner is only compared, never dereferenced.
struct TFailureSink {
    const void* Owner = nullptr;
    std::function<void(std::exception_ptr)> Show;
};

TFailureSink& FailureSink()
{
    static TFailureSink sink;
    return sink;
}
} // namespace

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Fail(std::current_exception());
    }
    return false;
}

void TApplication::ShowFailuresThrough(const void* owner, std::function<void(std::exception_ptr)> sink)
{
    FailureSink() = {owner, std::move(sink)};
}

void TApplication::StopShowingFailuresThrough(const void* owner)
{
    // If A registers, then B, a later stop by A leaves B's sink in place.
    if (FailureSink().Owner == owner)
        FailureSink() = {};
}

void TApplication::Fail(std::exception_ptr failure)
{
    if (FailureSink().Show) {
        FailureSink().Show(std::move(failure));
        return;
    }
    // The active window is looked up when the queued call runs, not when the failure occurs.
    if (QCoreApplication* application = instance())
        QMetaObject::invokeMethod(
            application, [failure] { ShowFailure(failure, activeWindow()); }, Qt::QueuedConnection);
}

void TApplication::ShowFailure(std::exception_ptr failure, QWidget* over)
{
    const auto error = [over](const QString& message) {
        QMessageBox::critical(over, applicationName(), message);
    };
    // Rethrown to recover its type. Derived classes must be caught first: a TNotice is also a
    // TShownError, and would otherwise show as an error.
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const std::bad_alloc&) {
        error(QStringLiteral("Mémoire insuffisante."));
    } catch (const TBoxFull&) {
        error(QStringLiteral("Fichier trop grand pour être montré en entier."));
    } catch (const TNotice& notice) {
        QMessageBox::information(over, applicationName(), notice.Message);
    } catch (const TShownError& shown) {
        error(shown.Message);
    } catch (const std::exception& other) {
        error(QString::fromLocal8Bit(other.what()));
    } catch (...) {
        error(QStringLiteral("Erreur inconnue."));
    }
}
